/*
 * Runs the tweens that drive UI components, an image's colour, a group's alpha and the positions
 * of rectangles, side by side under one canvas. All last one second of 64 frames and are checked
 * at the middle and at the end. A last tween then loses its target before its first frame.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/scene/scene_object.h"
#include "platform/scene/world.h"
#include "platform/tween/tween.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "tests/support/test_world.h"

using namespace platform;

TEST(UiTween, ImageColourGroupAlphaAndRectanglePositions)
{
    rolvand::testing::TestWorld world(1.0f / 64.0f);
    SceneObject& canvas = SceneObject::Create("Canvas");
    canvas.AddComponent<Canvas>();
    auto& group = canvas.AddComponent<CanvasGroup>();
    SceneObject& coin = SceneObject::Create("Coin", &canvas.GetTransform());
    auto& rect = coin.AddComponent<RectTransform>();
    auto& image = coin.AddComponent<Image>();
    SceneObject& badge = SceneObject::Create("Badge", &canvas.GetTransform());
    auto& badgeRect = badge.AddComponent<RectTransform>();

    Tween::Color(image, {1, 0, 0, 1}, 1.0f).SetEase(Ease::Linear);
    Tween::Fade(group, 0.0f, 1.0f).SetEase(Ease::Linear);
    Tween::AnchorPos(badgeRect, {200, -100}, 1.0f).SetEase(Ease::Linear);
    Tween::ScreenMove(rect, {100, 300}, 1.0f);
    // Half of each linear tween: green goes from 1 to 0 and anchored x from 0 to 200. ScreenMove
    // keeps the default ease and is checked only at its end.
    world.Step(32);
    EXPECT_NEAR(image.GetColor().g, 0.5f, 1e-4f);
    EXPECT_NEAR(group.GetAlpha(), 0.5f, 1e-4f);
    EXPECT_NEAR(badgeRect.GetAnchoredPosition().x, 100.0f, 1e-3f);
    world.Step(32);
    EXPECT_EQ(image.GetColor(), Color(1, 0, 0, 1));
    EXPECT_FLOAT_EQ(group.GetAlpha(), 0.0f);
    EXPECT_NEAR(rect.ScreenPosition().x, 100.0f, 1e-3f);
    EXPECT_NEAR(rect.ScreenPosition().y, 300.0f, 1e-3f);

    Tween::Fade(image, 0.25f, 0.5f);
    DestroyImmediate(coin);
    // Eight frames more than the fade's 32, so its whole duration passes without a target.
    world.Step(40);  // the image went with its object: dropped, no crash
}
