/*
 * Triggers each trap in a player world and checks its motion, forces and timing against game time.
 * The helpers create traps and their parts inactive, so that a test can attach children and
 * references before activating the owner, which is when a trap gets to see them. Most tests note
 * the time just before the trigger and measure from that moment, so rounding to whole frames does
 * not add up over several waits. Results are read from transforms, bodies and effectors rather
 * than from the traps' internal state.
 */
#include <vector>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "game/enemies/enemy_effector.h"
#include "game/traps/ball_platform.h"
#include "game/traps/brush_platform.h"
#include "game/traps/explosive_ball_children.h"
#include "game/traps/explosive_ball_trap.h"
#include "game/traps/freeze_trap.h"
#include "game/traps/log_platform.h"
#include "game/traps/pendlum_trap.h"
#include "game/traps/plow_trap.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/graphics/particle_system.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/base/time.h"
#include "platform/scene/world.h"
#include "tests/game/level_objects/level_objects_fixture.h"
#include "tests/game/player/player_world.h"

using namespace Rolvand::Scripts;
using platform::SceneObject;
using rolvand::testing::PlayerWorld;

namespace {

// An effector on a body without gravity, under `parent`.
Enemy::EnemyEffector& MakeEffector(platform::Transform& parent, glm::vec3 localPosition, bool kinematic = false,
    glm::vec3 killForce = glm::vec3(0.0f))
{
    // The part stays inactive until its body, collider and force are set, so the effector starts
    // with its collaborators present. A kinematic part follows its parent, while a free one can be
    // pushed.
    SceneObject& o = SceneObject::Create("Part", &parent);
    o.SetActive(false);
    o.GetTransform().SetLocalPosition(localPosition);
    auto& body = o.AddComponent<platform::Rigidbody>();
    body.SetUseGravity(false);
    body.SetKinematic(kinematic);
    o.AddComponent<platform::SphereCollider>().IsTrigger = true;
    auto& e = o.AddComponent<Enemy::EnemyEffector>();
    e.KillForce = killForce;
    o.SetActive(true);
    return e;
}

// Returns the trap still inactive. The caller adds children and fills in references, then
// activates the owner, and the trap does nothing before that.
template <class T>
T& MakeTrap(const char* name, glm::vec3 position, platform::Transform* parent = nullptr)
{
    SceneObject& o = SceneObject::Create(name, parent);
    o.SetActive(false);
    o.GetTransform().SetPosition(position);
    return o.AddComponent<T>();
}

// An angle in degrees brought into (−180, 180].
float Signed(float degrees)
{
    while (degrees > 180.0f)
        degrees -= 360.0f;
    while (degrees <= -180.0f)
        degrees += 360.0f;
    return degrees;
}

// Steps until `seconds` of game time have passed since `from`.
void StepTo(PlayerWorld& w, float from, float seconds)
{
    // Game time advances in whole frames, so this ends on the first frame at or past the moment.
    // The small allowance keeps float rounding from costing one more frame, and the frame limit
    // ends the wait if time does not get there.
    w.world.StepUntil([&] { return platform::Time::Now() - from >= seconds - 1e-4f; }, 10000);
}

}  // namespace

TEST(PlowTrap, TravelsItsDistanceAlongItsParentsXAndBackWithTheBladeTippedAndTheForceFlipped)
{
    PlayerWorld w;
    SceneObject& parent = SceneObject::Create("Track");
    parent.GetTransform().SetPosition({40.0f, 0.0f, 15.0f});
    // Turned by 90 degrees about y, the parent's x axis points along the world's -z, which
    // separates movement in the parent's space from movement in world space.
    parent.GetTransform().SetEulerAngles({0.0f, 90.0f, 0.0f});
    auto& plow = MakeTrap<Trap::PlowTrap>("Plow", {40.0f, 0.0f, 15.0f}, &parent.GetTransform());
    SceneObject& blade = SceneObject::Create("Blade", &plow.GetTransform());
    plow.plow = &blade;
    Enemy::EnemyEffector& e = MakeEffector(blade.GetTransform(), {0.0f, 0.5f, 0.0f}, true, {8.0f, 2.0f, 0.0f});
    plow.Owner().SetActive(true);
    w.world.Step();
    const float t0 = platform::Time::Now();
    plow.OnTriggered();
    // A third of a second into the run the blade must already be fully tipped.
    StepTo(w, t0, 1.0f / 3.0f);
    EXPECT_NEAR(Signed(blade.GetTransform().LocalEulerAngles().x), -20.0f, 0.05f);
    StepTo(w, t0, 1.0f);
    // The far end is reached after one second: 20 along the parent's x, which is z = 15 - 20 = -5
    // in the world.
    EXPECT_NEAR(plow.GetTransform().LocalPosition().x, 20.0f, 1e-3f);
    EXPECT_NEAR(plow.GetTransform().Position().z, 15.0f - 20.0f, 1e-3f) << "the parent's x is the world's −z";
    // The way back takes another second, and the extra 0.05 s covers rounding to frames.
    StepTo(w, t0, 2.05f);
    EXPECT_NEAR(plow.GetTransform().LocalPosition().x, 0.0f, 1e-3f);
    EXPECT_NEAR(Signed(blade.GetTransform().LocalEulerAngles().x), 0.0f, 0.05f);
    // Only the sideways part of the force changes sign. The upward part stays at 2.
    EXPECT_FLOAT_EQ(e.KillForce.x, -8.0f);
    EXPECT_FLOAT_EQ(e.KillForce.y, 2.0f);
}

