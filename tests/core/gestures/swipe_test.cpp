/*
 * Checks how a finished stroke is classified as a swipe: by direction window, by speed and by its
 * most recent frames. Each test sets the hub's thresholds, or keeps the defaults, then plays a
 * stroke and looks at what the release raised. Angles run counterclockwise from the right with y
 * pointing up, so 90 is up and 270 is down. The settings live in the shared hub, so a test that
 * plays several strokes sets them again before a stroke that needs other values.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/gestures/gesture.h"
#include "tests/core/gestures/gesture_fixture.h"

namespace {

using core_tests::AtAngle;
using core_tests::GestureFixture;
using core_tests::Recorder;
using Pelmora::Core::Direction;
using Pelmora::Core::Gesture;
using Pelmora::Core::Swipe;
using Pelmora::Core::SwipeEventData;
using Pelmora::Core::SwipeType;

struct SwipeTest : GestureFixture, ::testing::Test {
    Recorder<SwipeEventData> rec;
    // Registering here also brings the hub into being inside this test's world, before a test
    // changes its settings.
    void SetUp() override { Gesture::AddSwipeEvent(rec.Listener()); }
    Swipe& Recognizer() { return static_cast<Swipe&>(*Gesture::Instance().GetGesture("swipe")); }

    // Presses, moves `frames` frames at `speed` pixels per second along `degrees`, releases; returns what the
    // release raised.
    std::optional<SwipeEventData> Stroke(float degrees, float speed = 1200.0f, int frames = 5)
    {
        glm::vec2 p{540, 960};
        Press(p);
        for (int i = 0; i < frames; ++i) {
            // At 60 frames a second the default 1200 pixels per second is 20 pixels a frame, so
            // the default stroke covers 100 pixels.
            p += AtAngle(degrees, speed * Dt());
            MoveTo(p);
        }
        EXPECT_TRUE(rec.events.empty()) << "nothing is raised before the release";
        Release();
        std::optional<SwipeEventData> raised;
        if (!rec.events.empty())
            raised = rec.events.back();
        EXPECT_LE(rec.events.size(), 1u);
        // Emptied so that the next stroke can again check that nothing is raised before its
        // release.
        rec.events.clear();
        return raised;
    }
};

TEST_F(SwipeTest, StrokesFallIntoTheWindowsOfTheirType)
{
    struct Case {
        SwipeType type;
        float angleThreshold;
        float degrees;
        std::optional<Direction> expected;
    };
    // A window reaches the threshold to both sides of its direction. LeftRight with 20 accepts 160
    // to 200 as Left, so 170 passes and 150 does not; Right wraps through zero, so both 350 and 10
    // pass. FourWay capped to 40 gives Up 50 to 130, which takes 129 but leaves 135 in the gap
    // before Left starts at 140.
    const Case cases[] = {
        {SwipeType::UpDown, 20, 90, Direction::Up},
        {SwipeType::UpDown, 20, 265, Direction::Down},
        {SwipeType::LeftRight, 20, 90, std::nullopt},
        {SwipeType::LeftRight, 20, 170, Direction::Left},
        {SwipeType::LeftRight, 20, 350, Direction::Right},
        {SwipeType::LeftRight, 20, 10, Direction::Right},
        {SwipeType::LeftRight, 20, 150, std::nullopt},
        {SwipeType::LeftRight, 90, 120, Direction::Left},   // capped to 80: 100..260
        {SwipeType::LeftRight, 90, 95, std::nullopt},
        {SwipeType::FourWay, 60, 45, std::nullopt},         // capped to 40: the gap 40..50
        {SwipeType::FourWay, 60, 129, Direction::Up},
        {SwipeType::FourWay, 60, 135, std::nullopt},
        {SwipeType::FourWay, 60, 215, Direction::Left},
        {SwipeType::EightWay, 20, 30, Direction::UpRight},
        {SwipeType::EightWay, 20, 22, std::nullopt},        // between Right (< 20) and UpRight (> 25)
        {SwipeType::EightWay, 20, 240, Direction::DownLeft},
        {SwipeType::EightWay, 20, 140, Direction::UpLeft},
        {SwipeType::EightWay, 20, 320, Direction::DownRight},
        {SwipeType::EightWay, 20, 275, Direction::Down},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(static_cast<int>(c.type)) + ", threshold " +
            std::to_string(c.angleThreshold) + ", stroke at " + std::to_string(c.degrees));
        Gesture::Instance().SetSwipe(c.angleThreshold, c.type, 0.01f);
        const auto raised = Stroke(c.degrees);
        ASSERT_EQ(raised.has_value(), c.expected.has_value());
        if (raised) {
            EXPECT_EQ(raised->Dir, *c.expected);
            // The reported movement is a unit vector, hence the comparison with a length of 1 and
            // not with the 100 pixels travelled.
            EXPECT_NEAR(raised->DeltaPosition.x, AtAngle(c.degrees, 1).x, 1e-4f);
            EXPECT_NEAR(raised->DeltaPosition.y, AtAngle(c.degrees, 1).y, 1e-4f);
        }
    }
}

TEST_F(SwipeTest, LoweredAngleThresholdStaysUntilSetSwipeStoresANewOne)
{
    Gesture::Instance().SetSwipe(60, SwipeType::FourWay, 0.01f);
    ASSERT_TRUE(Stroke(0).has_value());
    // The cap for four directions is written back into the recognizer while it handles the stroke,
    // so the stored 60 now reads 40.
    EXPECT_FLOAT_EQ(Recognizer().AngleThreshold(), 40.0f);
    Gesture::Instance().SetSwipe(60, SwipeType::FourWay, 0.01f);
    // Read before another stroke, because the next one would lower it again.
    EXPECT_FLOAT_EQ(Recognizer().AngleThreshold(), 60.0f);
}

TEST_F(SwipeTest, OnlyTheLastTenFramesCount)
{
    Gesture::Instance().SetSwipe(20, SwipeType::EightWay, 0.01f);
    glm::vec2 p{100, 100};
    Press(p);
    for (int i = 0; i < 30; ++i)
        MoveTo(p += glm::vec2(0, 600.0f * Dt()));   // a slow climb of 300 pixels
    for (int i = 0; i < 10; ++i)
        MoveTo(p += glm::vec2(1200.0f * Dt(), 0));  // then a flick of 200 pixels to the right
    Release();
    ASSERT_EQ(rec.events.size(), 1u);
    // Taken whole, the stroke is 200 right and 300 up, about 56 degrees, which falls in the
    // UpRight window of 25 to 65. The last ten frames hold just the flick at 0 degrees.
    EXPECT_EQ(rec.events[0].Dir, Direction::Right) << "the whole stroke would be up and to the right";
}

TEST_F(SwipeTest, TooSlowOrTooShortStrokesAreNoSwipe)
{
    Gesture::Instance().SetSwipe(20, SwipeType::LeftRight, 0.01f);
    Press({300, 300});
    Release();
    EXPECT_TRUE(rec.events.empty()) << "a press and a release hold only the zero movement of the press frame";

    // The last argument is the speed limit here: the 1500 stroke stays under 2000 and raises
    // nothing, the 3000 stroke passes.
    Gesture::Instance().SetSwipe(20, SwipeType::LeftRight, 2000.0f);
    EXPECT_FALSE(Stroke(0, 1500.0f).has_value());
    EXPECT_TRUE(Stroke(0, 3000.0f).has_value());
}

TEST_F(SwipeTest, DefaultHubSettingsCountAlmostAnyStrokeAsASwipe)
{
    // That is about 0.08 pixels a frame and less than half a pixel in total, so the default limits
    // must be very low for this to count.
    const auto raised = Stroke(180, 5.0f);  // five pixels a second
    ASSERT_TRUE(raised.has_value());
    EXPECT_EQ(raised->Dir, Direction::Left);
}

}  // namespace
