/*
 * Checks drag and tap-and-hold events by playing presses, moves and releases frame by frame and
 * recording what the listeners get. Both fixtures subscribe their recorder in SetUp, before the
 * first press. Press, MoveTo and Release themselves advance time by a frame, so expected times are
 * frame counts times Dt().
 */
#include <gtest/gtest.h>

#include "core/gestures/gesture.h"
#include "platform/base/time.h"
#include "tests/core/gestures/gesture_fixture.h"

namespace {

using core_tests::GestureFixture;
using core_tests::Recorder;
using Pelmora::Core::DragEventData;
using Pelmora::Core::DragStates;
using Pelmora::Core::Gesture;
using Pelmora::Core::TapNHoldEventData;

struct DragTest : GestureFixture, ::testing::Test {
    Recorder<DragEventData> rec;
    void SetUp() override { Gesture::AddDragEvent(rec.Listener()); }
};

TEST_F(DragTest, DefaultRaisesEveryHeldFrameThatMovesAndNeverThePressOrTheRelease)
{
    Press({100, 100});
    EXPECT_TRUE(rec.events.empty()) << "the press frame's movement is zero";
    MoveTo({103, 104});
    ASSERT_EQ(rec.events.size(), 1u);
    EXPECT_EQ(rec.events[0].CurrentDragState, DragStates::DragOn);
    EXPECT_EQ(rec.events[0].DeltaPosition, glm::vec2(3, 4));
    EXPECT_EQ(rec.events[0].PressedPosition, glm::vec2(100, 100));
    EXPECT_EQ(rec.events[0].CurrentPosition, glm::vec2(103, 104));
    EXPECT_NEAR(rec.events[0].TotalDragTime, 2 * Dt(), 1e-5f);
    rec.events.clear();
    Idle();
    EXPECT_TRUE(rec.events.empty()) << "a still frame moves less than the threshold";
    MoveTo({103.5f, 104});
    EXPECT_EQ(rec.TakeCount(), 1u) << "half a pixel is more than a ten-thousandth of the diagonal";
    Release();
    EXPECT_TRUE(rec.events.empty());
}

TEST_F(DragTest, SetDragWaitsThenRaisesOnlyLargeFrameMovesMeasuredFromThePressAtFirst)
{
    Gesture::Instance().SetDrag(0.5f, 20.0f);
    glm::vec2 p{200, 200};
    Press(p);
    for (int i = 0; i < 28; ++i)
        MoveTo(p += glm::vec2(1, 0));  // 29 frames ≈ 0.483 s: not yet evaluated
    EXPECT_TRUE(rec.events.empty());
    // Rounding decides which of these two frames passes 0.5 s. Either way one event comes: it
    // covers about 30 pixels since the press, and a 1-pixel move after it is below the limit of
    // 20.
    MoveTo(p += glm::vec2(1, 0));  // 0.5 s: the frame the threshold is reached, or the next
    MoveTo(p += glm::vec2(1, 0));
    ASSERT_EQ(rec.events.size(), 1u);
    const DragEventData first = rec.events[0];
    EXPECT_GT(first.TotalDragTime, 0.5f);
    EXPECT_EQ(first.DeltaPosition, first.CurrentPosition - first.PressedPosition)
        << "the first evaluated movement covers everything since the press";
    rec.events.clear();
    MoveTo(p += glm::vec2(19, 0));
    EXPECT_TRUE(rec.events.empty());
    MoveTo(p += glm::vec2(19, 0));
    EXPECT_TRUE(rec.events.empty()) << "a slow drag never adds up: the reference point moves on each frame";
    // A move of exactly 20 within one frame counts, while 19 twice over did not.
    MoveTo(p += glm::vec2(0, 20));
    EXPECT_EQ(rec.TakeCount(), 1u);
}

// During the second press ReleasedPosition still holds the end of the first, (50, 10), as the
// running press has no release of its own yet.
TEST_F(DragTest, SecondPressReportsWhereTheFirstEnded)
{
    Press({10, 10});
    MoveTo({50, 10});
    Release();
    rec.events.clear();
    Press({300, 300});
    MoveTo({320, 300});
    ASSERT_EQ(rec.events.size(), 1u);
    EXPECT_EQ(rec.events[0].ReleasedPosition, glm::vec2(50, 10));
    EXPECT_EQ(rec.events[0].PressedPosition, glm::vec2(300, 300));
}

struct TapNHoldTest : GestureFixture, ::testing::Test {
    Recorder<TapNHoldEventData> rec;
    void SetUp() override { Gesture::AddTapNHoldEvent(rec.Listener()); }
};

TEST_F(TapNHoldTest, HoldRaisesFromPassingTheMinimumThroughTheReleaseAndFirstEventLagsOneHold)
{
    // Taken before Press, which itself advances one frame; the tap is stamped with the time of
    // that frame.
    const float pressedAt = platform::Time::Now() + Dt();
    Press({0, 0});  // timer 1/60: not past 0.02
    EXPECT_TRUE(rec.events.empty());
    Idle();  // 2/60: a hold, raised with the previous hold's time (none yet)
    ASSERT_EQ(rec.events.size(), 1u);
    EXPECT_FLOAT_EQ(rec.events[0].TotalHoldTime, 0.0f);
    EXPECT_NEAR(rec.events[0].FirstTapTime, pressedAt, 1e-5f);
    // From the second event on, the total is the current hold's own, with the press frame
    // included: 3/60 s. The release frame adds nothing to it.
    Idle();  // 3/60
    ASSERT_EQ(rec.events.size(), 2u);
    EXPECT_NEAR(rec.events[1].TotalHoldTime, 3 * Dt(), 1e-5f);
    Release();
    ASSERT_EQ(rec.events.size(), 3u);
    EXPECT_NEAR(rec.events[2].TotalHoldTime, 3 * Dt(), 1e-5f);
    EXPECT_NEAR(rec.events[2].HoldEndTime, platform::Time::Now(), 1e-5f);
    rec.events.clear();

    Idle(3);
    EXPECT_TRUE(rec.events.empty());
    Press({0, 0});
    Idle();
    ASSERT_EQ(rec.events.size(), 1u);
    EXPECT_NEAR(rec.events[0].TotalHoldTime, 3 * Dt(), 1e-5f) << "the first event of the next hold";
}

// The timer stands at 1/60 s after the press and the release frame adds nothing, so it does not
// pass the 0.02 s minimum.
TEST_F(TapNHoldTest, PressReleasedInTheNextFrameRaisesNothing)
{
    Press({0, 0});
    Release();
    Idle(2);
    EXPECT_TRUE(rec.events.empty());
}

}  // namespace
