#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "game/enemies/enemy.h"
#include "game/enemies/enemy_pool.h"
#include "game/enemies/enemy_shooter_data.h"
#include "game/enemies/enemy_spawner.h"
#include "tests/game/player/player_world.h"

namespace rolvand::testing {

// The player's level in code (ground, camera, character at the origin facing +z) with a navigation mesh, a
// chaser kind and a shooter kind whose templates are primitive humanoids: a trigger capsule tagged "Enemy"
// with agent and "enemy" animator on the root, a model part "Body" and a hand, and a two-body ragdoll
// (pelvis and "Body", joined). Frames are one physics step (0.02 s) long.
struct EnemyWorld {
    EnemyWorld();
    ~EnemyWorld();

    // A pool of `data`'s template and one enemy out of it at `position`, spawned for the character.
    Rolvand::Scripts::Enemy::Enemy& SpawnFromPool(Rolvand::Scripts::Enemy::EnemyData& data, glm::vec3 position,
        bool attack = true);
    Rolvand::Scripts::Enemy::EnemyPool& PoolOf(Rolvand::Scripts::Enemy::EnemyData& data);
    // A spawner (inactive until the caller is done with it) at `position` with one wave per entry of `counts`,
    // each of that many chasers.
    Rolvand::Scripts::Enemy::EnemySpawner& MakeSpawner(const std::string& name, glm::vec3 position,
        const std::vector<int>& counts, int zone = 0);
    // A wall on the default layer between two points' middle, across the line between them.
    void Wall(glm::vec3 center, glm::vec3 size);

    PlayerWorld player;
    Rolvand::Scripts::Enemy::EnemyData chaser;
    Rolvand::Scripts::Enemy::EnemyShooterData shooter;
    platform::Ref<platform::SceneObject> projectileTemplate;

private:
    platform::SceneObject& MakeTemplate(Rolvand::Scripts::Enemy::EnemyData& data, const char* name);
    std::vector<platform::Ref<Rolvand::Scripts::Enemy::EnemyPool>> _pools;
};

}  // namespace rolvand::testing
