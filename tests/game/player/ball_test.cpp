/*
 * Drives a ball in a player world stepped by hand and checks its growth, flight, drag, fall and
 * contact with enemies. Most tests start from a shared state in which one step of forward stick
 * makes the ball and the stick is then let go. Physics moves on when the test steps the world, so
 * a velocity set between steps shows its effect after the next one. The tests that wait for the
 * ball's end hold it by Ref, which turns false once the ball is destroyed.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "game/player/ball.h"
#include "platform/physics/rigidbody.h"
#include "platform/base/time.h"
#include "platform/scene/world.h"
#include "tests/game/player/player_world.h"

using namespace Rolvand::Scripts;
using rolvand::testing::PlayerWorld;

namespace {

// A ball made by pushing one step forward, then the character stopped and left alone: the ball moves only
// where the test moves the character.
InGame::Ball& HeldStillBall(PlayerWorld& w)
{
    w.HoldStick({0.0f, 1.0f});
    w.world.Step();
    w.ReleaseStick();
    w.world.Step(2);
    return *w.HeldBall();
}

platform::Rigidbody& Body(InGame::Ball& ball) { return *ball.GetComponent<platform::Rigidbody>(); }

}  // namespace

TEST(Ball, GrowsWithTheDistancePushedUpToTheTopOfItsMassRange)
{
    PlayerWorld w;
    InGame::Ball& ball = HeldStillBall(w);
    // Nothing but the test moves the character (or its ball target) now, and the growing ball cannot push it.
    w.Movement().SetEnabled(false);
    w.Player().GetComponent<platform::Rigidbody>()->SetKinematic(true);
    w.world.Step(2);
    // Growth before this point is thrown away, so the sum starts at 1: 10 units at 0.5 mass a unit
    // give 1 + 5 = 6.
    Body(ball).SetMass(1.0f);
    platform::Transform& player = w.Player().GetTransform();
    auto push = [&](float distance) {
        const int steps = static_cast<int>(distance / 0.25f);
        for (int i = 0; i < steps; ++i) {
            player.SetPosition(player.Position() + glm::vec3(0.25f, 0.0f, 0.0f));
            w.world.Step();
        }
        w.world.Step(2);  // the ball follows its target one step late
    };
    push(10.0f);
    EXPECT_NEAR(Body(ball).Mass(), 6.0f, 0.01f);
    const glm::vec2 s = w.ballData.ScaleRange;
    // Scale follows the mass's place in its range from 1 to 10: (6 - 1) / (10 - 1) = 5/9 of the
    // way from s.x to s.y.
    EXPECT_NEAR(ball.GetTransform().LocalScale().x, s.x + (s.y - s.x) * 5.0f / 9.0f, 0.005f);
    // Another 20 units would bring the mass to 16, so mass and scale must both stop at the top of
    // their ranges.
    push(20.0f);
    EXPECT_FLOAT_EQ(Body(ball).Mass(), 10.0f);
    EXPECT_NEAR(ball.GetTransform().LocalScale().x, s.y, 1e-4f);
}

TEST(Ball, ALaunchDeceleratesEachStepSoTheBallStopsAfterItsRange)
{
    PlayerWorld w;
    InGame::Ball& held = HeldStillBall(w);
    platform::Ref<InGame::Ball> ball = &held;
    const glm::vec3 start = held.GetTransform().Position();
    w.Tap();
    ASSERT_TRUE(ball->IsLaunched());
    EXPECT_FLOAT_EQ(ball->Acceleration(), -0.1f);
    ball->Launch({1.0f, 0.0f, 0.0f});  // a second launch does nothing
    EXPECT_FLOAT_EQ(ball->Acceleration(), -0.1f);
    EXPECT_NEAR(glm::length(Body(*ball).Velocity() - glm::vec3(0.0f, 0.0f, 20.0f)), 0.0f, 1e-3f);

    glm::vec3 last = start;
    int frames = 0;
    while (ball && frames < 1000) {
        // Read before the step, as the step may destroy the ball and its position with it.
        last = ball->GetTransform().Position();
        w.world.Step();
        ++frames;
    }
    ASSERT_FALSE(ball) << "destroyed once slower than 0.5";
    // Losing 0.1 a step, the speed takes 195 steps of 0.02 s to go from 20 to 0.5; at 10.25 on
    // average that is 3.9 s and about 40 units.
    EXPECT_NEAR(last.z - start.z, 40.0f, 1.0f);
    EXPECT_NEAR(last.x, start.x, 1e-3f);
}

TEST(Ball, ABallTurnedBackCoastsUnderDragWithoutTheDeceleration)
{
    PlayerWorld w;
    InGame::Ball& ball = HeldStillBall(w);
    w.Tap();
    w.world.Step(3);
    platform::Rigidbody& body = Body(ball);
    body.SetVelocity({0.0f, 0.0f, -10.0f});
    // The ball reacts to the turned velocity during a step, so acceleration and drag are read
    // after one has run.
    w.world.Step();
    EXPECT_FLOAT_EQ(ball.Acceleration(), 0.0f);
    EXPECT_FLOAT_EQ(body.Drag(), 3.0f);
    // Taken once the drag is in force, so that the next step is slowed by it in full: 1 + 3 * 0.02
    // divides the speed by 1.06.
    const float before = body.Speed();
    w.world.Step();
    EXPECT_NEAR(body.Speed(), before / (1.0f + 3.0f * 0.02f), 0.01f);
    EXPECT_LT(body.Velocity().z, 0.0f);
}

TEST(Ball, ABallThatRollsOffTheGroundFallsAndIsDestroyedTwoSecondsLater)
{
    PlayerWorld::Options o;
    o.groundLength = 20.0f;  // the edge is 10 units ahead
    PlayerWorld w(o);
    InGame::Ball& held = HeldStillBall(w);
    platform::Ref<InGame::Ball> ball = &held;
    w.Tap();
    ASSERT_TRUE(w.world.StepUntil([&] { return Body(*ball).UseGravity(); }, 200));
    const glm::vec3 off = ball->GetTransform().Position();
    const float offTime = platform::Time::Now();
    ASSERT_TRUE(w.world.StepUntil([&] { return !ball; }, 500));
    // Within the frame that reaches the delayed call.
    EXPECT_NEAR(platform::Time::Now() - offTime, 2.0f, 0.021f);
    EXPECT_GT(off.z, 9.0f);
    EXPECT_LT(off.y, 0.0f) << "it was falling";
}

TEST(Ball, StuckEnemiesSlowTheCharacterByTheirFactorsUntilTheLaunchAndLeavePlayWithTheBall)
{
    PlayerWorld w;
    w.ballData.SlowDownWhenEnemyStick = true;
    // The factors of two stuck enemies multiply: 8 * 0.8 * 0.8 = 5.12 for the speed and 20 * 0.64
    // = 12.8 for the turning.
    w.enemyData.SlowDownCounter = 0.8f;
    int disabled = 0;
    platform::Subscription s = Enemy::Enemy::OnEnemyDisabled.Add([&](Enemy::Enemy&) { ++disabled; });
    // The nearer enemy is reached first, so waiting for the far one to stick covers both.
    Enemy::Enemy& a = w.SpawnEnemy({0.0f, 0.0f, 2.0f});
    Enemy::Enemy& b = w.SpawnEnemy({0.0f, 0.0f, 3.5f});
    w.HoldStick({0.0f, 1.0f});
    ASSERT_TRUE(w.world.StepUntil([&] { return b.IsSticked(); }, 100));
    EXPECT_TRUE(a.IsSticked());
    EXPECT_NEAR(w.Movement().Speed(), 5.12f, 1e-4f);
    EXPECT_NEAR(w.Movement().LerpSpeed(), 12.8f, 1e-4f);
    InGame::Ball& ball = *w.HeldBall();
    EXPECT_EQ(ball.StickedEnemyCount(), 2);
    EXPECT_EQ(a.GetTransform().Parent(), &ball.GetTransform().Find("GFX")->GetTransform());
    EXPECT_EQ(a.Owner().Layer(), Enemy::Enemy::RAGDOLL_LAYER);
    EXPECT_EQ(disabled, 0);

    w.Tap();
    EXPECT_FLOAT_EQ(w.Movement().Speed(), 8.0f);
    EXPECT_FLOAT_EQ(w.Movement().LerpSpeed(), 20.0f);
    EXPECT_EQ(disabled, 0) << "they ride on until the ball goes";
    // Both riders are disabled within this call, with no step in between.
    ball.DestroySelf();
    EXPECT_EQ(disabled, 2);
    EXPECT_FALSE(a.Owner().ActiveSelf());
}

TEST(Ball, ALaunchedBallKillsTheEnemyAndThrowsItUpAndForward)
{
    PlayerWorld w;
    HeldStillBall(w);
    w.Tap();
    // Spawned after the launch, so that the ball meets it in flight; on a held ball it could stick
    // instead of dying.
    Enemy::Enemy& enemy = w.SpawnEnemy({0.0f, 0.0f, 5.0f});
    ASSERT_TRUE(w.world.StepUntil([&] { return enemy.IsDead(); }, 100));
    EXPECT_FALSE(enemy.IsSticked());
    w.world.Step();  // the impulse acts in the next step
    platform::Rigidbody* ragdoll = enemy.ragdollParent->GetComponent<platform::Rigidbody>();
    EXPECT_TRUE(enemy.ragdollParent->ActiveSelf());
    EXPECT_GT(ragdoll->Velocity().y, 1.0f);
    EXPECT_GT(ragdoll->Velocity().z, 1.0f);
}

TEST(Ball, APowerUpBallDoesNotGrow)
{
    PlayerWorld w;
    InGame::Ball& ball = HeldStillBall(w);
    w.Player().SetPowerUpModeActivate(true);
    // Gives the power-up time to bring the ball to its size, so that a later change could come
    // from movement alone.
    w.world.StepSeconds(1.0f);
    const float scale = ball.GetTransform().LocalScale().x;
    EXPECT_FLOAT_EQ(Body(ball).Mass(), w.ballData.FeverMassRange.x);
    w.HoldStick({1.0f, 0.0f});
    w.world.StepSeconds(1.0f);
    EXPECT_FLOAT_EQ(ball.GetTransform().LocalScale().x, scale);
    EXPECT_FLOAT_EQ(Body(ball).Mass(), w.ballData.FeverMassRange.x);
}
