/*
 * Follows single enemies through their life: taken from a pool, chasing or shooting, frozen,
 * killed or stuck to a ball, and returned for reuse. A test adjusts the shared data in its
 * EnemyWorld, spawns from it and advances the world in steps of 0.02 s, in which movement and
 * timers run. Die, Stick and Freeze show their events and colours at once, without a step. The
 * character must have started the level before an enemy hunts or fires. Many waits end just short
 * of or just past the time under test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "game/enemies/enemy_effector.h"
#include "game/level_objects/coin.h"
#include "platform/animation/animator.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/navigation/nav_mesh_agent.h"
#include "platform/physics/collider.h"
#include "platform/physics/joint.h"
#include "platform/base/time.h"
#include "platform/scene/world.h"
#include "tests/game/enemies/enemy_event_log.h"
#include "tests/game/enemies/enemy_world.h"

using Rolvand::Scripts::Enemy::Enemy;
using Rolvand::Scripts::Enemy::EnemyEffector;
using rolvand::testing::EnemyWorld;

namespace {

using EventLog = rolvand::testing::EnemyEventLog;

// The ragdoll holds a second object named "Body", but that one has no renderer. The lookup starts
// at the enemy's root, where the model part is a direct child, and reads the colour of the
// material instance.
platform::Color BodyColor(const Enemy& enemy)
{
    return enemy.Owner().GetTransform().Find("Body")->Owner().GetComponent<platform::MeshRenderer>()->MaterialInstance().GetColor();
}

// The projectile template carries the same tag but lies dormant among the templates; the tests
// that expect 0 rely on the search leaving it out.
int ProjectileCount()
{
    return static_cast<int>(platform::FindObjectsWithTag("EnemyProjectile").size());
}

}  // namespace

TEST(Enemy, DeathLeavesAJointedRagdollInTheDeadColourPaysOneCoinAndReturnsToThePool)
{
    EnemyWorld w;
    platform::World& world = w.player.world.World();
    platform::SceneObject& coinTemplate = world.CreateDormant("Coin", world.Templates(), nullptr);
    coinTemplate.AddComponent<Rolvand::Scripts::Market::Coin>();
    w.chaser.DropCoin = true;
    w.chaser.CoinPrefab = &coinTemplate;
    w.chaser.DeadBodyDisableTime = 3.0f;
    std::vector<int> coinValues;
    platform::Subscription coins =
        Rolvand::Scripts::Market::Coin::OnCoinCollected.Add([&](auto& coin) { coinValues.push_back(coin.Value()); });
    EventLog log;
    Enemy& enemy = w.SpawnFromPool(w.chaser, {0, 0, 10});
    w.player.world.Step();
    const platform::Color alive = BodyColor(enemy);

    enemy.Die();
    enemy.Die();  // a second end in the same step changes nothing
    // Both events come inside Die, although the object stays active until DeadBodyDisableTime has
    // run out. "disabled" therefore does not mean that the object is already inactive.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"dead", "disabled"}));
    EXPECT_EQ(coinValues, std::vector<int>{1});
    EXPECT_EQ(w.player.world.Log().Count("haptic"), 0);
    EXPECT_EQ(enemy.Owner().Layer(), Enemy::RAGDOLL_LAYER);
    EXPECT_EQ(enemy.ragdollParent->GetTransform().Find("Pelvis")->Owner().Layer(), Enemy::RAGDOLL_LAYER);
    EXPECT_FALSE(enemy.GetComponent<platform::CapsuleCollider>()->Enabled());
    EXPECT_FALSE(enemy.GetComponent<platform::NavMeshAgent>()->Enabled());
    EXPECT_EQ(BodyColor(enemy), w.chaser.DeadColor);

    // The ragdoll falls and takes a push; its two bodies stay joined and the model's Body follows its own.
    enemy.AddForceToRagdoll({0, 2, 6}, platform::ForceMode::Impulse);
    // First of three waits around the 3 s of DeadBodyDisableTime: the next two bring the total to
    // 2.9 s, when the body still lies there, and 3.1 s, when it is back in the pool.
    w.player.world.StepSeconds(1.0f);
    const platform::Transform& pelvis = *enemy.ragdollParent->GetTransform().Find("Pelvis");
    const platform::Transform& torso = *enemy.ragdollParent->GetTransform().Find("Body");
    EXPECT_TRUE(torso.Owner().GetComponent<platform::Joint>()->IsFormed());
    EXPECT_GT(pelvis.Position().z, 10.5f) << "pushed forward";
    // The template puts the pelvis at height 0.7 and the torso at 1.0, so 0.3 is their distance at
    // rest; the joint may give by up to 0.1.
    EXPECT_NEAR(glm::distance(pelvis.Position(), torso.Position()), 0.3f, 0.1f);
    EXPECT_NEAR(glm::distance(enemy.Owner().GetTransform().Find("Body")->Position(), torso.Position()), 0.0f, 1e-4f);

    w.player.world.StepSeconds(1.9f);
    EXPECT_TRUE(enemy.Owner().ActiveSelf());
    w.player.world.StepSeconds(0.2f);
    EXPECT_FALSE(enemy.Owner().ActiveSelf());
    auto& pool = w.PoolOf(w.chaser);
    EXPECT_EQ(pool.IdleCount(), 1);

    // Spawned again: alive, in its own colour, its ragdoll put away at rest.
    Enemy& again = w.SpawnFromPool(w.chaser, {2, 0, 10});
    // The pool has made one copy and holds it idle, so this spawn reuses the same object and must
    // undo what the death changed.
    EXPECT_EQ(&again, &enemy);
    EXPECT_FALSE(again.IsDead());
    EXPECT_EQ(again.Owner().Layer(), Enemy::ENEMY_LAYER);
    EXPECT_FALSE(again.ragdollParent->ActiveSelf());
    EXPECT_EQ(BodyColor(again), alive);
    // Measured against the enemy's new place: the pelvis is back at its template offset, 0.7 above
    // the root, and not where it fell.
    EXPECT_NEAR(glm::distance(pelvis.Position(), again.GetTransform().TransformPoint({0, 0.7f, 0})), 0.0f, 1e-4f);
}

TEST(Enemy, AStuckEnemyKeepsItsSizeOnTheGrowingBallAndIsBackInItsPoolInTheFrameTheBallGoes)
{
    EnemyWorld w;
    EventLog log;
    Enemy& enemy = w.SpawnFromPool(w.chaser, {0, 0, 3});
    platform::SceneObject& ball = platform::SceneObject::Create("Ball");
    ball.GetTransform().SetPosition({0, 0.5f, 2});
    enemy.Stick(ball.GetTransform());
    // Die raises both events, Stick "dead" alone; "disabled" waits for the call to Disable below.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"dead"}));
    EXPECT_FALSE(enemy.ragdollParent->ActiveSelf());
    EXPECT_EQ(BodyColor(enemy), platform::Color(1, 0, 0, 1)) << "no dead colour on a stuck enemy";
    // Under a ball of scale 2.5 a child needs a local scale of 1 / 2.5 = 0.4 to keep a world scale
    // of 1. The step lets the enemy react to the growth before its scale is read.
    ball.GetTransform().SetLocalScale(glm::vec3(2.5f));
    w.player.world.Step();
    EXPECT_NEAR(enemy.GetTransform().LossyScale().x, 1.0f, 1e-4f);

    w.player.world.StepSeconds(4.0f);
    EXPECT_EQ(log.lines.size(), 1u) << "no disable routine of its own";
    enemy.Disable(false);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"dead", "disabled"}));
    // No step comes between Disable and these checks: the enemy is inactive and back under the
    // pool's parent when the call returns, so it is no longer attached to the ball when that goes.
    EXPECT_FALSE(enemy.Owner().ActiveSelf());
    EXPECT_EQ(enemy.GetTransform().Parent(), w.PoolOf(w.chaser).PoolParent());
    EXPECT_NEAR(enemy.GetTransform().LossyScale().x, 1.0f, 1e-4f);
}

TEST(Enemy, AChaserFollowsWhatItSawUntilTheCharacterDiesOrTheLevelEnds)
{
    struct Case {
        const char* name;
        // A lambda without captures converts to this plain function pointer, so the table can hold
        // the way the hunt ends.
        void (*end)(EnemyWorld&);
    };
    const Case cases[] = {
        {"the character dies", [](EnemyWorld& w) { w.player.Player().Die(); }},
        {"the level completes", [](EnemyWorld& w) { w.player.Player().LevelComplete(); }},
    };
    const int hasTarget = platform::Animator::StringToHash("HasTarget");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyWorld w;
        Enemy& enemy = w.SpawnFromPool(w.chaser, {0, 0, 12});
        auto* agent = enemy.GetComponent<platform::NavMeshAgent>();
        auto* animator = enemy.GetComponent<platform::Animator>();
        w.player.world.StepSeconds(0.5f);
        EXPECT_FALSE(animator->GetBool(hasTarget)) << "nothing before the level starts";
        EXPECT_NEAR(enemy.GetTransform().Position().z, 12.0f, 0.01f);

        w.player.Player().LevelStart();
        w.player.world.StepSeconds(0.5f);
        EXPECT_TRUE(animator->GetBool(hasTarget));
        EXPECT_LT(enemy.GetTransform().Position().z, 11.5f);
        // Taken by value, to compare with the destination after the character has moved.
        const glm::vec3 seenAt = agent->Destination();

        // A wall hides the character, which walks away: the chaser keeps to the last place it saw.
        w.Wall({0, 1, 6}, {30, 2, 0.4f});
        // The wall at z = 6 reaches from x = -15 to 15, so the character stays hidden at x = 8. A
        // chaser that still knew its place would aim about 8 to the side, far beyond the 0.5
        // allowed below.
        w.player.Player().GetTransform().SetPosition({8, 0, 0});
        w.player.world.StepSeconds(0.3f);
        EXPECT_TRUE(animator->GetBool(hasTarget));
        EXPECT_TRUE(agent->Enabled());
        EXPECT_NEAR(glm::distance(agent->Destination(), seenAt), 0.0f, 0.5f);

        c.end(w);
        // One frame is all the enemy gets to drop its target, although the wall still hides the
        // character from it.
        w.player.world.Step();
        EXPECT_FALSE(agent->Enabled());
        EXPECT_FALSE(animator->GetBool(hasTarget));
    }
}

TEST(Enemy, APassiveEnemyNeitherMovesNorShootsInPlainViewUntilAllowed)
{
    EnemyWorld w;
    w.player.Player().LevelStart();
    // The last argument is passed on to SetAttackToTarget. The level is started first, because
    // before that enemies stay idle anyway and the test would prove nothing.
    Enemy& chaser = w.SpawnFromPool(w.chaser, {0, 0, 10}, false);
    Enemy& shooter = w.SpawnFromPool(w.shooter, {3, 0, 10}, false);
    w.player.world.StepSeconds(1.0f);
    EXPECT_NEAR(chaser.GetTransform().Position().z, 10.0f, 0.01f);
    EXPECT_EQ(ProjectileCount(), 0);
    chaser.SetAttackToTarget(true);
    shooter.SetAttackToTarget(true);
    w.player.world.StepSeconds(0.5f);
    EXPECT_LT(chaser.GetTransform().Position().z, 9.7f);
    // Half a second is shorter than the reload time, so there is exactly one projectile.
    EXPECT_EQ(ProjectileCount(), 1);
}

TEST(Enemy, AShooterThrowsEveryReloadTimeAfterItsWindUpEvenWhenSightIsLostMeanwhile)
{
    EnemyWorld w;
    w.player.Player().LevelStart();
    Enemy& shooter = w.SpawnFromPool(w.shooter, {0, 0, 8});
    std::vector<float> throws;  // when a projectile left the hand
    // Remembers the projectile seen at the fire point, so that its first frame without that parent
    // counts as the throw. It is cleared then, or the same projectile would be counted again on
    // later frames of its flight.
    platform::Ref<platform::SceneObject> held;
    // 250 frames of 0.02 s are 5 s, time for two more cycles if the loss of sight did not prevent
    // them.
    for (int frame = 0; frame < 250; ++frame) {
        w.player.world.Step();
        for (platform::SceneObject* p : platform::FindObjectsWithTag("EnemyProjectile")) {
            if (p->GetTransform().Parent() == shooter.enemyFirePoint.Get())
                held = p;
            else if (held == p) {
                throws.push_back(platform::Time::Now());
                held = nullptr;
                const glm::vec3 v = p->GetComponent<platform::Rigidbody>()->Velocity();
                EXPECT_NEAR(glm::length(v), w.shooter.ProjectileSpeed, 1e-3f);
                EXPECT_LT(v.z, 0.0f) << "toward the character";
            }
        }
        // The second frame falls within the wind-up. The wall at z = 4 cuts the line from the
        // shooter at z = 8 to the character, yet the throw already begun is carried out.
        if (frame == 1) {
            EXPECT_TRUE(held) << "the first is made in the hand at once";
            w.Wall({0, 1, 4}, {4, 2, 0.4f});  // sight lost during the wind-up
        }
    }
    ASSERT_EQ(throws.size(), 1u) << "behind the wall it starts no new cycle";
    // Due after two frames plus the wind-up, with 0.03 s of play because waits end on frame
    // boundaries.
    EXPECT_NEAR(throws[0], 0.02f * 2 + Enemy::FIRE_WIND_UP, 0.03f);
}

TEST(Enemy, AShooterInViewThrowsEveryTwoSecondsAndEachProjectileLivesThreeAndAHalf)
{
    EnemyWorld v;
    v.player.Player().LevelStart();
    v.SpawnFromPool(v.shooter, {0, 0, 8});
    std::vector<float> made;
    int seen = 0;
    // 260 frames are 5.2 s, so projectiles appear near 0, 2 and 4 s.
    for (int frame = 0; frame < 260; ++frame) {
        v.player.world.Step();
        const int now = ProjectileCount();
        // A rise in the count marks a new projectile. The first expires at about 3.5 s and the
        // third comes at about 4 s, so no expiry hides a new one in the same frame.
        if (now > seen)
            made.push_back(platform::Time::Now());
        seen = now;
    }
    ASSERT_GE(made.size(), 3u);
    // Waits end on frame boundaries and the next cycle begins at the next frame's step: up to two frames late.
    for (int i = 1; i < 3; ++i) {
        EXPECT_GE(made[i] - made[i - 1], v.shooter.ShootReloadTime - 1e-3f);
        EXPECT_LE(made[i] - made[i - 1], v.shooter.ShootReloadTime + 0.045f);
    }
    // At 5.2 s the first projectile has expired, while those made near 2 and 4 s may still fly.
    EXPECT_LE(seen, 2) << "each projectile lives 3.5 s";
}

TEST(Enemy, AFreezeStopsItsDecisionsAndOneCutShortByDeathLeavesNothingBehindAtTheNextSpawn)
{
    EnemyWorld w;
    // Longer than the 1.0 + 1.2 s up to the second spawn, so the freeze has not run out by then
    // and would still hold the shooter if it were carried over.
    w.shooter.FreezeTime = 5.0f;
    w.shooter.DeadBodyDisableTime = 1.0f;
    w.player.Player().LevelStart();
    Enemy& shooter = w.SpawnFromPool(w.shooter, {0, 0, 8});
    shooter.Freeze();
    EXPECT_TRUE(shooter.IsFrozen());
    EXPECT_EQ(BodyColor(shooter), w.shooter.FreezeColor);
    w.player.world.StepSeconds(1.0f);
    EXPECT_EQ(ProjectileCount(), 0) << "frozen, it starts no fire cycle";

    shooter.Die();
    w.player.world.StepSeconds(1.2f);
    ASSERT_FALSE(shooter.Owner().ActiveSelf());
    Enemy& again = w.SpawnFromPool(w.shooter, {0, 0, 8});
    EXPECT_FALSE(again.IsFrozen());
    w.player.world.Step(2);
    EXPECT_EQ(ProjectileCount(), 1) << "it fires at once";
    EXPECT_NE(BodyColor(again), w.shooter.FreezeColor);
}

TEST(Enemy, AFreezeOverADeadOrStuckEnemyEndsInTheColourOfHowItEnded)
{
    struct Case {
        const char* name;
        bool stuck;
        bool endedBeforeFreeze;
    };
    const Case cases[] = {
        {"dead, then frozen", false, true},
        {"frozen, then killed", false, false},
        {"stuck to the ball, then frozen", true, true},
        {"frozen, then stuck to the ball", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyWorld w;
        w.chaser.FreezeTime = 1.0f;
        w.chaser.DeadBodyDisableTime = 10.0f;  // the body lies there past the freeze
        Enemy& enemy = w.SpawnFromPool(w.chaser, {0, 0, 10});
        const platform::Color alive = BodyColor(enemy);
        platform::SceneObject& gfx = platform::SceneObject::Create("GFX");
        // Runs once per case, before or after Freeze, so both endings are tried in both orders.
        auto end = [&] {
            if (c.stuck)
                enemy.Stick(gfx.GetTransform());
            else
                enemy.Die();
        };
        if (c.endedBeforeFreeze)
            end();
        enemy.Freeze();
        EXPECT_EQ(BodyColor(enemy), w.chaser.FreezeColor);
        if (!c.endedBeforeFreeze)
            end();
        w.player.world.StepSeconds(1.2f);
        EXPECT_FALSE(enemy.IsFrozen());
        // The colour that comes back depends on how the enemy ended, not on the order. A stuck one
        // returns to its own colour, since sticking gives no dead colour; a killed one gets
        // DeadColor even if it was still alive when frozen.
        EXPECT_EQ(BodyColor(enemy), c.stuck ? alive : w.chaser.DeadColor);
    }
}

TEST(Enemy, AnEffectorKillsOnTouchOrOnlyWhenFastEnough)
{
    struct Case {
        const char* name;
        bool killAnyway;
        float speed;
        bool kills;
    };
    const Case cases[] = {
        {"kill anyway, at rest", true, 0.0f, true},
        {"by speed, too slow", false, 0.9f, false},
        {"by speed, fast enough", false, 1.5f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyWorld w;
        Enemy& enemy = w.SpawnFromPool(w.chaser, {0, 0, 10});
        platform::SceneObject& part = platform::SceneObject::Create("TrapPart");
        // With a radius of 0.3 the sphere reaches x = -0.2, while the enemy's capsule begins at x
        // = -0.3. They overlap by 0.1 from the start, so even a part at rest touches the enemy.
        part.GetTransform().SetPosition({-0.5f, 0.8f, 10});
        auto& body = part.AddComponent<platform::Rigidbody>();
        // Gravity would add to the speed by which the effector decides.
        body.SetUseGravity(false);
        body.SetConstraints(platform::FreezeRotation);
        part.AddComponent<platform::SphereCollider>().Radius = 0.3f;
        auto& effector = part.AddComponent<EnemyEffector>();
        effector.KillAnyway = c.killAnyway;
        // Points across the direction of travel: the part moves along x, so the ragdoll's speed
        // along z shows this force and not a shove from the part.
        effector.KillForce = {0, 0, 4};
        body.SetVelocity({c.speed, 0, 0});
        w.player.world.Step(3);
        EXPECT_EQ(enemy.IsDead(), c.kills);
        if (c.kills) {
            w.player.world.Step(10);
            EXPECT_GT(enemy.RagdollMainRigidbody()->Velocity().z, 0.5f) << "thrown by KillForce";
        }
    }
}
