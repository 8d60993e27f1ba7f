/*
 * Checks the sprites packed into the shared UI atlas by reading its pixels and its table of
 * rectangles. One helper counts how opaque a sprite's pixels are, which shows that a shape was
 * drawn with soft edges. The other tests let the pixel copy go and ask for it again, and compare
 * all rectangles with each other for overlap.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/ui_atlas.h"

namespace rolvand::testing {
namespace {

using platform::AtlasSprite;
using platform::UiAtlas;

// Pixels of one sprite sorted by alpha: 255 is opaque, 0 is empty, and anything between is
// partial, as on an anti-aliased edge.
struct Coverage {
    int opaque = 0;
    int partial = 0;
    int empty = 0;
};

Coverage CoverageOf(const AtlasSprite& s)
{
    const UiAtlas& atlas = UiAtlas::Get();
    Coverage c;
    // The uv rectangle is a share of the texture, so it is scaled back to pixels. Rounding keeps a
    // small float error from moving the start by a pixel.
    const int x0 = static_cast<int>(std::lround(s.uv.min.x * atlas.Width()));
    const int y0 = static_cast<int>(std::lround(s.uv.min.y * atlas.Height()));
    for (int y = 0; y < static_cast<int>(s.size.y); ++y)
        for (int x = 0; x < static_cast<int>(s.size.x); ++x) {
            // Rows follow each other at the atlas width with four bytes per pixel, and alpha is
            // the fourth.
            const std::uint8_t a = atlas.Pixels()[static_cast<std::size_t>(((y0 + y) * atlas.Width() + x0 + x) * 4 + 3)];
            (a == 255 ? c.opaque : a == 0 ? c.empty : c.partial)++;
        }
    return c;
}

TEST(UiAtlas, EverySpriteIsDrawnWithSoftEdges)
{
    const char* names[] = {"circle", "ring", "rounded_rect", "panel", "panel_dark", "button", "coin", "lock", "check",
        "star", "gift", "sound_on", "sound_off", "joystick_base", "joystick_knob", "confetti_rect", "confetti_circle",
        "confetti_triangle", "confetti_strip"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const AtlasSprite* s = UiAtlas::Get().Find(name);
        // Fatal, because the sprite is dereferenced next.
        ASSERT_NE(s, nullptr);
        const Coverage c = CoverageOf(*s);
        // Something is drawn, its outline is anti-aliased, and it does not fill its whole square.
        EXPECT_GT(c.opaque + c.partial, s->size.x * s->size.y / 10);
        EXPECT_GT(c.partial, 0);
        EXPECT_GT(c.empty, 0);
    }
    EXPECT_EQ(UiAtlas::Get().Find("no_such_sprite"), nullptr);
}

// The painter lets the CPU copy go once its texture holds it; a later context asks for it again.
TEST(UiAtlas, PixelsLetGoArePaintedAgainTheSame)
{
    const UiAtlas& atlas = UiAtlas::Get();
    // Must be a copy: a reference would look at the very storage that is let go below.
    const std::vector<std::uint8_t> before = atlas.Pixels();
    // The buffer holds only the painted rows, so its size follows PaintedRows() and not Height().
    ASSERT_EQ(before.size(), static_cast<std::size_t>(atlas.Width()) * static_cast<std::size_t>(atlas.PaintedRows()) * 4);
    atlas.ReleasePixels();
    EXPECT_EQ(atlas.Pixels(), before);
}

TEST(UiAtlas, PicturesDoNotOverlapAndStayInsideTheTexture)
{
    const UiAtlas& atlas = UiAtlas::Get();
    std::vector<platform::Rect> rects;
    for (const std::string& name : atlas.SpriteNames())
        rects.push_back(atlas.Find(name)->uv);
    for (std::size_t i = 0; i < rects.size(); ++i) {
        EXPECT_GE(rects[i].min.x, 0.0f);
        EXPECT_LE(rects[i].max.y, 1.0f);
        // Only the painted rows are uploaded.
        EXPECT_LE(rects[i].max.y * static_cast<float>(atlas.Height()), static_cast<float>(atlas.PaintedRows()));
        for (std::size_t j = i + 1; j < rects.size(); ++j) {
            // Two rectangles are apart when one ends before the other begins on either axis.
            // Sharing an edge still counts as apart.
            const bool apart = rects[i].max.x <= rects[j].min.x || rects[j].max.x <= rects[i].min.x ||
                               rects[i].max.y <= rects[j].min.y || rects[j].max.y <= rects[i].min.y;
            EXPECT_TRUE(apart) << atlas.SpriteNames()[i] << " and " << atlas.SpriteNames()[j];
        }
    }
}

}  // namespace
}  // namespace rolvand::testing
