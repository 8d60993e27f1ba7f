/*
 * Checks the joystick recognizer and the lifetime of the gesture hub that owns it. The joystick
 * tests register a recorder, set range and threshold, then feed pointer frames and compare the
 * recorded offset and centre with hand-computed values. Registration comes first because the
 * recognizer does not follow the pointer until it has a listener. The hub tests build their own
 * world and check what is lost when the hub's object is destroyed, and which hub the static calls
 * and setters reach.
 */
#include <gtest/gtest.h>

#include "core/gestures/gesture.h"
#include "platform/scene/world.h"
#include "tests/core/gestures/gesture_fixture.h"

namespace {

using core_tests::GestureFixture;
using core_tests::Recorder;
using Pelmora::Core::Gesture;
using Pelmora::Core::JoystickEventData;
using Pelmora::Core::JoyStick;

constexpr float EPS = 1e-4f;

// The gesture base is constructed first, so the simulated world exists before a test body touches
// the hub. Registration is left to the tests, because one of them needs to start with a listener
// count of zero.
struct JoystickTest : GestureFixture, ::testing::Test {
    Recorder<JoystickEventData> rec;
    JoyStick& Joystick() { return static_cast<JoyStick&>(*Gesture::Instance().GetGesture("joystick")); }
    // A joystick whose range is `pixels` on this screen.
    void ListenWithRange(float pixels, float threshold)
    {
        Gesture::AddJoystickEvent(rec.Listener());
        // The setter takes the range as a share of the screen diagonal, which is about 2202.9
        // pixels here, so 129 pixels go in as about 0.0586.
        Gesture::Instance().SetJoystick(pixels / Diagonal(), threshold);
    }
};

TEST_F(JoystickTest, GameSettingRaisesEveryFrameAlsoIdleAndTwiceOnRelease)
{
    ListenWithRange(0.05f * Diagonal(), 0.0f);
    Idle();
    ASSERT_EQ(rec.events.size(), 1u) << "threshold 0 raises in an idle frame";
    EXPECT_EQ(rec.events[0].PositionDifference, glm::vec2(0.0f));
    rec.events.clear();

    Press({500, 500});
    EXPECT_EQ(rec.TakeCount(), 1u);
    MoveTo({550, 500});
    ASSERT_EQ(rec.events.size(), 1u);
    // The offset is a share of the range, not a pixel count: 50 over about 110.1 gives about
    // 0.454.
    EXPECT_NEAR(rec.events[0].PositionDifference.x, 50.0f / (0.05f * Diagonal()), EPS);
    EXPECT_EQ(rec.events[0].JoystickCenter, glm::vec2(500, 500));
    rec.events.clear();

    Release();
    ASSERT_EQ(rec.events.size(), 2u) << "once for the release, once for the zero offset";
    for (const JoystickEventData& e : rec.events)
        EXPECT_EQ(e.PositionDifference, glm::vec2(0.0f));
    rec.events.clear();
    Idle();
    ASSERT_EQ(rec.events.size(), 1u);
    EXPECT_EQ(rec.events[0].JoystickCenter, glm::vec2(500, 500)) << "the centre stays where the release left it";
}

TEST_F(JoystickTest, CentreIsDraggedBehindAPointerBeyondTheRangeAndNotBack)
{
    ListenWithRange(129.0f, 0.0f);
    Press({100, 100});
    MoveTo({400, 100});
    const JoystickEventData out = rec.events.back();
    EXPECT_NEAR(out.PositionDifference.x, 1.0f, EPS);
    EXPECT_NEAR(out.PositionDifference.y, 0.0f, EPS);
    // The pointer is 300 pixels from the centre, 171 beyond the range, so the centre follows by
    // 171: 100 + 171 = 271.
    EXPECT_NEAR(out.JoystickCenter.x, 271.0f, 1e-2f);
    EXPECT_NEAR(out.JoystickRange, 129.0f, 1e-3f);

    MoveTo({200, 100});
    const JoystickEventData back = rec.events.back();
    EXPECT_NEAR(back.JoystickCenter.x, 271.0f, 1e-2f);
    // The offset is now measured from the dragged centre, 200 - 271 = -71, so it points left
    // although the pointer is still right of where it was pressed.
    EXPECT_NEAR(back.PositionDifference.x, -71.0f / 129.0f, 1e-3f);
}

TEST_F(JoystickTest, PointerExactlyOnTheRimDoesNotDragTheCentre)
{
    ListenWithRange(128.0f, 0.0f);
    Press({100, 100});
    MoveTo({228, 100});
    EXPECT_EQ(rec.events.back().JoystickCenter, glm::vec2(100, 100));
    EXPECT_NEAR(rec.events.back().PositionDifference.x, 1.0f, EPS);
}

TEST_F(JoystickTest, StillPointerAboveThresholdRaisesTheSameRecordEveryFrame)
{
    ListenWithRange(200.0f, 0.01f);  // threshold ≈ 2.2 pixels
    Press({300, 300});
    EXPECT_EQ(rec.TakeCount(), 0u) << "the press frame has a zero offset";
    MoveTo({300, 400});
    Idle(2);
    // One record comes from the frame of the move and two from the idle frames; each shows 100 of
    // 200 pixels, 0.5.
    ASSERT_EQ(rec.events.size(), 3u);
    for (const JoystickEventData& e : rec.events) {
        EXPECT_NEAR(e.PositionDifference.y, 0.5f, EPS);
        EXPECT_EQ(e.JoystickCenter, glm::vec2(300, 300));
    }
}

TEST_F(JoystickTest, NothingAdvancesBeforeTheFirstListenerAndAnEarlierPressIsNotSeen)
{
    JoyStick& joystick = Joystick();
    EXPECT_EQ(joystick.EventListenerCount(), 0);
    Press({100, 100});
    Gesture::AddJoystickEvent(rec.Listener());
    EXPECT_EQ(joystick.EventListenerCount(), 2) << "the shared no-op listener counts";
    Gesture::AddJoystickEvent([](JoystickEventData) {});
    EXPECT_EQ(joystick.EventListenerCount(), 3);

    MoveTo({400, 100});
    EXPECT_TRUE(rec.events.empty()) << "the held step waits for a press it saw";
    EXPECT_EQ(joystick.JoystickCenter(), glm::vec2(0.0f));
    Release();
    rec.events.clear();
    Press({400, 100});
    MoveTo({450, 100});
    ASSERT_FALSE(rec.events.empty());
    EXPECT_EQ(rec.events.back().JoystickCenter, glm::vec2(400, 100));
}

TEST(GestureHub, MadeOnFirstUseOnItsOwnObjectAndRebuiltAfterItsSceneGoes)
{
    GestureFixture f;
    Gesture& hub = Gesture::Instance();
    EXPECT_EQ(hub.Owner().Name(), "Gesture");
    EXPECT_FALSE(hub.Owner().IsPersistent());
    EXPECT_EQ(&Gesture::Instance(), &hub);
    for (const char* key : {"swipe", "tapNHold", "drag", "joystick"})
        EXPECT_NE(hub.GetGesture(key), nullptr) << key;
    EXPECT_EQ(hub.GetGesture("pinch"), nullptr);

    Gesture::AddJoystickEvent([](JoystickEventData) {});
    hub.SetJoystick(0.5f, 1.0f);
    // The object goes at once rather than at the end of the frame, so the next read has to build a
    // new hub. The reference held in hub must not be used after this.
    platform::DestroyImmediate(hub.Owner());  // as a scene change does
    Gesture& fresh = Gesture::Instance();
    auto& joystick = static_cast<JoyStick&>(*fresh.GetGesture("joystick"));
    EXPECT_EQ(joystick.EventListenerCount(), 0);
    // The 0.5 set earlier went with the old hub; the new one starts at 10 diagonals, about 22029
    // pixels.
    EXPECT_NEAR(joystick.JoystickRange(), 10.0f * GestureFixture::Diagonal(), 1e-1f);
}

TEST(GestureHub, HandPlacedHubIsNeverReachedByStaticCallsButSettersActOnTheInstance)
{
    GestureFixture f;
    Gesture& placed = platform::SceneObject::Create("placed").AddComponent<Gesture>();
    Gesture::AddJoystickEvent([](JoystickEventData) {});
    EXPECT_NE(&Gesture::Instance(), &placed);
    EXPECT_EQ(placed.GetGesture("joystick")->EventListenerCount(), 0);

    // Called on the placed hub, yet the value lands in the shared instance, as the two reads below
    // show: 0.7 there, 0.02 still here.
    placed.SetTapNHold(0.7f);
    auto& instanceTap = static_cast<Pelmora::Core::TapNHold&>(*Gesture::Instance().GetGesture("tapNHold"));
    auto& placedTap = static_cast<Pelmora::Core::TapNHold&>(*placed.GetGesture("tapNHold"));
    EXPECT_FLOAT_EQ(instanceTap.MinHoldTime(), 0.7f);
    EXPECT_FLOAT_EQ(placedTap.MinHoldTime(), 0.02f);
}

}  // namespace
