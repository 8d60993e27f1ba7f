/*
 * Checks the two ways an enemy leaves play: killed, it lies as a ragdoll for a set time; stuck to
 * a ball, it rides along until it is disabled. The worlds hold no character, so that no player or
 * held ball interferes. An event log keeps the dead and disabled events in the order they come,
 * which tells the two ways apart.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/enemies/enemy.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/physics/collider.h"
#include "platform/scene/world.h"
#include "tests/game/enemies/enemy_event_log.h"
#include "tests/game/player/player_world.h"

using Rolvand::Scripts::Enemy::Enemy;
using rolvand::testing::PlayerWorld;

using EventLog = rolvand::testing::EnemyEventLog;

TEST(Enemy, ADeadEnemyLiesAsARagdollInItsDeadColourThenLeavesPlay)
{
    PlayerWorld::Options o;
    o.withCharacter = false;
    PlayerWorld w(o);
    w.enemyData.DeadColor = platform::Color(0.2f, 0.2f, 0.2f, 1.0f);
    w.enemyData.DeadBodyDisableTime = 3.0f;
    EventLog log;
    Enemy& enemy = w.SpawnEnemy({0.0f, 0.0f, 0.0f});
    platform::SceneObject& model = platform::SceneObject::Create("Model", &enemy.GetTransform());
    model.AddComponent<platform::MeshRenderer>().SetAuthoredColor(platform::Color(1.0f, 0.0f, 0.0f, 1.0f));
    // The model is found when the enemy is created, as a template's would be.
    enemy.Owner().SetActive(false);
    enemy.enemyModel = &model;
    // Killing a copy instead of the original lets the test see below that the dead colour goes to
    // the copy's own material instance.
    platform::Ref<Enemy> copy = &platform::Instantiate(enemy, {0.0f, 0.0f, 0.0f}, glm::quat(1, 0, 0, 0));
    ASSERT_TRUE(copy);
    copy->Owner().SetActive(true);
    EXPECT_EQ(copy->Owner().Layer(), Enemy::ENEMY_LAYER);
    EXPECT_FALSE(copy->ragdollParent->ActiveSelf());

    copy->Die();
    // The disabled event comes with the death itself, though the object stays active while the
    // body lies there.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"dead", "disabled"}));
    EXPECT_TRUE(copy->IsDead());
    EXPECT_EQ(copy->Owner().Layer(), Enemy::RAGDOLL_LAYER);
    EXPECT_TRUE(copy->ragdollParent->ActiveSelf());
    EXPECT_FALSE(copy->GetComponent<platform::CapsuleCollider>()->Enabled());
    platform::MeshRenderer* renderer = copy->GetComponentInChildren<platform::MeshRenderer>();
    EXPECT_EQ(renderer->MaterialInstance().GetColor(), w.enemyData.DeadColor);
    EXPECT_EQ(enemy.GetComponentInChildren<platform::MeshRenderer>(true)->SharedMaterial().GetColor(),
        platform::Color(1.0f, 0.0f, 0.0f, 1.0f))
        << "the template keeps its colour";

    // The checks at 2.9 s and 3.1 s lie on either side of the 3 s set above.
    w.world.StepSeconds(2.9f);
    EXPECT_TRUE(copy->Owner().ActiveSelf());
    w.world.StepSeconds(0.2f);
    EXPECT_FALSE(copy->Owner().ActiveSelf());
}

TEST(Enemy, AStuckEnemyRidesOnTheBallAtItsOwnSizeAndLeavesPlayOnlyWhenDisabled)
{
    PlayerWorld::Options o;
    o.withCharacter = false;
    PlayerWorld w(o);
    EventLog log;
    platform::SceneObject& ball = platform::SceneObject::Create("Ball");
    Enemy& enemy = w.SpawnEnemy({0.0f, 0.0f, 2.0f});
    enemy.Stick(ball.GetTransform());
    EXPECT_EQ(log.lines, (std::vector<std::string>{"dead"}));
    EXPECT_TRUE(enemy.IsSticked());
    EXPECT_FALSE(enemy.ragdollParent->ActiveSelf());
    EXPECT_EQ(enemy.Owner().Layer(), Enemy::RAGDOLL_LAYER);
    const float z = enemy.GetTransform().LocalPosition().z;
    // Sticking draws the enemy in to between 0.6 and 0.9 of its distance: from 2 to somewhere
    // between 1.2 and 1.8.
    EXPECT_GE(z, 2.0f * 0.6f - 1e-4f);
    EXPECT_LE(z, 2.0f * 0.9f + 1e-4f);

    ball.GetTransform().SetLocalScale(glm::vec3(3.0f));
    w.world.Step();
    // The parent is now three times as big, so the enemy's local scale has to drop to a third to
    // keep its world size.
    EXPECT_NEAR(enemy.GetTransform().LossyScale().x, 1.0f, 1e-4f);

    // Time alone does not remove a stuck enemy.
    w.world.StepSeconds(5.0f);
    EXPECT_TRUE(enemy.Owner().ActiveSelf());
    enemy.Disable(false);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"dead", "disabled"}));
    EXPECT_FALSE(enemy.Owner().ActiveSelf());
}
