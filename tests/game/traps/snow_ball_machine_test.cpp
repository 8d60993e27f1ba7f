/*
 * Builds a snowball machine in code and checks the order, timing and clean-up of its bursts. A
 * trigger starts a burst, and a snowball counts as fired once its parent changes from the hopper
 * to the "Fired" transform. RunBurst watches for that change frame by frame and turns it into a
 * list of shots, which the tests compare with the expected heights, muzzles and frames. The
 * snowballs, their start heights and their "seen" flags share one index, so the three lists have
 * to stay in step.
 */
#include <vector>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "game/game_types.h"
#include "game/traps/bullet_snow_ball.h"
#include "game/traps/snow_ball_machine.h"
#include "platform/graphics/particle_system.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/world.h"
#include "tests/support/test_world.h"

using namespace Rolvand::Scripts;
using platform::SceneObject;
using rolvand::testing::TestWorld;

namespace {

// A machine at the origin facing +z: a hopper of snowballs stacked at the given heights (listed out of
// order on purpose), two barrels at x = −2 and +2 with a muzzle each, and a parent for fired snowballs.
struct MachineWorld {
    explicit MachineWorld(platform::Curve curve = platform::Curve::Constant(1.0f),
        std::vector<float> heights = {2.0f, 3.0f, 1.0f, 4.0f})
    {
        RegisterGameTypes();
        SceneObject& m = SceneObject::Create("Machine");
        // Kept inactive until its hopper, barrels and settings are complete, so the machine starts
        // with all of them present.
        m.SetActive(false);
        fired = &SceneObject::Create("Fired").GetTransform();
        SceneObject& hopper = SceneObject::Create("Hopper", &m.GetTransform());
        for (float h : heights) {
            SceneObject& b = SceneObject::Create("Snowball", &hopper.GetTransform());
            b.GetTransform().SetPosition({0.0f, h, -3.0f});
            // Without gravity the stack keeps its heights until it is fired, and as triggers the
            // snowballs do not push each other apart.
            b.AddComponent<platform::Rigidbody>().SetUseGravity(false);
            b.AddComponent<platform::SphereCollider>().IsTrigger = true;
            b.AddComponent<Trap::BulletSnowBall>();
            balls.emplace_back(&b);
        }
        SceneObject& rotater = SceneObject::Create("Barrels", &m.GetTransform());
        rotater.GetTransform().SetLocalPosition({0.0f, 2.0f, 0.0f});
        auto& machine = m.AddComponent<Trap::SnowBallMachine>();
        for (float x : {-2.0f, 2.0f}) {
            SceneObject& barrel = SceneObject::Create("Barrel", &rotater.GetTransform());
            barrel.GetTransform().SetLocalPosition({x, 0.0f, 0.5f});
            SceneObject& muzzle = SceneObject::Create("Muzzle", &barrel.GetTransform());
            muzzle.GetTransform().SetLocalPosition({0.0f, 0.0f, 1.0f});
            auto& smoke = muzzle.AddComponent<platform::ParticleSystem>();
            // The smoke does not start by itself, so smoke that is playing later must have been
            // started by a shot.
            smoke.PlayOnAwake = false;
            smoke.Looping = false;
            // The order of the loop makes index 0 the muzzle at x = -2 and index 1 the one at x =
            // 2. The smoke and barrel lists follow the same order.
            machine.ballSpawnPoints.emplace_back(&muzzle.GetTransform());
            machine.smokeParticles.emplace_back(&smoke);
            barrels.emplace_back(&barrel.GetTransform());
        }
        machine.firedBallsParent = fired;
        machine.bulletSnowBallParent = &hopper.GetTransform();
        machine.rotaterObject = &rotater.GetTransform();
        // With the curve constant at 1, a fireSpeed of 10 gives shots 0.1 s apart, so four
        // snowballs fit easily into the 5 s allowed.
        machine.ballForce = 5.0f;
        machine.fireSpeed = 10.0f;
        machine.rotateSpeed = 3.0f;
        machine.totalFireTime = 5.0f;
        machine.fireSpeedCurve = curve;
        m.SetActive(true);
        // The local reference hides the member of the same name, hence the explicit "this".
        this->machine = &machine;
        world.Step();
    }

    struct Shot {
        float height;  // where the snowball sat in the hopper
        int muzzle;    // the nearer muzzle at the frame of the shot
        std::int64_t frame;
    };
    // Steps until the burst is over, noting each snowball the frame it leaves the hopper.
    std::vector<Shot> RunBurst(int maxFrames = 400)
    {
        std::vector<Shot> shots;
        // Flags already set survive the resize, so a second burst reports only the snowballs that
        // the first one left behind.
        seen.resize(balls.size(), false);
        // Frame −1 is the trigger's own call, which fires the first shot at once.
        for (int f = -1; f < maxFrames; ++f) {
            if (f >= 0)
                world.Step();
            for (std::size_t i = 0; i < balls.size(); ++i) {
                // The reference is tested before use, since a fired snowball is destroyed after a
                // while and its entry then becomes null.
                if (seen[i] || !balls[i] || balls[i]->GetTransform().Parent() != fired.Get())
                    continue;
                seen[i] = true;
                // Read in the frame of the shot, while the snowball is still close to its muzzle,
                // so the smaller of the two distances identifies it.
                const glm::vec3 p = balls[i]->GetTransform().Position();
                const float d0 = glm::distance(p, machine->ballSpawnPoints[0]->Position());
                const float d1 = glm::distance(p, machine->ballSpawnPoints[1]->Position());
                shots.push_back({startHeights[i], d0 < d1 ? 0 : 1, f});
            }
            // The check waits for the first step, so the pass made right after the trigger cannot
            // end the loop.
            if (!machine->IsFiring() && f >= 0)
                break;
        }
        return shots;
    }