TEST(PendlumTrap, TwoSwingsThrowWithTheInitialSignOutThenOppositeBackThenOppositeOutThenInitialBack)
{
    PlayerWorld w;
    auto& pendulum = MakeTrap<Trap::PendlumTrap>("Pendulum", {0.0f, 6.0f, 20.0f});
    Enemy::EnemyEffector& e = MakeEffector(pendulum.GetTransform(), {0.0f, -5.0f, 0.0f}, true, {6.0f, 0.0f, 0.0f});
    pendulum.Owner().SetActive(true);
    w.world.Step();
    std::vector<float> signs;
    for (int swing = 0; swing < 2; ++swing) {
        const float t0 = platform::Time::Now();
        pendulum.OnTriggered();
        // The samples at 1 s and 3 s fall in the middle of the way out and the way back, clear of
        // the turning points at 2 s and 4 s where the sign may change.
        StepTo(w, t0, 1.0f);
        signs.push_back(e.KillForce.x);  // on the way out
        StepTo(w, t0, 2.0f);
        EXPECT_NEAR(pendulum.GetTransform().LocalEulerAngles().x, 90.0f, 0.05f);
        StepTo(w, t0, 3.0f);
        signs.push_back(e.KillForce.x);  // on the way back
        StepTo(w, t0, 4.05f);
        EXPECT_NEAR(Signed(pendulum.GetTransform().LocalEulerAngles().x), 0.0f, 0.05f);
    }
    // The second swing goes out with the sign the first came back with, so the sign carries over
    // between triggers: 6 and -6, then -6 and 6.
    EXPECT_EQ(signs, (std::vector<float>{6.0f, -6.0f, -6.0f, 6.0f}));
}

TEST(LogPlatform, ReleasesThreeLogsAtATenthOfASecondEachAndDestroysThemFiveSecondsAfterTheirWait)
{
    PlayerWorld w;
    auto& platformTrap = MakeTrap<Trap::LogPlatform>("Logs", {0.0f, 4.0f, 30.0f});
    SceneObject& gate = SceneObject::Create("Gate", &platformTrap.GetTransform());
    platformTrap.gate = &gate.GetTransform();
    std::vector<platform::Ref<SceneObject>> logs;
    // Kinematic logs stay where they are on the platform until it lets them go.
    for (int i = 0; i < 3; ++i)
        logs.emplace_back(&MakeEffector(platformTrap.GetTransform(), {static_cast<float>(i) * 2.0f, 0.0f, 0.0f}, true).Owner());
    platformTrap.Owner().SetActive(true);
    w.world.Step();
    const float t0 = platform::Time::Now();
    platformTrap.OnTriggered();
    std::vector<float> released(3, -1.0f), destroyed(3, -1.0f);
    // The condition also does the recording. It is evaluated as the world steps and stores the
    // first time each log is seen without a parent and the first time its reference is null.
    w.world.StepUntil([&] {
        for (std::size_t i = 0; i < 3; ++i) {
            // A destroyed log has a null reference, so it is tested before its parent is read.
            if (released[i] < 0.0f && logs[i] && logs[i]->GetTransform().Parent() == nullptr)
                released[i] = platform::Time::Now() - t0;
            if (destroyed[i] < 0.0f && !logs[i])
                destroyed[i] = platform::Time::Now() - t0;
        }
        // The third log is the last to be destroyed, so its end completes the measurements.
        return destroyed[2] >= 0.0f;
    }, 1000);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Within the frame (0.02 s) that reaches each moment.
        EXPECT_NEAR(released[i], 0.1f * static_cast<float>(i + 1), 0.025f);
        // The logs go at 5.2, 5.3 and 5.4 s, which is 5.1 s after their releases at 0.1, 0.2 and
        // 0.3 s.
        EXPECT_NEAR(destroyed[i], 5.2f + 0.1f * static_cast<float>(i), 0.025f);
    }
    const glm::vec3 open = gate.GetTransform().LocalEulerAngles();
    EXPECT_NEAR(Signed(open.x), 0.0f, 1e-3f);
    EXPECT_NEAR(open.y, 90.0f, 1e-3f);
    EXPECT_NEAR(open.z, 45.0f, 1e-3f);
}

