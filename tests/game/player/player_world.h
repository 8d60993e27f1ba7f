#pragma once

#include <memory>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "game/economy/ball_data.h"
#include "game/enemies/enemy.h"
#include "game/player/character_data.h"
#include "game/player/ball.h"
#include "game/player/character.h"
#include "game/player/dynamic_joystick_movement.h"
#include "platform/graphics/camera.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/on_screen_joystick.h"
#include "tests/support/test_world.h"

namespace rolvand::testing {

// A level in code for the player's tests: walkable ground (layer 13) of a chosen length along z, a main
// camera, an on-screen joystick, a StatsManager whose only ball is `ballData` (its template built here) and
// whose only character is `characterData`, and
// the character with its body, capsule, animator, movement, input, mover and "BallTarget".
// Frames are one physics step (0.02 s) long.
struct PlayerWorld {
    struct Options {
        float groundLength = 200.0f;  // the ground runs from z = -groundLength / 2 to +groundLength / 2
        float ballCooldown = 0.5f;
        float getUpTime = 1.0f;
        bool withCharacter = true;
    };

    PlayerWorld();
    explicit PlayerWorld(Options options);
    ~PlayerWorld();

    // The default ball: launched at 20 over 40 units whatever its mass, growing from mass 1 to 10.
    static void DefaultTuning(Rolvand::Scripts::Market::BallData& data);

    // The joystick held at `direction` (each axis −1 … 1), or let go.
    void HoldStick(glm::vec2 direction);
    void ReleaseStick();
    // A finger pressed in one frame and lifted in the next.
    void Tap();

    // A living enemy standing at `position`: a trigger capsule tagged "Enemy" and a ragdoll child with a body.
    Rolvand::Scripts::Enemy::Enemy& SpawnEnemy(glm::vec3 position, const Rolvand::Scripts::Enemy::EnemyData* data = nullptr);

    Rolvand::Scripts::Character::Character& Player() const { return *character; }
    Pelmora::Rolvand::DynamicJoystickMovement& Movement() const;
    Rolvand::Scripts::InGame::Ball* HeldBall() const { return character->HeldBall(); }

    TestWorld world{0.02f};
    Rolvand::Scripts::Market::BallData ballData;
    Rolvand::Scripts::Character::CharacterData characterData;  // selected; no template unless a test gives one
    Rolvand::Scripts::Enemy::EnemyData enemyData;
    platform::Ref<platform::SceneObject> ballTemplate;
    platform::Ref<platform::OnScreenJoystick> joystick;
    platform::Ref<platform::Camera> camera;
    platform::Ref<Rolvand::Scripts::Character::Character> character;
};

}  // namespace rolvand::testing
