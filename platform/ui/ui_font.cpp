/*
 * Reads a TrueType file once, at construction, and bakes a fixed set of characters into coverage
 * bitmaps with metrics in em. Bake fills the glyph list, the index by code point and the kerning
 * table, and marks the font loaded only at the end; a file that cannot be opened or parsed leaves
 * all of them empty. Later lookups touch only these tables, not the file. Decode is independent of
 * any font and turns UTF-8 into the code points that Find and Kerning take.
 */
#include "platform/ui/ui_font.h"

#include <fstream>
#include <iterator>

#include "platform/base/log.h"

// File-local, so that no other user of stb_truetype in the program can clash with these definitions.
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#ifndef ROLVAND_FONT_DIR
#define ROLVAND_FONT_DIR "/usr/share/fonts/truetype/dejavu"
#endif

namespace platform {

std::string UiFont::DefaultPath() { return std::string(ROLVAND_FONT_DIR) + "/DejaVuSans-Bold.ttf"; }

const std::vector<char32_t>& UiFont::Charset()
{
    static const std::vector<char32_t> charset = [] {
        std::vector<char32_t> c;
        for (char32_t cp = 0x20; cp < 0x7f; ++cp)
            c.push_back(cp);
        for (char32_t cp : {U'ç', U'Ç', U'ğ', U'Ğ', U'ı', U'İ', U'ö', U'Ö', U'ş', U'Ş', U'ü', U'Ü', U'â', U'Â', U'î',
                 U'Î', U'û', U'Û', U'₺', U'…', U'×', U'•'})
            c.push_back(cp);
        return c;
    }();
    return charset;
}

UiFont::UiFont(const std::string& path) : _path(path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::Error("UI font: cannot open " + path + "; texts will not be drawn");
        return;
    }
    // stb_truetype reads glyph data straight from this buffer, so it must outlive the whole of
    // Bake; what the font keeps afterwards is its own copy.
    const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Bake(file);
}

UiFont::~UiFont() = default;

void UiFont::Bake(const std::vector<std::uint8_t>& file)
{
    stbtt_fontinfo info;
    const int offset = file.empty() ? -1 : stbtt_GetFontOffsetForIndex(file.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&info, file.data(), offset)) {
        Log::Error("UI font: " + _path + " is not a TrueType font; texts will not be drawn");
        return;
    }
    // Turns font units into em. In a font of 2048 units per em, an advance of 1024 becomes 0.5 em,
    // and bakeScale is 64 / 2048 pixels per unit.
    const float toEm = stbtt_ScaleForMappingEmToPixels(&info, 1.0f);
    const float bakeScale = toEm * BAKE_EM_PIXELS;
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
    _ascent = ascent * toEm;
    _descent = descent * toEm;
    _lineGap = lineGap * toEm;

    for (char32_t cp : Charset()) {
        const int index = stbtt_FindGlyphIndex(&info, static_cast<int>(cp));
        // Index 0 means the font has no such character. Skipping it makes Find return null, which
        // lets the layout fall back to '?'.
        if (index == 0)
            continue;
        FontGlyph g;
        g.codepoint = cp;
        g.glyphIndex = index;
        int advance = 0, lsb = 0;
        stbtt_GetGlyphHMetrics(&info, index, &advance, &lsb);
        g.advance = advance * toEm;
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        // A box from y0 = -46 to y1 = 2 reaches two pixels below the baseline: the offset is -2 /
        // 64 em and the height 48 / 64 = 0.75 em.
        stbtt_GetGlyphBitmapBox(&info, index, bakeScale, bakeScale, &x0, &y0, &x1, &y1);
        g.bitmapWidth = x1 - x0;
        g.bitmapHeight = y1 - y0;
        // stb's box is y-down from the baseline; ours is y-up.
        g.offset = {x0 / BAKE_EM_PIXELS, -y1 / BAKE_EM_PIXELS};
        g.size = {g.bitmapWidth / BAKE_EM_PIXELS, g.bitmapHeight / BAKE_EM_PIXELS};
        if (g.bitmapWidth > 0 && g.bitmapHeight > 0) {
            std::vector<std::uint8_t> topDown(static_cast<std::size_t>(g.bitmapWidth * g.bitmapHeight));
            stbtt_MakeGlyphBitmap(&info, topDown.data(), g.bitmapWidth, g.bitmapHeight, g.bitmapWidth, bakeScale,
                bakeScale, index);
            g.bitmap.resize(topDown.size());
            // stb writes the top row first, so row 0 here is copied from its last row.
            for (int y = 0; y < g.bitmapHeight; ++y)
                std::copy_n(&topDown[static_cast<std::size_t>((g.bitmapHeight - 1 - y) * g.bitmapWidth)],
                    g.bitmapWidth, &g.bitmap[static_cast<std::size_t>(y * g.bitmapWidth)]);
        }
        // An index rather than a pointer, because the vector is still growing. Whoever edits the
        // list through Glyphs must not reorder or remove entries, or these indexes would point at
        // other glyphs.
        _byCodepoint[cp] = _glyphs.size();
        _glyphs.push_back(std::move(g));
    }
    // Tries every ordered pair and stores only the non-zero ones; Kerning reads an absent pair as
    // 0. The left code point is the high half of the key, so "AV" and "VA" stay apart.
    for (const FontGlyph& a : _glyphs)
        for (const FontGlyph& b : _glyphs)
            if (const int k = stbtt_GetGlyphKernAdvance(&info, a.glyphIndex, b.glyphIndex))
                _kerning[(static_cast<std::uint64_t>(a.codepoint) << 32) | b.codepoint] = k * toEm;
    _loaded = true;
}

const FontGlyph* UiFont::Find(char32_t codepoint) const
{
    const auto it = _byCodepoint.find(codepoint);
    return it == _byCodepoint.end() ? nullptr : &_glyphs[it->second];
}

float UiFont::Kerning(char32_t left, char32_t right) const
{
    const auto it = _kerning.find((static_cast<std::uint64_t>(left) << 32) | right);
    return it == _kerning.end() ? 0.0f : it->second;
}

// The lead byte gives the number of continuation bytes and the top bits; each continuation byte
// adds six more. For ç, bytes C3 A7, that is 3 * 64 + 0x27 = 0xE7.
std::u32string UiFont::Decode(std::string_view s)
{
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        int extra = 0;
        char32_t cp = 0;
        if (b < 0x80) {
            cp = b;
        } else if ((b & 0xe0) == 0xc0) {
            extra = 1, cp = b & 0x1f;
        } else if ((b & 0xf0) == 0xe0) {
            extra = 2, cp = b & 0x0f;
        } else if ((b & 0xf8) == 0xf0) {
            extra = 3, cp = b & 0x07;
        } else {
            out.push_back(0xfffd);
            ++i;
            continue;
        }
        bool ok = true;
        for (int k = 1; ok && k <= extra; ++k) {
            if (i + static_cast<std::size_t>(k) >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xc0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3f);
        }
        // Overlong forms and surrogates are as malformed as a cut sequence.
        static constexpr char32_t MIN_FOR_LENGTH[4] = {0, 0x80, 0x800, 0x10000};
        // Only the lead byte is skipped, so the bytes after it are looked at again and a valid
        // letter among them survives: E2 82 followed by 'A' gives U+FFFD twice, then 'A'.
        if (!ok || cp < MIN_FOR_LENGTH[extra] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) {
            out.push_back(0xfffd);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

}  // namespace platform
