/*
 * Starts the shipped content inside the test process and checks what a new player meets in the
 * first level. The fixture loads the start scene and steps the world until the level is up; the
 * tests then read the managers or move the pointer and step on, since input takes effect only as
 * frames pass.
 */
#include <gtest/gtest.h>

#include "game/economy/stats_manager.h"
#include "game/game_types.h"
#include "game/level/level_manager.h"
#include "game/player/ball.h"
#include "game/player/character.h"
#include "platform/content/content_database.h"
#include "platform/base/time.h"
#include "platform/scene/world.h"
#include "platform/store/store.h"
#include "tests/support/test_world.h"

using namespace Rolvand::Scripts;

namespace {

// The shipped game from its start scene, as a player's first launch: a fresh store, no window.
struct FirstLaunch : ::testing::Test {
    FirstLaunch()
    {
        RegisterGameTypes();
        platform::ContentErrors errors;
        // EXPECT, because gtest's ASSERT macros return from the function and cannot be used in a
        // constructor.
        EXPECT_TRUE(database.Load(errors)) << (errors.empty() ? "" : errors.front().ToString());
        database.Install(world.World());
        platform::SceneManager::LoadScene(0);
        world.Step(3);
    }

    rolvand::testing::TestWorld world;
    platform::ContentDatabase database{ROLVAND_CONTENT_DIR};
};

}  // namespace

TEST_F(FirstLaunch, TheStartSceneLoadsTheFirstLevelWithTheSelectedCharacter)
{
    EXPECT_EQ(platform::SceneManager::ActiveScene().Name(), "level_01");
    EXPECT_EQ(Managers::LevelManager::Instance().CurrentLevel(), 0);
    ASSERT_NE(Character::Character::Instance(), nullptr);
    EXPECT_EQ(Managers::StatsManager::Instance().CurrentBall()->Id(), "balls/snow");
    EXPECT_NE(platform::FindObject("Music"), nullptr) << "the managers came along from the start scene";
}

TEST_F(FirstLaunch, DraggingTheFingerPushesABallAndLiftingItLaunchesTheBall)
{
    Character::Character& hero = *Character::Character::Instance();
    hero.LevelStart();
    const glm::vec3 start = hero.GetTransform().Position();
    world.Pointer().Press({540, 600});
    world.Step();
    world.Pointer().MoveTo({540, 800});  // straight up the screen: forward
    world.StepSeconds(1.5f);
    // More than 3 units in 1.5 seconds, an average above 2 units per second.
    EXPECT_GT(hero.GetTransform().Position().z - start.z, 3.0f);
    ASSERT_NE(hero.HeldBall(), nullptr) << "moving makes a ball";
    // A reference of the test's own, because HeldBall() is null once the ball is launched. It is
    // checked again after stepping, before each further use.
    platform::Ref<InGame::Ball> ball = *hero.HeldBall();
    const float heldScale = ball->GetTransform().LocalScale().x;

    world.Pointer().Release();
    world.Step(2);
    ASSERT_TRUE(ball);
    EXPECT_TRUE(ball->IsLaunched());
    EXPECT_EQ(hero.HeldBall(), nullptr);
    const float launchedZ = ball->GetTransform().Position().z;
    world.StepSeconds(0.5f);
    ASSERT_TRUE(ball);
    EXPECT_GT(ball->GetTransform().Position().z, launchedZ + 1.0f) << "the ball rolls on";
    EXPECT_GE(heldScale, 0.0f);
}