    // Declared first and therefore destroyed last, after the references below that point into it.
    TestWorld world{1.0f / 50.0f};
    std::vector<platform::Ref<SceneObject>> balls;
    std::vector<bool> seen;  // snowballs already counted as shot
    // Matches the constructor's default heights only. A test that passes other heights has to
    // change this list as well.
    std::vector<float> startHeights{2.0f, 3.0f, 1.0f, 4.0f};
    std::vector<platform::Ref<platform::Transform>> barrels;
    platform::Ref<platform::Transform> fired;
    platform::Ref<Trap::SnowBallMachine> machine;
};

}  // namespace

TEST(SnowBallMachine, FiresTheStackFromTheBottomUpAlternatingMuzzlesAndPutsTheBarrelsBack)
{
    MachineWorld m;
    const glm::vec3 rest0 = m.barrels[0]->LocalPosition();
    const glm::vec3 rest1 = m.barrels[1]->LocalPosition();
    m.machine->OnTriggered();
    ASSERT_TRUE(m.machine->IsFiring());
    std::vector<MachineWorld::Shot> shots = m.RunBurst();
    ASSERT_EQ(shots.size(), 4u);
    for (std::size_t i = 0; i < shots.size(); ++i) {
        SCOPED_TRACE(i);
        // The stack was listed as 2, 3, 1, 4, so heights of 1, 2, 3, 4 show that the machine sorts
        // by height and not by child order.
        EXPECT_FLOAT_EQ(shots[i].height, static_cast<float>(i + 1));
        // Even shots leave from muzzle 0 and odd shots from muzzle 1.
        EXPECT_EQ(shots[i].muzzle, static_cast<int>(i % 2));
    }
    EXPECT_NEAR(static_cast<float>(shots[1].frame - shots[0].frame), 5.0f, 1.0f) << "0.1 s apart, 50 frames a second";
    for (const auto& ball : m.balls) {
        ASSERT_TRUE(ball);
        EXPECT_EQ(ball->Layer(), Trap::SnowBallMachine::SNOWBALL_LAYER);
        EXPECT_GT(ball->GetComponent<platform::Rigidbody>()->Velocity().z, 0.0f) << "pushed along the machine";
    }
    EXPECT_FALSE(m.machine->IsFiring());
    EXPECT_EQ(m.machine->BallsLeft(), 0);
    // Compared exactly, so the barrels must be set back to their rest position and not merely end
    // near it.
    EXPECT_EQ(m.barrels[0]->LocalPosition(), rest0);
    EXPECT_EQ(m.barrels[1]->LocalPosition(), rest1);
    EXPECT_TRUE(m.machine->smokeParticles[1]->IsPlaying());
}

TEST(SnowBallMachine, AFiredSnowballIsGoneThreeSecondsAfterItsShot)
{
    MachineWorld m;
    m.machine->OnTriggered();
    platform::Ref<SceneObject> first = m.balls[2];  // the lowest
    ASSERT_EQ(first->GetTransform().Parent(), m.fired.Get());
    // The two waits bracket the lifetime: still there at 2.95 s, gone by 3.05 s.
    m.world.StepSeconds(2.95f);
    EXPECT_TRUE(first);
    m.world.StepSeconds(0.1f);
    EXPECT_FALSE(first);
}

TEST(SnowBallMachine, ACurveValueOfZeroFiresOneSnowballAFrameUntilTheHopperIsEmpty)
{
    // A curve value of zero leaves no wait between shots, so the frame rate alone spaces them.
    MachineWorld m(platform::Curve::Constant(0.0f));
    m.machine->OnTriggered();
    std::vector<MachineWorld::Shot> shots = m.RunBurst();
    ASSERT_EQ(shots.size(), 4u);
    for (std::size_t i = 1; i < shots.size(); ++i)
        EXPECT_EQ(shots[i].frame - shots[i - 1].frame, 1);
}

TEST(SnowBallMachine, ABurstCutShortByItsTimeFiresTheRestOnTheNextTrigger)
{
    MachineWorld m;
    m.machine->totalFireTime = 0.25f;  // room for the shots at 0.11 and 0.21
    m.machine->OnTriggered();
    EXPECT_EQ(m.RunBurst().size(), 2u);
    EXPECT_EQ(m.machine->BallsLeft(), 2);
    m.machine->OnTriggered();
    // Heights 1 and 2 are gone and already marked as seen, so this burst starts with the snowball
    // at height 3.
    std::vector<MachineWorld::Shot> rest = m.RunBurst();
    ASSERT_EQ(rest.size(), 2u);
    EXPECT_FLOAT_EQ(rest[0].height, 3.0f);
}

TEST(SnowBallMachine, AnEmptyHopperFiresNothingAndLeavesTheBarrelsInPlace)
{
    MachineWorld m(platform::Curve::Constant(1.0f), {});
    // Emptied to agree with the empty hopper, since RunBurst reads this list by snowball index.
    m.startHeights.clear();
    const glm::vec3 rest = m.barrels[0]->LocalPosition();
    m.machine->OnTriggered();
    m.world.Step(3);
    EXPECT_FALSE(m.machine->IsFiring());
    EXPECT_EQ(m.barrels[0]->LocalPosition(), rest);
}
