/*
 * Checks how the stick becomes speed and turning, how slowing down and speeding up change both
 * figures together, and how a spawner puts the selected character into the world. The stick acts
 * when the world steps, while changes to the speed show at once. The spawner does its work as it
 * becomes active, so its pose, the selected template and the camera rig have to be ready before
 * that.
 */
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "core/camera/cameraman.h"
#include "game/player/character.h"
#include "game/player/dynamic_joystick_movement.h"
#include "game/player/player_spawner.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/world.h"
#include "tests/game/player/player_world.h"

using namespace Rolvand::Scripts;
using rolvand::testing::PlayerWorld;

namespace {
float Yaw(const platform::Transform& t) { return t.EulerAngles().y; }
}  // namespace

TEST(DynamicJoystickMovement, FullStickRightRunsAtTheSpeedAndClosesFortyPercentOfTheTurnEachStep)
{
    PlayerWorld w;
    w.HoldStick({1.0f, 0.0f});
    w.world.Step();
    const glm::vec3 v = w.Player().GetComponent<platform::Rigidbody>()->Velocity();
    // What the step set, less the ground's friction during the step.
    EXPECT_NEAR(v.x, 8.0f, 0.1f);
    EXPECT_NEAR(v.z, 0.0f, 1e-3f);
    // A turning speed of 20 over a 0.02 s step closes 0.4 of the angle left: 0.4 * 90 = 36, then
    // 36 + 0.4 * 54 = 57.6.
    EXPECT_NEAR(Yaw(w.Player().GetTransform()), 36.0f, 0.05f);
    w.world.Step();
    EXPECT_NEAR(Yaw(w.Player().GetTransform()), 57.6f, 0.05f);

    // Let go, it turns back to face world forward.
    w.ReleaseStick();
    w.world.Step(60);
    EXPECT_NEAR(Yaw(w.Player().GetTransform()), 0.0f, 0.05f);
}

TEST(DynamicJoystickMovement, SlowDownMultipliesIncreaseSpeedQuadruplesTheBaseAndResetRestoresIt)
{
    PlayerWorld w;
    auto& m = w.Movement();
    m.SlowDown(0.8f);
    m.SlowDown(0.8f);
    EXPECT_NEAR(m.Speed(), 5.12f, 1e-4f);
    EXPECT_NEAR(m.LerpSpeed(), 12.8f, 1e-4f);
    // One reset goes straight back to the base, however many slow-downs came before.
    m.ResetSpeed();
    EXPECT_FLOAT_EQ(m.Speed(), 8.0f);
    EXPECT_FLOAT_EQ(m.LerpSpeed(), 20.0f);
    m.IncreaseSpeed();
    m.IncreaseSpeed();
    // Two increases multiply by 4 * 4 = 16: 8 becomes 128 and 20 becomes 320.
    EXPECT_FLOAT_EQ(m.Speed(), 128.0f);
    EXPECT_FLOAT_EQ(m.LerpSpeed(), 320.0f);
}

TEST(DynamicJoystickMovement, AKnockedDownCharacterIsNotDriven)
{
    PlayerWorld w;
    w.SpawnEnemy(w.Player().GetTransform().Position());
    w.world.Step();
    ASSERT_FALSE(w.Player().IsPlayerControlled());
    w.HoldStick({1.0f, 0.0f});
    // Five steps are 0.1 s, well within the time a hit takes control away; a driven character
    // would be running at 8.
    w.world.Step(5);
    EXPECT_LT(w.Player().GetComponent<platform::Rigidbody>()->Velocity().x, 1.0f);
    EXPECT_EQ(w.HeldBall(), nullptr);
}

TEST(PlayerSpawner, PlacesTheSelectedCharacterAtItsPoseAndPointsTheCameraRigAtIt)
{
    PlayerWorld::Options o;
    o.withCharacter = false;
    PlayerWorld w(o);
    platform::World& world = w.world.World();
    platform::SceneObject& hero = world.CreateDormant("Hero", world.Templates(), nullptr);
    hero.AddComponent<Character::Character>();
    world.CreateDormant("BallTarget", world.Templates(), &hero.GetTransform());
    w.characterData.PlayerPrefab = &hero;

    auto& rig = w.camera->Owner().AddComponent<Pelmora::Core::Cameraman>();
    platform::SceneObject& spawner = platform::SceneObject::Create("PlayerSpawner");
    // Kept inactive while it is set up; a spawner added to an active object could place the
    // character before the pose is set.
    spawner.SetActive(false);
    spawner.GetTransform().SetPosition({3.0f, 0.0f, 7.0f});
    spawner.GetTransform().SetEulerAngles({0.0f, 90.0f, 0.0f});
    spawner.AddComponent<Character::PlayerSpawner>();
    spawner.SetActive(true);

    // No step has run since the activation, so the character must already exist here.
    Character::Character* spawned = Character::Character::Instance();
    ASSERT_NE(spawned, nullptr);
    EXPECT_EQ(spawned->Owner().Name(), "Hero");
    EXPECT_NEAR(glm::length(spawned->GetTransform().Position() - glm::vec3(3.0f, 0.0f, 7.0f)), 0.0f, 1e-4f);
    EXPECT_NEAR(spawned->GetTransform().EulerAngles().y, 90.0f, 1e-3f);
    EXPECT_EQ(rig.Target.Get(), &spawned->Owner());
}
