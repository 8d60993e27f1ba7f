/*
 * Feeds finger events to a TouchPointer and checks the single pointer that Input reports. Events
 * are given between frames; Frame then steps the world once and reads the pointer, so each Seen
 * describes one frame. Both scenarios run with multi-touch on and off.
 */
#include <gtest/gtest.h>

#include "platform/input/input.h"
#include "platform/input/touch_pointer.h"
#include "tests/support/test_world.h"

using platform::Input;

namespace {

struct Seen {
    bool down, held, up;
    float x;
};

Seen Frame(rolvand::testing::TestWorld& world)
{
    // The step comes first, so that the events given since the last frame are in what is read.
    world.Step();
    return {Input::PointerDown(), Input::PointerHeld(), Input::PointerUp(), Input::PointerPosition().x};
}

}  // namespace

TEST(TouchPointer, TheFirstFingerIsThePointerAndOthersNeverMoveIt)
{
    for (bool multiTouch : {true, false}) {
        SCOPED_TRACE(multiTouch ? "multi-touch on" : "multi-touch off");
        rolvand::testing::TestWorld world;
        Input::SetMultiTouchEnabled(multiTouch);
        platform::TouchPointer touch;
        touch.FingerDown(1, {10, 10});
        Seen s = Frame(world);
        EXPECT_TRUE(s.down);
        touch.FingerDown(2, {500, 500});
        touch.FingerMoved(2, {600, 600});
        touch.FingerMoved(1, {20, 10});
        s = Frame(world);
        EXPECT_TRUE(s.held);
        EXPECT_FALSE(s.down);
        EXPECT_EQ(s.x, 20.0f);
        touch.FingerUp(2, {600, 600});
        EXPECT_TRUE(Frame(world).held);
        touch.FingerUp(1, {25, 10});
        s = Frame(world);
        EXPECT_TRUE(s.up);
        EXPECT_EQ(s.x, 25.0f);
    }
}

TEST(TouchPointer, ASecondFingerLeftDownTakesOverOnlyWithMultiTouchOn)
{
    for (bool multiTouch : {true, false}) {
        SCOPED_TRACE(multiTouch ? "multi-touch on" : "multi-touch off");
        rolvand::testing::TestWorld world;
        Input::SetMultiTouchEnabled(multiTouch);
        platform::TouchPointer touch;
        touch.FingerDown(1, {10, 10});
        touch.FingerDown(2, {300, 300});
        Frame(world);
        touch.FingerUp(1, {10, 10});
        EXPECT_TRUE(Frame(world).up);
        // With multi-touch on, the finger still down becomes the pointer and reports a fresh
        // press. With it off, that finger stays ignored until it lifts.
        touch.FingerMoved(2, {310, 300});
        const Seen s = Frame(world);
        EXPECT_EQ(s.down, multiTouch);
        EXPECT_EQ(touch.HasPointer(), multiTouch);
        // Without multi-touch there is no pointer left to lift, so no up is reported either.
        touch.Cancel();
        EXPECT_EQ(Frame(world).up, multiTouch) << "losing focus lifts a held pointer";
    }
}
