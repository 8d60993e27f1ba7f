/*
 * Loads the authored content into a test world and plays it through the same joystick and pointer
 * that a player would use. The game types are registered before the database loads, and the
 * database is installed before the level is requested, because the objects are built from both.
 * One run then goes from spawning through pushing to launching, so each later check rests on the
 * state left by the one before.
 */
#include <gtest/gtest.h>

#include "core/camera/cameraman.h"
#include "core/core_types.h"
#include "game/game_types.h"
#include "game/player/ball.h"
#include "game/player/character.h"
#include "platform/content/content_database.h"
#include "platform/scene/world.h"
#include "platform/ui/on_screen_joystick.h"
#include "tests/support/test_world.h"

using namespace Rolvand::Scripts;

// The authored character, ball and test level play together: the spawned character runs under the joystick,
// pushes a growing ball and launches it on release, with the camera rig following it.
TEST(PlayerContent, TheTestLevelSpawnsACharacterThatPushesAndLaunchesAGrowingBall)
{
    rolvand::testing::TestWorld world(0.02f);
    Pelmora::Core::RegisterCoreTypes();
    RegisterGameTypes();
    platform::ContentDatabase database(ROLVAND_CONTENT_DIR);
    platform::ContentErrors errors;
    ASSERT_TRUE(database.Load(errors)) << (errors.empty() ? "" : errors.front().ToString());
    database.Install(world.World());
    world.World().RequestLoadFile("player_test");
    world.Step();

    Character::Character* character = Character::Character::Instance();
    ASSERT_NE(character, nullptr);
    auto* rig = platform::FindObjectOfType<Pelmora::Core::Cameraman>();
    ASSERT_NE(rig, nullptr);
    EXPECT_EQ(rig->Target.Get(), &character->Owner());
    auto* joystick = platform::FindObjectOfType<platform::OnScreenJoystick>();
    ASSERT_NE(joystick, nullptr);

    const glm::vec3 start = character->GetTransform().Position();
    const glm::vec3 cameraStart = rig->GetTransform().Position();
    joystick->OnPointerDown({540.0f, 400.0f});
    joystick->OnPointerDrag({540.0f, 800.0f}, true);
    // Fifty frames of 0.02 s make one second of running with the stick pushed towards +z.
    world.Step(50);
    // Keeps its own reference, because the character gives the ball up at launch and HeldBall() is
    // null from then on.
    platform::Ref<InGame::Ball> ball = character->HeldBall();
    ASSERT_TRUE(ball);
    EXPECT_GT(character->GetTransform().Position().z - start.z, 5.0f);
    EXPECT_GT(rig->GetTransform().Position().z - cameraStart.z, 5.0f);
    // Starting at the small end of its range, the ball must gain more than half a unit of scale,
    // which shows that it grew while pushed.
    EXPECT_GT(ball->GetTransform().LocalScale().x, ball->ScaleRange().x + 0.5f);

    world.Pointer().Press({540.0f, 800.0f});
    world.Step();
    world.Pointer().Release();
    joystick->OnPointerUp({540.0f, 800.0f}, true);
    world.Step();
    ASSERT_TRUE(ball);
    EXPECT_TRUE(ball->IsLaunched());
    EXPECT_EQ(character->HeldBall(), nullptr);
    // The missing first letter lets one search match both "Error" and "error".
    EXPECT_FALSE(world.Log().Contains("rror")) << world.Log().Lines().back();
}
