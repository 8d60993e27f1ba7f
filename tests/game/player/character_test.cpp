/*
 * Plays the character through stick, taps, kills, hits and level events and checks ball supply,
 * combo, fever, power-up, knockdown and death. Where just the count of enemies matters they are
 * killed or disabled directly, well away from the character; where it has to be knocked down they
 * are spawned on or close to it. Combo, fever and death are also reported by static events, which
 * a test records through a subscription it keeps alive. Waits run in world steps of 0.02 s, so
 * timed checks leave a small margin.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "game/player/ball.h"
#include "game/player/character.h"
#include "platform/physics/collider.h"
#include "platform/services/haptics.h"
#include "platform/scene/world.h"
#include "tests/game/player/player_world.h"

using namespace Rolvand::Scripts;
using rolvand::testing::PlayerWorld;

TEST(Character, FirstBallComesOnTheFirstFastStepAndTheNextOnlyAfterTheCooldownWhileMoving)
{
    PlayerWorld w;
    w.Tap();  // a release with no ball held does nothing
    EXPECT_EQ(w.HeldBall(), nullptr);

    w.HoldStick({0.0f, 1.0f});
    w.world.Step();
    ASSERT_NE(w.HeldBall(), nullptr) << "the cooldown starts at 0";
    EXPECT_TRUE(w.HeldBall()->IsPlayerControlled());
    // The step that makes a ball also sets the counter to the full cooldown.
    EXPECT_FLOAT_EQ(w.Player().BallCooldownCounter(), 0.5f);

    w.world.Step(10);
    platform::Ref<InGame::Ball> first = w.HeldBall();
    w.Tap();
    EXPECT_TRUE(first->IsLaunched());
    EXPECT_EQ(w.HeldBall(), nullptr);

    // Standing still, no ball comes however long the cooldown has run out.
    w.ReleaseStick();
    w.world.StepSeconds(1.0f);
    EXPECT_EQ(w.HeldBall(), nullptr);
    // The counter runs on below zero; a ball needs movement as well as an expired cooldown.
    EXPECT_LT(w.Player().BallCooldownCounter(), 0.0f);
    w.HoldStick({0.0f, 1.0f});
    w.world.Step();
    EXPECT_NE(w.HeldBall(), nullptr);

    // Moving all along, the next ball waits for the cooldown after the launch.
    w.Tap();
    // The tap came right after the ball was made, so the whole 0.5 s lies ahead. The bound of 200
    // ends the loop if no ball comes.
    int frames = 0;
    while (!w.HeldBall() && frames < 200) {
        w.world.Step();
        ++frames;
    }
    // One step of slack either way: 24 to 26 steps of 0.02 s may pass.
    EXPECT_GE(frames * 0.02f, 0.5f - 0.02f - 1e-4f);
    EXPECT_LE(frames * 0.02f, 0.5f + 0.02f + 1e-4f);
}

TEST(Character, AReleaseAfterLevelCompletionLaunchesNothingButCompletionLaunchesTheHeldBall)
{
    PlayerWorld w;
    w.HoldStick({0.0f, 1.0f});
    w.world.Step(5);
    platform::Ref<InGame::Ball> ball = w.HeldBall();
    ASSERT_TRUE(ball);
    w.world.Pointer().Press({500.0f, 500.0f});  // the finger is still down
    w.Player().LevelComplete();
    EXPECT_TRUE(ball->IsLaunched());
    EXPECT_EQ(w.HeldBall(), ball.Get()) << "it stays referenced";
    EXPECT_FALSE(w.Player().IsPlayerControlled());
    w.world.Step();
    // The finger lifts after completion has launched the ball, which the character still
    // references; this late release must not act on it.
    w.world.Pointer().Release();
    w.world.Step();
    EXPECT_TRUE(ball->IsLaunched());
    w.world.StepSeconds(1.1f);
    // The hero has turned round to face the way it came, which is where the win shot puts the
    // camera.
    EXPECT_NEAR(w.Player().GetTransform().EulerAngles().y, 180.0f, 0.5f);
}

TEST(Character, TheWinShotComesToRestInFrontOfTheDancingHeroShortOfTheLineItCrossed)
{
    PlayerWorld w;
    w.HoldStick({0.0f, 1.0f});
    w.world.StepSeconds(1.0f);
    // The hero's place at completion stands for the finish line; it may move on afterwards, so the
    // camera is compared with this point.
    const glm::vec3 crossed = w.Player().GetTransform().Position();
    w.Player().LevelComplete();
    w.world.StepSeconds(1.5f);
    const platform::Transform& cam = w.camera->GetTransform();
    const glm::vec3 hero = w.Player().GetTransform().Position();
    // On the side the hero came from, looking back at it: the banner above the line is behind the hero.
    EXPECT_LT(cam.Position().z, crossed.z - 4.0f);
    EXPECT_LT(cam.Position().y, 4.0f) << "under the banner";
    // A dot product above 0.95 keeps the hero within about 18 degrees of the camera's axis.
    EXPECT_GT(glm::dot(cam.Forward(), glm::normalize(hero - cam.Position())), 0.95f);
    const glm::vec3 onScreen = w.camera->WorldToScreenPoint(hero + glm::vec3(0.0f, 0.8f, 0.0f));
    // The middle of the 1080 wide screen is 540.
    EXPECT_NEAR(onScreen.x, 540.0f, 60.0f);
    EXPECT_GT(onScreen.y, 500.0f) << "the hero stands in the lower middle, between the gift box and the button";
    EXPECT_LT(onScreen.y, 800.0f);
    EXPECT_GT(w.camera->FieldOfView, 30.0f) << "no telephoto smear";
}

TEST(Character, AKillWithinTheResetTimeContinuesTheComboAndOneAfterItStartsAgain)
{
    struct Case {
        float gap;
        int combo;
    };
    // The two gaps lie close on either side of the reset time: a second kill after 1.4 s counts as
    // 2, one after 1.6 s as 1 again.
    for (const Case c : {Case{1.4f, 2}, Case{1.6f, 1}}) {
        SCOPED_TRACE(c.gap);
        PlayerWorld w;
        std::vector<int> shown;
        platform::Subscription s = Character::Character::OnComboChanged.Add([&](int n) { shown.push_back(n); });
        w.SpawnEnemy({10.0f, 0.0f, 0.0f}).Die();
        w.world.StepSeconds(c.gap);
        w.SpawnEnemy({12.0f, 0.0f, 0.0f}).Die();
        EXPECT_EQ(w.Player().ComboCount(), c.combo);
        // A combo that runs out is announced as 0, so the late kill sees 1, 0, 1 where the early
        // one sees 1, 2.
        const std::vector<int> expected = c.combo == 2 ? std::vector<int>{1, 2} : std::vector<int>{1, 0, 1};
        EXPECT_EQ(shown, expected);
    }
}

TEST(Character, HapticPulsesComeOnTheFirstSeventhAndThirteenthKill)
{
    PlayerWorld w;
    platform::Haptics::ClearRecord();
    // No step runs between the kills, so no time passes and they form one combo. A pulse on kills
    // 1, 7 and 13 makes three, and 13 is the smallest count that reaches the third.
    for (int i = 0; i < 13; ++i)
        w.SpawnEnemy({10.0f + static_cast<float>(i), 0.0f, 0.0f}).Die();
    EXPECT_EQ(platform::Haptics::Record().size(), 3u);
}

TEST(Character, FiftyEnemiesLeavingPlayMakeTheHeldBallAFeverBallWhoseLaunchResetsTheGaugeAndWidensTheView)
{
    PlayerWorld w;
    // Starts at -1, so that the checks below can pass only if the event has come.
    std::pair<int, int> gauge{-1, -1};
    platform::Subscription s = Character::Character::OnFeverChanged.Add([&](int n, int max) { gauge = {n, max}; });
    w.HoldStick({0.0f, 1.0f});
    w.world.Step();
    w.ReleaseStick();
    w.world.Step();
    InGame::Ball* ball = w.HeldBall();
    ASSERT_NE(ball, nullptr);
    // Leaving play fills the gauge even without a kill; 49 enemies leave it one short of 50.
    for (int i = 0; i < 49; ++i)
        w.SpawnEnemy({10.0f, 0.0f, static_cast<float>(i)}).Disable(false);
    EXPECT_FALSE(ball->IsFeverBall());
    EXPECT_FALSE(w.Player().IsFeverMode());
    w.SpawnEnemy({12.0f, 0.0f, 0.0f}).Disable(false);
    EXPECT_TRUE(w.Player().IsFeverMode());
    EXPECT_TRUE(ball->IsFeverBall());
    EXPECT_TRUE(ball->Fever->ActiveSelf());
    EXPECT_EQ(gauge, (std::pair<int, int>{50, 50}));

    // Read before the launch, as the view is widened by 20 from here: still wide 1 s later, and
    // back to this value after another 1.05 s.
    const float fieldOfView = w.camera->FieldOfView;
    w.Tap();
    EXPECT_FALSE(w.Player().IsFeverMode());
    EXPECT_EQ(w.Player().FeverCount(), 0);
    EXPECT_EQ(gauge, (std::pair<int, int>{0, 50}));
    w.world.StepSeconds(1.0f);
    EXPECT_NEAR(w.camera->FieldOfView, fieldOfView + 20.0f, 0.01f);
    w.world.StepSeconds(1.05f);
    EXPECT_NEAR(w.camera->FieldOfView, fieldOfView, 0.01f);
}

TEST(Character, AHitDuringPowerUpDestroysTheHeldBallShrinksTheCharacterAndLetsItGetUp)
{
    PlayerWorld w;
    w.HoldStick({0.0f, 1.0f});
    w.world.Step(5);
    w.ReleaseStick();
    w.world.Step(5);
    platform::Ref<InGame::Ball> ball = w.HeldBall();
    ASSERT_TRUE(ball);
    w.Player().SetPowerUpModeActivate(true);
    EXPECT_TRUE(ball->IsPowerUpBall());
    // The growth takes time, so the sizes are read after a second: the hero at twice its size, the
    // ball at twice the top of its normal range.
    w.world.StepSeconds(1.0f);
    EXPECT_NEAR(w.Player().GetTransform().LocalScale().x, 2.0f, 1e-3f);
    EXPECT_NEAR(ball->GetTransform().LocalScale().x, 2.0f * w.ballData.ScaleRange.y, 1e-3f);

    // From behind, so that the ball in front meets nothing.
    const glm::vec3 at = w.Player().GetTransform().Position();
    // At 0.3 the enemy overlaps the character, so the next step already reports the touch.
    w.SpawnEnemy(at + glm::vec3(0.0f, 0.0f, -0.3f));
    w.world.Step();
    EXPECT_TRUE(w.Player().IsFalling());
    EXPECT_FALSE(w.Player().IsPlayerControlled());
    EXPECT_EQ(w.Player().Owner().Layer(), Character::Character::PLAYER_HIT_LAYER);
    EXPECT_FALSE(w.Player().IsPowerUpMode());
    EXPECT_EQ(w.HeldBall(), nullptr);
    EXPECT_FALSE(ball) << "destroyed in the frame of the hit";

    // A second touch while falling changes nothing.
    w.world.StepSeconds(0.5f);
    // If this touch started the fall afresh, control would come back about 1.5 s after the hit,
    // and the check 1.02 s after it would fail.
    w.SpawnEnemy(w.Player().GetTransform().Position());
    w.world.StepSeconds(0.52f);
    EXPECT_TRUE(w.Player().IsPlayerControlled());
    EXPECT_EQ(w.Player().Owner().Layer(), Character::Character::PLAYER_LAYER);
    EXPECT_NEAR(w.Player().GetTransform().LocalScale().x, 1.0f, 1e-3f);
    // A hit has two stages: control and layer return after about 1 s, while the fall lasts about 1
    // s more. So being controlled and falling can both be true.
    EXPECT_TRUE(w.Player().IsFalling());
    w.world.StepSeconds(1.05f);
    EXPECT_FALSE(w.Player().IsFalling());
    EXPECT_FLOAT_EQ(w.Player().GetComponent<platform::CapsuleCollider>()->Height, 1.6f);
}

TEST(Character, ASecondCharacterLogsAndRemovesItself)
{
    PlayerWorld w;
    platform::SceneObject& copy = platform::Instantiate(w.Player().Owner());
    // Holds the copy by Ref to see it go: it logs as soon as it is made, but is destroyed by the
    // next step, and the instance stays the first character throughout.
    platform::Ref<platform::SceneObject> second = &copy;
    EXPECT_EQ(Character::Character::Instance(), &w.Player());
    EXPECT_TRUE(w.world.Log().Contains("There are multiple characters in scene"));
    w.world.Step();
    EXPECT_FALSE(second);
    EXPECT_EQ(Character::Character::Instance(), &w.Player());
}

TEST(Character, DeathStopsTheFallForGoodAndIgnoresLaterKills)
{
    PlayerWorld w;
    int died = 0;
    platform::Subscription s = Character::Character::OnDied.Add([&] { ++died; });
    w.Player().Die();  // on the main menu nothing fails the level
    EXPECT_FALSE(w.Player().IsDead());
    // Die has no effect until the level has started, so this has to come before the death under
    // test.
    w.Player().LevelStart();
    w.SpawnEnemy(w.Player().GetTransform().Position());
    w.world.Step();
    // The character must be down before it dies, so that the death interrupts a fall whose waits
    // are still running.
    ASSERT_TRUE(w.Player().IsFalling());
    w.Player().Die();
    EXPECT_EQ(died, 1);
    EXPECT_TRUE(w.Player().IsDead());
    EXPECT_FALSE(w.Player().Enabled());

    // A dead character no longer counts kills, so combo and fever stay at 0.
    w.SpawnEnemy({10.0f, 0.0f, 0.0f}).Die();
    EXPECT_EQ(w.Player().ComboCount(), 0);
    EXPECT_EQ(w.Player().FeverCount(), 0);
    w.world.StepSeconds(2.5f);  // past both waits of the fall it was in
    EXPECT_FALSE(w.Player().IsPlayerControlled());
    // Death cut the waits off, so neither stage of getting up happens and the falling state stays
    // set.
    EXPECT_TRUE(w.Player().IsFalling());
    w.HoldStick({0.0f, 1.0f});
    w.world.Step(5);
    EXPECT_EQ(w.HeldBall(), nullptr);
}

TEST(Character, FallingOffTheEndOfTheCourseLosesTheLevelOnceTheFallIsDeep)
{
    PlayerWorld::Options options;
    // The ground reaches half its length ahead, so the edge is at 6 and the position of 7 below is
    // one unit past it.
    options.groundLength = 12.0f;
    PlayerWorld w(options);
    int died = 0;
    platform::Subscription s = Character::Character::OnDied.Add([&] { ++died; });
    w.Player().LevelStart();
    // Walking stops at the edge; a character thrown past it (a hit, a trap) falls.
    w.Player().GetTransform().SetPosition({0.0f, 0.0f, 7.0f});
    w.world.Step(5);
    EXPECT_FALSE(w.Player().IsDead()) << "only just off the edge";
    ASSERT_TRUE(w.world.StepUntil([&] { return w.Player().IsDead(); }, 500));
    EXPECT_LT(w.Player().GetTransform().Position().y, -Character::Character::FALL_OUT_DEPTH + 0.5f);
    EXPECT_EQ(died, 1);
}