TEST(BallPlatform, PushesEveryBallStillBelowItEvenOneThatRolledAway)
{
    PlayerWorld w;
    auto& tray = MakeTrap<Trap::BallPlatform>("Tray", {0.0f, 3.0f, 30.0f});
    Enemy::EnemyEffector& near = MakeEffector(tray.GetTransform(), {0.0f, 0.5f, 0.0f});
    Enemy::EnemyEffector& far = MakeEffector(tray.GetTransform(), {1.0f, 0.5f, 0.0f});
    tray.Owner().SetActive(true);
    w.world.Step();
    // Far from the tray in world space but still below it in the hierarchy, which is what decides
    // whether it is pushed.
    far.GetTransform().SetPosition({12.0f, 3.5f, 44.0f});  // rolled off, still a child
    w.world.Step();
    tray.OnTriggered();
    w.world.StepSeconds(0.08f);
    for (Enemy::EnemyEffector* e : {&near, &far}) {
        // The bodies have no gravity, so the velocity read here comes from the push alone and must
        // be the same for both balls.
        const glm::vec3 v = e->RigidBody()->Velocity();
        EXPECT_NEAR(v.x, -25.0f, 1e-3f);
        EXPECT_NEAR(v.y, -25.0f, 1e-3f);
    }
}

TEST(BrushPlatform, TurnsToItsHeadingFromZeroAndStaysPutWhenAlreadyThere)
{
    PlayerWorld w;
    auto& brush = MakeTrap<Trap::BrushPlatform>("Brush", {0.0f, 0.0f, 30.0f});
    brush.Owner().SetActive(true);
    w.world.Step();
    const float t0 = platform::Time::Now();
    brush.OnTriggered();
    StepTo(w, t0, 0.5f);
    // Halfway through the second the brush faces +x, a quarter turn, on its way to the half turn
    // that faces -z.
    EXPECT_NEAR(glm::dot(brush.GetTransform().Forward(), glm::vec3(1.0f, 0.0f, 0.0f)), 1.0f, 1e-3f) << "linear";
    StepTo(w, t0, 1.02f);
    EXPECT_NEAR(glm::dot(brush.GetTransform().Forward(), glm::vec3(0.0f, 0.0f, -1.0f)), 1.0f, 1e-4f);
    const glm::quat at = brush.GetTransform().Rotation();
    // Triggered again at its heading, the brush must not jump back to zero and repeat the turn.
    // Fifty frames cover a full second, the length of the first turn, and a restart would show in
    // one of them.
    brush.OnTriggered();
    for (int i = 0; i < 50; ++i) {
        w.world.Step();
        // A quaternion and its negative describe the same rotation, so the absolute value of the
        // dot product is compared with 1.
        ASSERT_NEAR(std::abs(glm::dot(brush.GetTransform().Rotation(), at)), 1.0f, 1e-5f) << "frame " << i;
    }
}

