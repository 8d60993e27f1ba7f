/*
 * Plays a Sequence in a test world that is stepped frame by frame, and checks positions, scales
 * and callback counts at chosen times. Fixture builds the same sequence for the first three tests,
 * which then step it to its end, destroy a target or kill it; the last test offers a sequence a
 * tween that is already playing.
 */
#include <gtest/gtest.h>

#include "platform/scene/scene_object.h"
#include "platform/scene/world.h"
#include "platform/tween/sequence.h"
#include "tests/support/test_world.h"

using namespace platform;

namespace {

// A power of two, so frame times add up without rounding: 0.25 seconds are exactly 16 frames.
constexpr float FRAME = 1.0f / 64.0f;

struct Fixture {
    // Stays the first member: members are initialized in this order, so the world is there before
    // the objects are created.
    rolvand::testing::TestWorld world{FRAME};
    SceneObject& mover = SceneObject::Create("Mover");
    SceneObject& other = SceneObject::Create("Other");
    int called = 0;
    int completed = 0;
    Sequence sequence;

    Fixture()
    {
        Transform& t = mover.GetTransform();
        // Timeline: first move 0 to 0.5, pause to 0.75, second move and joined scale together to
        // 1.25, then the callback. The callbacks hold this, so a Fixture must stay where it was
        // built.
        sequence = Sequence::Create()
                       .Append(Tween::MoveX(t, 1.0f, 0.5f).SetEase(Ease::Linear))
                       .AppendInterval(0.25f)
                       .Append(Tween::MoveX(t, 0.0f, 0.5f).SetEase(Ease::Linear))
                       .Join(Tween::Scale(other.GetTransform(), 2.0f, 0.5f).SetEase(Ease::Linear))
                       .AppendCallback([this] { ++called; })
                       .OnComplete([this] { ++completed; });
    }
    // Rounds to the nearest whole frame: 0.9 seconds are 57.6 frames and become 58.
    void StepSeconds(float s) { world.Step(static_cast<int>(s / FRAME + 0.5f)); }
    float X() const { return mover.GetTransform().Position().x; }
    float Scale() const { return other.GetTransform().LocalScale().x; }
};

}  // namespace

TEST(Sequence, PlaysAppendedTweensInTurnAndJoinedOnesTogether)
{
    Fixture f;
    EXPECT_FLOAT_EQ(f.sequence.Duration(), 1.25f);
    f.StepSeconds(0.25f);
    EXPECT_NEAR(f.X(), 0.5f, 1e-4f);
    f.StepSeconds(0.375f);  // 0.625: in the interval
    EXPECT_FLOAT_EQ(f.X(), 1.0f);
    EXPECT_FLOAT_EQ(f.Scale(), 1.0f);
    f.StepSeconds(0.375f);  // 1.0: the second move reads its start from the first one's end
    EXPECT_NEAR(f.X(), 0.5f, 1e-4f);
    EXPECT_NEAR(f.Scale(), 1.5f, 1e-4f);
    EXPECT_EQ(f.called, 0);
    f.StepSeconds(0.25f);
    EXPECT_FLOAT_EQ(f.X(), 0.0f);
    EXPECT_FLOAT_EQ(f.Scale(), 2.0f);
    EXPECT_EQ(f.called, 1);
    EXPECT_EQ(f.completed, 1);
    EXPECT_FALSE(f.sequence.IsActive());
}

TEST(Sequence, PlaysOnWhenOneTargetIsDestroyed)
{
    Fixture f;
    // 58 frames are 0.90625 seconds, inside the joined scale, so its target disappears while it is
    // being changed. The next 32 frames pass the end at 1.25.
    f.StepSeconds(0.9f);
    DestroyImmediate(f.other);
    f.StepSeconds(0.5f);
    EXPECT_FLOAT_EQ(f.X(), 0.0f);
    EXPECT_EQ(f.called, 1);
    EXPECT_EQ(f.completed, 1);
}

TEST(Sequence, KillWithCompleteEndsEveryItem)
{
    Fixture f;
    f.StepSeconds(0.25f);
    // At 0.25 seconds the second move and the scale have not begun, yet completing must bring them
    // to their end values and run both callbacks.
    f.sequence.Kill(true);
    EXPECT_FLOAT_EQ(f.X(), 0.0f);
    EXPECT_FLOAT_EQ(f.Scale(), 2.0f);
    EXPECT_EQ(f.called, 1);
    EXPECT_EQ(f.completed, 1);
    // Stepping on past the old end must not run the callback a second time.
    f.StepSeconds(2.0f);
    EXPECT_EQ(f.called, 1);
}

TEST(Sequence, RefusesATweenThatAlreadyPlays)
{
    rolvand::testing::TestWorld world(FRAME);
    SceneObject& o = SceneObject::Create("Mover");
    Tween running = Tween::MoveX(o.GetTransform(), 1.0f, 1.0f).SetEase(Ease::Linear);
    // 8 frames are 0.125 seconds, enough for the tween to be playing before it is offered to the
    // sequence.
    world.Step(8);
    Sequence s = Sequence::Create().Append(running);
    // The refused tween adds no time. After 8 more frames it has run 16 of its 64, which gives the
    // 0.25 below.
    EXPECT_FLOAT_EQ(s.Duration(), 0.0f);
    world.Step(8);
    EXPECT_NEAR(o.GetTransform().Position().x, 0.25f, 1e-4f);  // still on its own clock
    EXPECT_EQ(world.Log().Count("cannot be added"), 1);
}
