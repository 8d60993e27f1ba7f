/*
 * Checks how the canvas scale, anchors, pivots and transforms turn a layout into a rectangle in
 * screen pixels, with y pointing up from the bottom-left. Expected values are worked out by hand
 * from the 1080 × 1920 reference. Where a test changes the screen, it does so after building the
 * world and reads the geometry without stepping a frame, so the results must follow the new size
 * at once.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "platform/input/input.h"
#include "tests/platform/ui/ui_fixture.h"

namespace rolvand::testing {
namespace {

using platform::Rect;

// The tolerance of 0.05 pixels absorbs the rounding of hand-written scales such as 1.118034.
void ExpectRect(const Rect& actual, const Rect& expected)
{
    EXPECT_NEAR(actual.min.x, expected.min.x, 0.05f);
    EXPECT_NEAR(actual.min.y, expected.min.y, 0.05f);
    EXPECT_NEAR(actual.max.x, expected.max.x, 0.05f);
    EXPECT_NEAR(actual.max.y, expected.max.y, 0.05f);
}

TEST(Canvas, ScaleFactorBlendsWidthAndHeightFromThePortraitReference)
{
    // The expected scale is the geometric mean of the ratios to 1080 and 1920. For 1080 × 2400
    // that is sqrt(1 × 1.25); for 1920 × 1080 it is sqrt(1.7778 × 0.5625) = 1.
    struct Case {
        int width, height;
        float scale;
    } cases[] = {
        {1080, 1920, 1.0f},
        {1080, 2400, 1.118034f},  // sqrt(1.25)
        {1440, 2560, 1.333333f},
        {540, 960, 0.5f},
        {1920, 1080, 1.0f},  // landscape: the two ratios cancel
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        UiWorld ui;
        platform::Input::SetScreenSize(c.width, c.height);
        EXPECT_NEAR(ui.canvas.ScaleFactor(), c.scale, 1e-4f);
        // The canvas size is in units, so units times scale must give the pixels back: about 966
        // units across at 1080 × 2400.
        EXPECT_NEAR(ui.canvas.Size().x * c.scale, static_cast<float>(c.width), 0.01f);
        ExpectRect(ui.canvas.GetTransform().Owner().GetComponent<platform::Canvas>()->RootGeometry().Bounds(),
            {{0, 0}, {static_cast<float>(c.width), static_cast<float>(c.height)}});
    }
}

TEST(Canvas, MatchHeightScalesByTheHeightRatioAlone)
{
    UiWorld ui;
    // At 1 the width has no weight: 2400 / 1920 = 1.25, although the width ratio is 1.
    ui.canvas.MatchWidthOrHeight = 1.0f;
    platform::Input::SetScreenSize(1080, 2400);
    EXPECT_NEAR(ui.canvas.ScaleFactor(), 1.25f, 1e-5f);
}

TEST(RectTransform, AnchorsAndPivotPlaceRectanglesOnTwoScreenSizes)
{
    const float s = 1.118034f;  // 1080 × 2400
    // Where the anchors coincide, the last pair is the size itself; where they differ, it is added
    // to the span between them, so -40 across 1080 leaves 1040, 20 in from each side. In the
    // off-centre case the pivot sits at (100, 960), so the left edge is 100 - 0.25 × 80 = 80 and
    // the bottom 960 - 0.75 × 40 = 930.
    struct Case {
        const char* name;
        RectLayout layout;
        Rect at1920;
        Rect at2400;
    } cases[] = {
        {"centred", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}},
            {{440, 910}, {640, 1010}}, {{540 - 100 * s, 1200 - 50 * s}, {540 + 100 * s, 1200 + 50 * s}}},
        {"top-right corner, pivot in its corner", {{1, 1}, {1, 1}, {1, 1}, {-20, -20}, {100, 100}},
            {{960, 1800}, {1060, 1900}}, {{1080 - 120 * s, 2400 - 120 * s}, {1080 - 20 * s, 2400 - 20 * s}}},
        {"stretched with margins", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -40}},
            {{20, 20}, {1060, 1900}}, {{20 * s, 20 * s}, {1080 - 20 * s, 2400 - 20 * s}}},
        {"bottom bar stretched across", {{0, 0}, {1, 0}, {0.5f, 0}, {0, 50}, {0, 150}},
            {{0, 50}, {1080, 200}}, {{0, 50 * s}, {1080, 200 * s}}},
        {"left edge, pivot off-centre", {{0, 0.5f}, {0, 0.5f}, {0.25f, 0.75f}, {100, 0}, {80, 40}},
            {{80, 930}, {160, 970}}, {{80 * s, 1200 - 30 * s}, {160 * s, 1200 + 10 * s}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UiWorld ui;
        platform::RectTransform& rect = ui.AddRect("R", c.layout);
        ExpectRect(rect.ScreenRect(), c.at1920);
        // Offsets and sizes grow by `s`, but anchors stay fractions of the real screen, so the
        // middle moves to y = 1200.
        platform::Input::SetScreenSize(1080, 2400);
        ExpectRect(rect.ScreenRect(), c.at2400);
    }
}

TEST(RectTransform, ChildIsLaidOutInItsParentsRectangle)
{
    UiWorld ui;
    // A 400 × 200 panel whose bottom-left is at (100, 300).
    platform::RectTransform& panel = ui.AddRect("Panel", {{0, 0}, {0, 0}, {0, 0}, {100, 300}, {400, 200}});
    // Stretched over the panel's right half, 10 units in from every side.
    platform::RectTransform& child =
        ui.AddRect("Child", {{0.5f, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}}, &panel.Owner());
    // The panel's right half runs from x 300 to 500 and y 300 to 500; 10 off each side gives 310
    // to 490.
    ExpectRect(child.ScreenRect(), {{310, 310}, {490, 490}});

    // Both ratios are 4/3, so the whole layout scales evenly.
    platform::Input::SetScreenSize(1440, 2560);
    const float s = 4.0f / 3.0f;
    ExpectRect(child.ScreenRect(), {{310 * s, 310 * s}, {490 * s, 490 * s}});
}

TEST(RectTransform, TransformScaleAndRotationActAboutThePivot)
{
    UiWorld ui;
    platform::RectTransform& rect = ui.AddRect("R", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}});
    rect.GetTransform().SetLocalScale({2, 2, 1});
    ExpectRect(rect.ScreenRect(), {{340, 860}, {740, 1060}});

    // The scale is reset so that the rotation is tested alone.
    rect.GetTransform().SetLocalScale({1, 1, 1});
    rect.GetTransform().SetLocalEulerAngles({0, 0, 90});
    const auto corners = rect.GetWorldCorners();
    // The local bottom-left corner (-100, -50) turns a quarter counter-clockwise to (50, -100).
    EXPECT_NEAR(corners[0].x, 540 + 50, 0.01f);
    EXPECT_NEAR(corners[0].y, 960 - 100, 0.01f);
    ExpectRect(rect.ScreenRect(), {{490, 860}, {590, 1060}});
    // Each point is 90 pixels from the centre. The first lies only in the turned rectangle, the
    // second only in the unturned one, so a test that ignored rotation would fail both.
    EXPECT_TRUE(rect.ContainsScreenPoint({540, 1050}));
    EXPECT_FALSE(rect.ContainsScreenPoint({630, 960}));
}

TEST(RectTransform, SetScreenPositionPutsThePivotThereUnderAnyParent)
{
    UiWorld ui;
    platform::Input::SetScreenSize(1080, 2400);
    // The panel's margins and half scale, and the icon's corner anchor, must all be undone when a
    // screen position is turned into an anchored one.
    platform::RectTransform& panel = ui.AddRect("Panel", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-100, -100}});
    panel.GetTransform().SetLocalScale({0.5f, 0.5f, 1});
    platform::RectTransform& icon = ui.AddRect("Icon", {{1, 0}, {1, 0}, {0, 1}, {0, 0}, {50, 50}}, &panel.Owner());

    icon.SetScreenPosition({300, 700});
    EXPECT_NEAR(icon.ScreenPosition().x, 300, 1e-3f);
    EXPECT_NEAR(icon.ScreenPosition().y, 700, 1e-3f);
    // The pivot is the top-left corner; the icon is 50 units at half scale.
    const float side = 50 * 1.118034f * 0.5f;
    // With the pivot at the top-left, the icon extends right and down from (300, 700) by about
    // 27.95 pixels.
    ExpectRect(icon.ScreenRect(), {{300, 700 - side}, {300 + side, 700}});
}

}  // namespace
}  // namespace rolvand::testing