TEST(ExplosiveBallTrap, ABallSetsItOffTheBlastAtOnceTheSmallBallsAtPointTwoTheBigBallGoneAtPointTwoFive)
{
    PlayerWorld w;
    auto& trap = MakeTrap<Trap::ExplosiveBallTrap>("Bomb", {20.0f, 1.0f, 0.0f});
    SceneObject& o = trap.Owner();
    o.AddComponent<platform::MeshRenderer>().SetMesh("sphere");
    auto& sphere = o.AddComponent<platform::SphereCollider>();
    sphere.IsTrigger = true;
    sphere.Radius = 1.0f;
    SceneObject& blast = SceneObject::Create("Blast", &o.GetTransform());
    blast.AddComponent<platform::ParticleSystem>();
    SceneObject& small = SceneObject::Create("Small", &o.GetTransform());
    small.GetTransform().SetLocalPosition({0.0f, 0.0f, 0.3f});
    small.AddComponent<platform::Rigidbody>().SetUseGravity(false);
    small.AddComponent<platform::SphereCollider>().Radius = 0.2f;
    small.AddComponent<Trap::ExplosiveBallChildren>();
    trap.explosiveBallChildren.emplace_back(&small);
    trap.ExplosionForce = 10.0f;
    // Activation makes the trap hide the blast and the small ball and hand its own ExplosionForce
    // down, as the next three checks show.
    o.SetActive(true);
    EXPECT_FALSE(blast.ActiveSelf());
    EXPECT_FALSE(small.ActiveSelf());
    EXPECT_FLOAT_EQ(small.GetComponent<Trap::ExplosiveBallChildren>()->ExplosionForce, 10.0f);
    w.world.Step();

    // Placed at the trap's centre, well inside its trigger radius of 1, so the contact comes with
    // the next step.
    rolvand::testing::MakeToucher("Ball", {20.0f, 1.0f, 0.0f});
    w.world.Step();
    // Taken after the step with the contact, so the delays below count from the frame in which the
    // blast appeared.
    const float t0 = platform::Time::Now();
    EXPECT_TRUE(blast.ActiveSelf());
    EXPECT_FALSE(small.ActiveSelf());
    ASSERT_TRUE(w.world.StepUntil([&] { return small.ActiveSelf(); }, 100));
    EXPECT_NEAR(platform::Time::Now() - t0, 0.2f, 0.025f);
    // The big ball's collider is still on when the small ball appears. It goes off about 0.05 s
    // later, together with the renderer.
    EXPECT_TRUE(sphere.Enabled());
    ASSERT_TRUE(w.world.StepUntil([&] { return !sphere.Enabled(); }, 100));
    EXPECT_NEAR(platform::Time::Now() - t0, 0.25f, 0.025f);
    EXPECT_FALSE(o.GetComponent<platform::MeshRenderer>()->Enabled());
    // The small ball sits at +z from the centre, so the ExplosionForce of 10 drives it along z.
    // Gravity is off, so the downward speed of 3 is still exact a few frames after the impulse.
    const glm::vec3 v = small.GetComponent<platform::Rigidbody>()->Velocity();
    EXPECT_NEAR(v.x, 0.0f, 1e-3f);
    EXPECT_NEAR(v.y, -3.0f, 1e-3f) << "an impulse of (0, -3, 10) on a body of mass 1";
    EXPECT_NEAR(v.z, 10.0f, 1e-3f);
}

TEST(FreezeTrap, GrowsTheIceBlockHalvesItsRedAndFreezesOnlyTheEnemiesInPlay)
{
    PlayerWorld w;
    auto& trap = MakeTrap<Trap::FreezeTrap>("Freeze", {0.0f, 0.0f, 30.0f});
    SceneObject& ice = SceneObject::Create("Ice", &trap.GetTransform());
    auto& mesh = ice.AddComponent<platform::MeshRenderer>();
    // Starting from white makes the change easy to read: red falls from 1 to 0.5 while the other
    // channels stay at 1.
    mesh.SetAuthoredColor(platform::Color(1.0f, 1.0f, 1.0f, 1.0f));
    SceneObject& frost = SceneObject::Create("Frost", &trap.GetTransform());
    frost.SetActive(false);
    trap.iceMesh = &mesh;
    trap.particle = &frost;
    trap.Owner().SetActive(true);
    Enemy::Enemy& inPlay = w.SpawnEnemy({5.0f, 0.0f, 10.0f});
    Enemy::Enemy& dead = w.SpawnEnemy({-5.0f, 0.0f, 10.0f});
    dead.Die();
    Enemy::Enemy& pooled = w.SpawnEnemy({9.0f, 0.0f, 10.0f});
    // Inactive at the moment of the trigger, so the trap must pass it over.
    pooled.Owner().SetActive(false);
    w.world.Step();

    const float t0 = platform::Time::Now();
    trap.OnTriggered();
    EXPECT_TRUE(frost.ActiveSelf());
    EXPECT_TRUE(inPlay.IsFrozen());
    EXPECT_TRUE(dead.IsFrozen()) << "a ragdoll freezes too";
    Enemy::Enemy& later = w.SpawnEnemy({0.0f, 0.0f, 12.0f});
    // Brought back only after the trigger. Together with the enemy spawned above, it shows that
    // the trap picks its targets once, when it is triggered, and does not go on freezing
    // newcomers.
    pooled.Owner().SetActive(true);
    StepTo(w, t0, 0.5f);
    EXPECT_FALSE(pooled.IsFrozen());
    EXPECT_FALSE(later.IsFrozen());
    // By half a second the block has grown from its default scale of 1 to 1.5.
    EXPECT_NEAR(ice.GetTransform().LocalScale().x, 1.5f, 1e-4f);
    // Read from the renderer's own material instance, where the trap's colour change shows.
    const platform::Color c = mesh.MaterialInstance().GetColor();
    EXPECT_NEAR(c.r, 0.5f, 1e-4f);
    EXPECT_NEAR(c.g, 1.0f, 1e-4f);
    EXPECT_NEAR(c.b, 1.0f, 1e-4f);
    EXPECT_NEAR(c.a, 1.0f, 1e-4f);
}
