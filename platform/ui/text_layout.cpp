/*
 * Turns a UTF-8 string into positioned glyph quads. Make decodes the text, BreakLines splits it
 * into index ranges measured in em, and Make then scales by the font size and moves a pen along
 * each range, top line first. Measuring and placing must add the same advances and kerning, or
 * centred and right-aligned lines would drift from their computed widths.
 */
#include "platform/ui/text_layout.h"

#include <algorithm>
#include <string>

#include "platform/ui/ui_font.h"

namespace platform {
namespace {

struct Line {
    std::size_t begin = 0;
    std::size_t end = 0;  // past the last code point drawn (trailing spaces dropped)
    float width = 0.0f;   // in em
};

// Null only when the font has neither the code point nor '?'; such a letter then takes no advance
// of its own, both when measured and when placed.
const FontGlyph* GlyphFor(const UiFont& font, char32_t cp, int& missing)
{
    if (const FontGlyph* g = font.Find(cp))
        return g;
    ++missing;
    return font.Find(U'?');
}

float Advance(const UiFont& font, const FontGlyph* g, char32_t prev, char32_t cp)
{
    return (g ? g->advance : 0.0f) + (prev ? font.Kerning(prev, cp) : 0.0f);
}

float WidthOf(const UiFont& font, const std::u32string& text, std::size_t begin, std::size_t end)
{
    float w = 0.0f;
    // Breaking measures the same letters many times, so misses go to a throwaway here and only the
    // placing pass in Make counts them.
    int ignored = 0;
    char32_t prev = 0;
    for (std::size_t i = begin; i < end; ++i) {
        w += Advance(font, GlyphFor(font, text[i], ignored), prev, text[i]);
        prev = text[i];
    }
    return w;
}

std::size_t TrimEnd(const std::u32string& text, std::size_t begin, std::size_t end)
{
    while (end > begin && text[end - 1] == U' ')
        --end;
    return end;
}

// Greedy breaking in em: `maxWidth` < 0 means no wrapping.
std::vector<Line> BreakLines(const UiFont& font, const std::u32string& text, float maxWidth)
{
    std::vector<Line> lines;
    std::size_t lineStart = 0;
    auto finish = [&](std::size_t end) {
        const std::size_t e = TrimEnd(text, lineStart, end);
        lines.push_back({lineStart, e, WidthOf(font, text, lineStart, e)});
    };
    std::size_t i = 0;
    // Runs one step past the last character so that the final line is closed too. An empty string
    // gives one empty line and "A\n" gives two, so there is always at least one line.
    while (i <= text.size()) {
        if (i == text.size() || text[i] == U'\n') {
            finish(i);
            lineStart = ++i;
            continue;
        }
        if (maxWidth < 0.0f || text[i] == U' ' || WidthOf(font, text, lineStart, i + 1) <= maxWidth) {
            ++i;
            continue;
        }
        // Break after the last space of the line, or before this letter when the word alone is too wide.
        std::size_t space = std::u32string::npos;
        for (std::size_t k = i; k > lineStart; --k)
            if (text[k - 1] == U' ') {
                space = k - 1;
                break;
            }
        // If every character were 1 em wide and maxWidth 4, "AB CDE" would overflow at D, close
        // "AB" and start again at C. Leading spaces alone do not count as a word to break after.
        if (space != std::u32string::npos && TrimEnd(text, lineStart, space) > lineStart) {
            finish(space);
            lineStart = space + 1;
        } else if (i > lineStart) {
            finish(i);
            lineStart = i;
        } else {
            // Stepping on is what keeps the loop from trying the same letter for ever.
            ++i;  // one letter wider than the box stays on its line
            continue;
        }
        while (lineStart < text.size() && text[lineStart] == U' ')
            ++lineStart;
        i = lineStart;
    }
    return lines;
}

}  // namespace

TextLayout TextLayout::Make(const UiFont& font, std::string_view utf8, float fontSize, const Rect& box,
    TextAlignment alignment, bool wrap, float lineSpacing)
{
    TextLayout out;
    if (!font.Loaded() || fontSize <= 0.0f)
        return out;
    const std::u32string text = UiFont::Decode(utf8);
    const std::vector<Line> lines = BreakLines(font, text, wrap ? box.Width() / fontSize : -1.0f);
    out.lineCount = static_cast<int>(lines.size());

    const float ascent = font.Ascent() * fontSize;
    const float lineHeight = (font.Ascent() - font.Descent() + font.LineGap()) * fontSize * lineSpacing;
    const float blockHeight = (font.Ascent() - font.Descent()) * fontSize + lineHeight * (lines.size() - 1.0f);
    // The enum runs row by row, three to a row: MiddleCenter is 4, which gives column 1 and row 1.
    // Reordering it would break this.
    const int column = static_cast<int>(alignment) % 3;
    const int row = static_cast<int>(alignment) / 3;
    const float top = row == 0 ? box.max.y
                      : row == 1 ? box.Center().y + blockHeight * 0.5f
                                 : box.min.y + blockHeight;
    // Starts inside out in x, so that the first line sets both sides.
    out.bounds = {{box.max.x, top - blockHeight}, {box.min.x, top}};

    for (std::size_t l = 0; l < lines.size(); ++l) {
        const Line& line = lines[l];
        const float width = line.width * fontSize;
        float x = column == 0 ? box.min.x : column == 1 ? box.Center().x - width * 0.5f : box.max.x - width;
        const float baseline = top - ascent - lineHeight * static_cast<float>(l);
        out.bounds.min.x = std::min(out.bounds.min.x, x);
        out.bounds.max.x = std::max(out.bounds.max.x, x + width);
        char32_t prev = 0;
        for (std::size_t i = line.begin; i < line.end; ++i) {
            const char32_t cp = text[i];
            const FontGlyph* g = GlyphFor(font, cp, out.missing);
            if (prev)
                x += font.Kerning(prev, cp) * fontSize;
            prev = cp;
            if (!g)
                continue;
            // A space has no bitmap: it moves the pen but adds no quad.
            if (g->size.x > 0.0f && g->size.y > 0.0f) {
                const glm::vec2 min{x + g->offset.x * fontSize, baseline + g->offset.y * fontSize};
                out.quads.push_back({{min, min + g->size * fontSize}, g->uv});
            }
            x += g->advance * fontSize;
        }
    }
    return out;
}

}  // namespace platform
