/*
 * Drives an on-screen joystick with simulated presses, moves and releases, and checks its axes,
 * its knob and whether its base is shown. Stick builds the area, base and knob as nested objects
 * and links them to the joystick. Pointer changes are followed by a Step before the results are
 * read, while the disabling test reads the axis without one.
 */
#include <gtest/gtest.h>

#include "platform/ui/on_screen_joystick.h"
#include "tests/platform/ui/ui_fixture.h"

namespace rolvand::testing {
namespace {

using platform::OnScreenJoystick;

// The lower half of the screen is the joystick's area; range 100 units (pixels on this screen).
struct Stick {
    // The objects are created parent first: area, then base inside it, then knob inside the base.
    // The joystick component exists before its base and knob, so they are linked in the body.
    explicit Stick(UiWorld& ui)
        : area(ui.AddRect("JoystickArea", {{0, 0}, {1, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0}})),
          joystick(area.Owner().AddComponent<OnScreenJoystick>()),
          base(ui.AddImage("Base", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {240, 240}}, &area.Owner())),
          knob(ui.AddImage("Knob", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100}}, &base.Owner()))
    {
        joystick.Base = base.Owner().GetComponent<platform::RectTransform>();
        joystick.Knob = knob.Owner().GetComponent<platform::RectTransform>();
        joystick.MovementRange = 100;
        joystick.DeadZone = 0.2f;
        // Re-enabled so that it hides its base as it does when a scene starts.
        joystick.SetEnabled(false);
        joystick.SetEnabled(true);
    }
    platform::RectTransform& area;
    OnScreenJoystick& joystick;
    platform::Image& base;
    platform::Image& knob;
};

TEST(OnScreenJoystick, AppearsWhereTheFingerGoesDownAndFollowsIt)
{
    UiWorld ui;
    Stick stick(ui);
    ui.Step();
    EXPECT_FALSE(stick.base.Owner().ActiveSelf());

    ui.Pointer().Press({300, 400});
    ui.Step();
    ASSERT_TRUE(stick.base.Owner().ActiveSelf());
    // The base is centred on the press point, so the finger starts with no offset and the axis
    // reads zero.
    EXPECT_EQ(stick.base.Owner().GetComponent<platform::RectTransform>()->ScreenPosition(), glm::vec2(300, 400));
    EXPECT_EQ(stick.joystick.Horizontal(), 0.0f);

    // An axis is the finger's offset from the press point (300, 400) divided by the range: 60
    // below gives -0.6. At (0, 100) the offset (-300, -300) is cut to length 100, so each axis is
    // -0.70711 and the knob stops 70.711 away on both. Inside the dead zone the axes are zero, yet
    // the knob still follows.
    struct Move {
        glm::vec2 to;
        float horizontal, vertical;
        glm::vec2 knob;
    } moves[] = {
        {{350, 400}, 0.5f, 0.0f, {350, 400}},
        {{300, 340}, 0.0f, -0.6f, {300, 340}},
        {{310, 405}, 0.0f, 0.0f, {310, 405}},  // inside the dead zone
        {{600, 400}, 1.0f, 0.0f, {400, 400}},  // beyond the range: clamped
        {{0, 100}, -0.70711f, -0.70711f, {300 - 70.711f, 400 - 70.711f}},
        {{300, 1500}, 0.0f, 1.0f, {300, 500}},  // outside the area: still followed
    };
    // One press lasts through all the moves, so offsets are not measured from the previous move.
    for (const Move& m : moves) {
        SCOPED_TRACE(::testing::Message() << m.to.x << ", " << m.to.y);
        ui.Pointer().MoveTo(m.to);
        ui.Step();
        EXPECT_NEAR(stick.joystick.Horizontal(), m.horizontal, 1e-4f);
        EXPECT_NEAR(stick.joystick.Vertical(), m.vertical, 1e-4f);
        const glm::vec2 knob = stick.knob.Owner().GetComponent<platform::RectTransform>()->ScreenPosition();
        EXPECT_NEAR(knob.x, m.knob.x, 0.01f);
        EXPECT_NEAR(knob.y, m.knob.y, 0.01f);
    }

    ui.Pointer().Release();
    ui.Step();
    EXPECT_EQ(stick.joystick.Horizontal(), 0.0f);
    EXPECT_EQ(stick.joystick.Vertical(), 0.0f);
    EXPECT_FALSE(stick.joystick.IsHeld());
    EXPECT_FALSE(stick.base.Owner().ActiveSelf());
}

TEST(OnScreenJoystick, IgnoresPressesOutsideItsArea)
{
    UiWorld ui;
    Stick stick(ui);
    // The area ends at y = 960, so this press starts above it; dragging the held finger inside
    // must not grab the stick.
    ui.Pointer().Press({540, 1500});
    ui.Step();
    ui.Pointer().MoveTo({540, 400});
    ui.Step();
    EXPECT_FALSE(stick.joystick.IsHeld());
    EXPECT_EQ(stick.joystick.Vertical(), 0.0f);
}

TEST(OnScreenJoystick, SnappingGivesEightDirections)
{
    // A snapped diagonal gives a full 1 on both axes, not 0.707. (5, 5) points diagonally too, but
    // its length of about 7 is under the dead zone of 0.2 × 100 = 20.
    struct Case {
        glm::vec2 offset;
        float horizontal, vertical;
    } cases[] = {
        {{80, 10}, 1, 0},     // 7° off the horizontal
        {{60, 50}, 1, 1},     // 40°: diagonal
        {{-10, 90}, 0, 1},
        {{-60, -70}, -1, -1},
        {{5, 5}, 0, 0},       // dead zone first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.offset.x << ", " << c.offset.y);
        UiWorld ui;
        Stick stick(ui);
        stick.joystick.SnapX = stick.joystick.SnapY = true;
        ui.Pointer().Press({500, 400});
        ui.Step();
        ui.Pointer().MoveTo(glm::vec2(500, 400) + c.offset);
        ui.Step();
        EXPECT_EQ(stick.joystick.Horizontal(), c.horizontal);
        EXPECT_EQ(stick.joystick.Vertical(), c.vertical);
    }
}

TEST(OnScreenJoystick, DisablingItWhileHeldReturnsTheAxesToZero)
{
    UiWorld ui;
    Stick stick(ui);
    ui.Pointer().Press({500, 400});
    ui.Step();
    ui.Pointer().MoveTo({580, 400});
    ui.Step();
    ASSERT_GT(stick.joystick.Horizontal(), 0.5f);
    // No Step follows before the check: deactivating the owner must itself clear the axis, which
    // stood at about 0.8.
    stick.area.Owner().SetActive(false);
    EXPECT_EQ(stick.joystick.Horizontal(), 0.0f);
    ui.Pointer().Release();
    ui.Step();
}

}  // namespace
}  // namespace rolvand::testing
