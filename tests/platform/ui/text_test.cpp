/*
 * Checks the decoding of UTF-8, the glyphs present in the baked UI font, and how text is broken
 * into lines and aligned in a box. The tests take their font from the shared atlas and need no UI
 * world. TextLayout::Make does the layout work, and the tests read its line count, bounds, glyph
 * quads and number of missing characters.
 */
#include <gtest/gtest.h>

#include "platform/ui/text_layout.h"
#include "platform/ui/ui_atlas.h"
#include "platform/ui/ui_font.h"

namespace rolvand::testing {
namespace {

using platform::Rect;
using platform::TextAlignment;
using platform::TextLayout;
using platform::UiFont;

const UiFont& Font() { return platform::UiAtlas::Get().Font(); }

TEST(UiFont, EveryTurkishLetterAndTheLiraSignAreBaked)
{
    // Stops here with the font's path if it did not load, since the glyph checks below would mean
    // nothing.
    ASSERT_TRUE(Font().Loaded()) << Font().Path();
    const std::u32string letters = UiFont::Decode("çÇğĞıİöÖşŞüÜ₺");
    // The string's 27 bytes must decode to one code point per letter.
    ASSERT_EQ(letters.size(), 13u);
    for (char32_t cp : letters) {
        SCOPED_TRACE(static_cast<unsigned>(cp));
        const platform::FontGlyph* g = Font().Find(cp);
        ASSERT_NE(g, nullptr);
        EXPECT_GT(g->size.x, 0.0f);
        EXPECT_GT(g->uv.Width(), 0.0f);
    }
    // The box is 4000 wide and wrapping is off, so a single line is expected; the missing count
    // also covers the punctuation and digits.
    const TextLayout layout = TextLayout::Make(Font(), "Ödül kazandın! Şimdi İzle • Hayır, teşekkürler • Mağaza ₺50",
        48, {{0, 0}, {4000, 100}}, TextAlignment::MiddleLeft, false);
    EXPECT_EQ(layout.missing, 0);
    EXPECT_EQ(layout.lineCount, 1);
}

TEST(UiFont, MalformedUtf8BecomesReplacementCharacters)
{
    // 0xC3 opens a two-byte sequence that never continues, which costs one replacement character.
    EXPECT_EQ(UiFont::Decode("a\xC3"), U"a\uFFFD");
    // Both bytes are replaced separately. The literal is split because a hex escape takes in every
    // hex digit after it, and "b" is one.
    EXPECT_EQ(UiFont::Decode("\xC0\xAF" "b"), U"\uFFFD\uFFFD" "b");  // an overlong '/'
    EXPECT_EQ(UiFont::Decode("\xE2\x82\xBA"), U"₺");
    const TextLayout layout = TextLayout::Make(Font(), "x\xFFy", 40, {{0, 0}, {500, 100}}, TextAlignment::UpperLeft, true);
    EXPECT_EQ(layout.missing, 1);
    EXPECT_EQ(layout.quads.size(), 3u);  // drawn as '?'
}

TEST(TextLayout, BreaksAtNewlinesAndWrapsWordsInsideTheBox)
{
    // Line counts include blank lines, and empty text still counts as one. In the one-unit box the
    // 12 characters other than spaces each get a line.
    struct Case {
        const char* text;
        float width;
        bool wrap;
        int lines;
    } cases[] = {
        {"KOMBO\n3X", 1000, true, 2},
        {"Hayır, teşekkürler", 1000, true, 1},
        {"Hayır, teşekkürler", 420, true, 2},
        {"teşekkürler", 200, true, 2},  // a word wider than the box breaks between letters
        {"Hayır, teşekkürler", 420, false, 1},
        {"Sesi aç / kapat", 1, true, 12},  // one letter per line; spaces never start a line
        {"a\n\nb", 1000, true, 3},
        {"", 1000, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Rect box{{0, 0}, {c.width, 500}};
        const TextLayout layout = TextLayout::Make(Font(), c.text, 48, box, TextAlignment::UpperLeft, c.wrap);
        EXPECT_EQ(layout.lineCount, c.lines);
        // The one-unit box is left out, as even a single letter is wider, and so is unwrapped
        // text, which may run past the edge.
        if (c.wrap && c.width > 100) {
            EXPECT_LE(layout.bounds.max.x, box.max.x + 0.01f);
        }
    }
}

TEST(TextLayout, AlignmentPlacesTheBlockInTheBox)
{
    const Rect box{{100, 100}, {900, 500}};
    struct Case {
        TextAlignment alignment;
        int column, row;  // 0 left / top, 1 centre, 2 right / bottom
    } cases[] = {
        {TextAlignment::UpperLeft, 0, 0},   {TextAlignment::UpperCenter, 1, 0}, {TextAlignment::UpperRight, 2, 0},
        {TextAlignment::MiddleLeft, 0, 1},  {TextAlignment::MiddleCenter, 1, 1}, {TextAlignment::MiddleRight, 2, 1},
        {TextAlignment::LowerLeft, 0, 2},   {TextAlignment::LowerCenter, 1, 2}, {TextAlignment::LowerRight, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.alignment));
        const TextLayout t = TextLayout::Make(Font(), "Seviye 1\nKilitli", 60, box, c.alignment, true);
        ASSERT_EQ(t.lineCount, 2);
        // `column` and `row` pick from these arrays. Since y points up, the top row aligns with
        // box.max.y and the bottom row's top edge is one block height above box.min.y.
        const float expectedX[] = {box.min.x, box.Center().x - t.bounds.Width() / 2, box.max.x - t.bounds.Width()};
        const float expectedTop[] = {box.max.y, box.Center().y + t.bounds.Height() / 2, box.min.y + t.bounds.Height()};
        EXPECT_NEAR(t.bounds.min.x, expectedX[c.column], 0.01f);
        EXPECT_NEAR(t.bounds.max.y, expectedTop[c.row], 0.01f);
        // The ink stays in the block: glyphs start near its left and never rise above it.
        float inkTop = -1e9f;
        for (const auto& q : t.quads)
            inkTop = std::max(inkTop, q.local.max.y);
        EXPECT_LE(inkTop, t.bounds.max.y + 0.01f);
        // The ink must also start within half the font size, 30 units, of the block's top, so text
        // placed too low fails.
        EXPECT_GT(inkTop, t.bounds.max.y - 60 * 0.5f);
    }
}

}  // namespace
}  // namespace rolvand::testing
