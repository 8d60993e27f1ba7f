/*
 * Loads the shipped content, kills one enemy of each listed kind and checks that its ragdoll comes
 * to rest whole on the ground, then loads the wave arena and counts its spawners. All kinds share
 * one world and one ground box, so each enemy is removed before the next is created.
 */
#include <gtest/gtest.h>

#include "core/core_types.h"
#include "game/enemies/enemy.h"
#include "game/enemies/enemy_spawner.h"
#include "game/game_types.h"
#include "platform/content/content_database.h"
#include "platform/physics/collider.h"
#include "platform/physics/joint.h"
#include "platform/scene/world.h"
#include "tests/support/test_world.h"

using namespace Rolvand::Scripts;

// Every shipped enemy kind's template dies into its jointed ragdoll, which falls to the ground in one piece,
// and the wave arena holds four spawners of three waves under its selector.
TEST(EnemyContent, EveryKindFallsAsAJointedRagdollAndTheWaveArenaLoads)
{
    rolvand::testing::TestWorld world(0.02f);
    Pelmora::Core::RegisterCoreTypes();
    RegisterGameTypes();
    platform::ContentDatabase database(ROLVAND_CONTENT_DIR);
    platform::ContentErrors errors;
    ASSERT_TRUE(database.Load(errors)) << (errors.empty() ? "" : errors.front().ToString());
    database.Install(world.World());
    platform::SceneObject& ground = platform::SceneObject::Create("Ground");
    ground.SetLayer(13);
    // Half of the box's height of 1 puts its top at y = 0, the height at which the enemies are
    // placed.
    ground.GetTransform().SetPosition({0, -0.5f, 0});
    ground.AddComponent<platform::BoxCollider>().Size = {60, 1, 60};

    for (const char* id : {"enemies/chaser", "enemies/chaser_fast", "enemies/chaser_big", "enemies/shooter"}) {
        SCOPED_TRACE(id);
        const auto* data = database.Get<Enemy::EnemyData>(id);
        ASSERT_NE(data, nullptr);
        ASSERT_TRUE(data->EnemyPrefab);
        Enemy::Enemy& enemy = platform::Instantiate(*data->EnemyPrefab, {0, 0, 0}, glm::quat(1, 0, 0, 0));
        EXPECT_EQ(enemy.IsShooter(), std::string(id) == "enemies/shooter");
        world.Step();
        enemy.Die();
        // The push follows Die, since it acts on the ragdoll that death brings in.
        enemy.AddForceToRagdoll({0, 3, 8}, platform::ForceMode::Impulse);
        world.StepSeconds(2.0f);
        const auto joints = enemy.ragdollParent->GetComponentsInChildren<platform::Joint>();
        EXPECT_EQ(joints.size(), 6u);
        // A joint may exist and yet not be formed, so the count alone would not prove that the
        // body still hangs together.
        for (const platform::Joint* j : joints)
            EXPECT_TRUE(j->IsFormed());
        const platform::Transform& pelvis = *enemy.ragdollParent->GetTransform().Find("Pelvis");
        const platform::Transform& head = *enemy.ragdollParent->GetTransform().Find("Head");
        EXPECT_LT(head.Position().y, 0.8f) << "fallen down";
        EXPECT_GT(head.Position().y, -0.1f) << "on the ground, not through it";
        EXPECT_LT(glm::distance(head.Position(), pelvis.Position()), 1.2f) << "in one piece";
        // Removed at once, so this body cannot lie in the way of the next kind's fall.
        platform::DestroyImmediate(enemy.Owner());
    }

    world.World().RequestLoadFile("wave_01");
    // The load is only requested above; the world is stepped before the spawners are looked up.
    world.Step();
    const auto spawners = platform::FindObjectsOfType<Enemy::EnemySpawner>();
    ASSERT_EQ(spawners.size(), 4u);
    EXPECT_FALSE(world.Log().Contains("needs all four spawners"));
}
