/*
 * Steps a TestWorld a known number of frames, then reads a system's live particles, their ages and
 * its play state. Each test makes its world before its systems. Most tests use a frame of 1/16 s,
 * so a count follows from rate times frames: 16 a second over 4 frames is 4. Long lifetimes keep
 * deaths out of the tests that count births, and point emitters with no start speed keep random
 * directions out of the ones that check positions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/graphics/particle_system.h"
#include "platform/scene/world.h"
#include "tests/support/test_world.h"

using platform::ParticleShape;
using platform::ParticleSpace;
using platform::ParticleSystem;
using platform::SceneObject;

namespace {

// Sixteen frames a second keeps every clock on exact binary fractions.
constexpr float FRAME = 0.0625f;

// A system that emits only what a test asks for.
ParticleSystem& Quiet(const char* name = "Particles")
{
    // Only the rate and the speed are zeroed. The other settings keep their defaults, and the
    // tests that never call Play rely on the system starting by itself.
    auto& p = SceneObject::Create(name).AddComponent<ParticleSystem>();
    p.RateOverTime = 0.0f;
    p.StartSpeed = 0.0f;
    return p;
}

// Cast to int so that it compares with plain literals without mixing signed and unsigned.
int Alive(const ParticleSystem& p) { return static_cast<int>(p.Particles().size()); }

}  // namespace

TEST(ParticleSystem, BurstLivesForItsLifetime)
{
    rolvand::testing::TestWorld world(1.0f / 60.0f);
    ParticleSystem& p = Quiet();
    p.StartLifetime = 1.0f;
    p.Looping = false;
    p.Duration = 2.0f;
    p.Bursts = {{0.0f, 30}};
    world.StepSeconds(0.5f);
    EXPECT_EQ(Alive(p), 30);
    // The total is now 1.1 s, past the lifetime of 1 s but still inside the cycle of 2 s, so the
    // particles go because of their age and not because the cycle ended.
    world.StepSeconds(0.6f);
    EXPECT_EQ(Alive(p), 0);
}

TEST(ParticleSystem, RateOverTimeEmitsEvenlyAndBurstsRepeatEveryCycle)
{
    rolvand::testing::TestWorld world(FRAME);
    ParticleSystem& rate = Quiet("Rate");
    rate.StartLifetime = 100.0f;
    rate.RateOverTime = 32.0f;  // two a frame
    ParticleSystem& bursts = Quiet("Bursts");
    bursts.StartLifetime = 100.0f;
    bursts.Duration = 1.0f;
    bursts.Bursts = {{0.0f, 5}, {0.5f, 2}};

    // Three frames are 0.1875 s: 3 x 2 from the rate, and only the burst at 0 s.
    world.Step(3);
    EXPECT_EQ(Alive(rate), 6);
    EXPECT_EQ(Alive(bursts), 5);
    // Sixteen frames make exactly one cycle, 5 + 2 = 7. The burst that opens the next cycle falls
    // on this same instant and must not be counted yet.
    world.Step(13);  // 1 s
    EXPECT_EQ(Alive(rate), 32);
    EXPECT_EQ(Alive(bursts), 7);
    // Forty frames: 40 x 2 = 80 from the rate, and 7 + 7 + 5 = 19 from the bursts.
    world.Step(24);  // 2.5 s: the third cycle's first burst has gone off, its second not yet
    EXPECT_EQ(Alive(rate), 80);
    EXPECT_EQ(Alive(bursts), 19);
    // Born at their own moments within the frame: evenly spaced ages, not all the frame's age.
    std::vector<float> ages;
    for (const auto& particle : rate.Particles())
        ages.push_back(particle.Age);
    // Fatal on a mismatch, because the lines below index up to 79.
    ASSERT_EQ(ages.size(), 80u);
    // The list runs from oldest to newest, so the difference is positive. Each pair was born in
    // one frame, and 1/32 s is half a frame; if both took the frame's age the difference would be
    // 0.
    EXPECT_FLOAT_EQ(ages[0] - ages[1], 1.0f / 32.0f);
    EXPECT_FLOAT_EQ(ages[78] - ages[79], 1.0f / 32.0f);
}

TEST(ParticleSystem, MaxParticlesCapsBurstsAndRate)
{
    rolvand::testing::TestWorld world(FRAME);
    ParticleSystem& p = Quiet();
    p.StartLifetime = 100.0f;
    p.MaxParticles = 25;
    p.Bursts = {{0.0f, 100}};
    p.RateOverTime = 50.0f;
    // In 20 frames, 1.25 s, the burst alone offers 100 and the rate about 62 more. Nothing dies
    // within 100 s, so the count can stay at 25 only through the cap.
    world.Step(20);
    EXPECT_EQ(Alive(p), 25);
}

TEST(ParticleSystem, CycleThatDoesNotLoopStopsEmittingAndItsParticlesLiveOut)
{
    rolvand::testing::TestWorld world(FRAME);
    ParticleSystem& p = Quiet();
    p.Looping = false;
    p.Duration = 0.5f;
    p.RateOverTime = 16.0f;
    p.StartLifetime = 1.0f;
    // Eight frames reach the end of the cycle exactly: 16 x 0.5 = 8 births. IsPlaying goes false
    // there, while IsAlive stays true as long as particles remain.
    world.Step(8);  // 0.5 s
    EXPECT_FALSE(p.IsPlaying());
    EXPECT_TRUE(p.IsAlive());
    EXPECT_EQ(Alive(p), 8);
    world.Step(8);
    EXPECT_EQ(Alive(p), 8);  // none born after the end, none gone before their second is up
    // At 1.5 s even the last particle, born no later than 0.5 s, has had its full second.
    world.Step(8);
    EXPECT_EQ(Alive(p), 0);
    EXPECT_FALSE(p.IsAlive());
}

TEST(ParticleSystem, PlayStopAndDeactivation)
{
    rolvand::testing::TestWorld world(FRAME);
    ParticleSystem& p = Quiet();
    p.PlayOnAwake = false;
    p.SetEnabled(false);  // the flag is read when it becomes enabled
    p.SetEnabled(true);
    p.StartLifetime = 100.0f;
    p.RateOverTime = 16.0f;
    world.Step(4);
    EXPECT_EQ(Alive(p), 0);
    p.Play();
    world.Step(4);
    EXPECT_EQ(Alive(p), 4);
    // Stop ends emission but keeps the particles already born, unlike the deactivation below,
    // which clears them at once without a step.
    p.Stop();
    world.Step(4);
    EXPECT_EQ(Alive(p), 4);
    EXPECT_FALSE(p.IsPlaying());

    p.PlayOnAwake = true;
    p.Owner().SetActive(false);
    EXPECT_EQ(Alive(p), 0);
    // Coming back on with PlayOnAwake set restarts the system without a call to Play. The 4
    // counted afterwards are all new, since the old ones were cleared.
    p.Owner().SetActive(true);
    EXPECT_TRUE(p.IsPlaying());
    world.Step(4);
    EXPECT_EQ(Alive(p), 4);
}

TEST(ParticleSystem, ColourAndSizeFollowAgeAndGravityPullsDown)
{
    rolvand::testing::TestWorld world(FRAME);
    ParticleSystem& p = Quiet();
    p.Looping = false;
    p.Bursts = {{0.0f, 1}};
    p.StartLifetime = 2.0f;
    p.StartSize = 2.0f;
    p.StartColor = {1.0f, 0.5f, 1.0f, 1.0f};
    p.ColorOverLifetimeStart = {1.0f, 1.0f, 1.0f, 1.0f};
    p.ColorOverLifetimeEnd = {0.0f, 1.0f, 1.0f, 0.0f};
    p.SizeOverLifetime = platform::Curve::Linear(0.0f, 1.0f, 1.0f, 0.0f);
    p.GravityModifier = 1.0f;
    // A point emitter with no start speed leaves gravity as the only thing that moves the
    // particle.
    p.Shape = ParticleShape::Point;
    world.Step(16);  // 1 s: half its life
    ASSERT_EQ(Alive(p), 1);
    const platform::Particle& q = p.Particles()[0];
    // At half life the lifetime colour is {0.5, 1, 1, 0.5} and it multiplies the start colour: red
    // 1 x 0.5, green 0.5 x 1, alpha 1 x 0.5. Size does the same with the curve, 2 x 0.5 = 1.
    EXPECT_NEAR(q.Colour.r, 0.5f, 1e-5f);
    EXPECT_NEAR(q.Colour.g, 0.5f, 1e-5f);
    EXPECT_NEAR(q.Colour.a, 0.5f, 1e-5f);
    EXPECT_NEAR(q.Size, 1.0f, 1e-5f);
    EXPECT_NEAR(q.Velocity.y, -ParticleSystem::GRAVITY, 1e-4f);
    EXPECT_LT(q.Position.y, -4.5f);  // about g/2 after a second, stepped frame by frame
}

TEST(ParticleSystem, WorldSpaceParticlesStayBehindWhenTheEmitterMovesLocalOnesGoWithIt)
{
    rolvand::testing::TestWorld world(FRAME);
    ParticleSystem& local = Quiet("Local");
    ParticleSystem& inWorld = Quiet("World");
    inWorld.SimulationSpace = ParticleSpace::World;
    for (ParticleSystem* p : {&local, &inWorld}) {
        p->Bursts = {{0.0f, 1}};
        p->Looping = false;
        p->Shape = ParticleShape::Point;
        p->StartLifetime = 10.0f;
    }
    // Both particles must be born at the origin before the emitters move, or the world-space one
    // would start at 10 as well.
    world.Step();
    for (ParticleSystem* p : {&local, &inWorld})
        p->GetTransform().SetPosition({10.0f, 0.0f, 0.0f});
    world.Step();
    // Position reads as a world position in either space, so the local particle shows its
    // emitter's move.
    EXPECT_NEAR(local.Particles()[0].Position.x, 10.0f, 1e-5f);
    EXPECT_NEAR(inWorld.Particles()[0].Position.x, 0.0f, 1e-5f);
}

TEST(ParticleSystem, ShapesEmitFromTheirVolumeInTheirDirections)
{
    // The limits a shape must keep to. The cone with radius 0 starts every particle at the emitter
    // but must still spread their directions.
    struct Case {
        ParticleShape shape;
        float radius;
        float maxDistance;    // from the emitter, at birth
        float maxAngle;       // degrees between the direction and forward (+z)
    };
    const Case cases[] = {
        {ParticleShape::Point, 2.0f, 0.0f, 180.0f},
        {ParticleShape::Sphere, 2.0f, 2.0f, 180.0f},
        {ParticleShape::Cone, 2.0f, 2.0f, 30.0f},
        {ParticleShape::Cone, 0.0f, 0.0f, 30.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "shape " << static_cast<int>(c.shape) << ", radius " << c.radius);
        rolvand::testing::TestWorld world(FRAME);
        ParticleSystem& p = Quiet();
        p.Shape = c.shape;
        p.ShapeRadius = c.radius;
        p.ConeAngle = 30.0f;
        // Directions are read from the velocity, and normalizing a zero vector would give NaN.
        p.StartSpeed = 1.0f;
        p.StartLifetime = 10.0f;
        p.SimulationSpace = ParticleSpace::World;
        p.Emit(300);  // born now: nothing has moved them yet
        // Each starts at the extreme that any sample can replace; 1 is the largest z a unit vector
        // has.
        float farthest = 0.0f, widest = 0.0f, lowestZ = 1.0f;
        for (const auto& q : p.Particles()) {
            farthest = std::max(farthest, glm::length(q.Position));
            const glm::vec3 d = glm::normalize(q.Velocity);
            // Rounding can put d.z just above 1, where acos gives NaN. std::max would then keep
            // the old value and hide the sample, hence the clamp.
            widest = std::max(widest, glm::degrees(std::acos(std::clamp(d.z, -1.0f, 1.0f))));
            lowestZ = std::min(lowestZ, d.z);
        }
        EXPECT_LE(farthest, c.maxDistance + 1e-4f);
        EXPECT_LE(widest, c.maxAngle + 1e-2f);
        if (c.maxDistance > 0.0f) {
            EXPECT_GT(farthest, c.maxDistance * 0.8f);  // the volume is used, not only its centre
        }
        // An angle of at most 180 holds for any direction, so the full-range shapes are checked by
        // z instead: below -0.8 means more than about 143 degrees from forward. The 30 degree
        // cones must reach past 24.
        if (c.maxAngle >= 180.0f)
            EXPECT_LT(lowestZ, -0.8f);  // every direction, backward too
        else
            EXPECT_GT(widest, c.maxAngle * 0.8f);
    }
}

TEST(ParticleSystem, SameSeedGivesTheSameParticles)
{
    // Each run gets a world of its own with the given seed, and the positions are copied out
    // before that world goes.
    auto run = [](std::uint64_t seed) {
        rolvand::testing::TestWorld world(FRAME, seed);
        ParticleSystem& p = Quiet();
        p.Shape = ParticleShape::Sphere;
        p.StartSpeed = 3.0f;
        p.RateOverTime = 30.0f;
        p.GravityModifier = 0.5f;
        world.Step(20);
        std::vector<glm::vec3> positions;
        for (const auto& q : p.Particles())
            positions.push_back(q.Position);
        return positions;
    };
    EXPECT_EQ(run(7), run(7));
    // Without this the equality above would also hold if the seed were ignored.
    EXPECT_NE(run(7), run(8));
}

TEST(ParticleSystem, TheEnabledListHoldsTheSystemsOnActiveObjectsInTheOrderTheyCameOn)
{
    rolvand::testing::TestWorld world(FRAME);
    ParticleSystem& a = Quiet("A");
    ParticleSystem& b = Quiet("B");
    ParticleSystem& c = Quiet("C");
    using List = std::vector<ParticleSystem*>;
    EXPECT_EQ(ParticleSystem::AllEnabled(), (List{&a, &b, &c}));
    a.SetEnabled(false);
    b.Owner().SetActive(false);
    EXPECT_EQ(ParticleSystem::AllEnabled(), (List{&c}));
    b.Owner().SetActive(true);
    a.SetEnabled(true);
    // Coming back on appends to the end and does not restore the old place: b returned first, then
    // a, both behind c.
    EXPECT_EQ(ParticleSystem::AllEnabled(), (List{&c, &b, &a}));
    platform::DestroyImmediate(b.Owner());
    EXPECT_EQ(ParticleSystem::AllEnabled(), (List{&c, &a}));
}
