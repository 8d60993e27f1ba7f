/*
 * Moves particle emitters on by a time step and works out what is drawn for each particle.
 * Simulate ages the living, then walks the step through the emission cycle: EmitDuring turns each
 * stretch into births, and Spawn places a particle and ages it to the end of the step. Motion is
 * kept in the simulation space; Refresh runs last and derives world position, size and colour from
 * it. Emit takes the same Spawn and Refresh path without touching the cycle. Enabled systems sit
 * in a static list of bare pointers, entered in OnEnable and left in OnDisable.
 */
#include "platform/graphics/particle_system.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "platform/animation/animation_system.h"
#include "platform/base/random.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/scene_object.h"

namespace platform {
namespace {

// A shorter cycle would let one long frame spin through thousands of cycles.
constexpr float MIN_DURATION = 0.01f;

glm::vec3 RandomDirection()
{
    // An even z with an even angle spreads directions evenly over the sphere; the max keeps
    // rounding from giving sqrt a negative number.
    const float z = Random::Range(-1.0f, 1.0f);
    const float phi = Random::Value() * glm::two_pi<float>();
    const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return {r * std::cos(phi), r * std::sin(phi), z};
}

Color Multiply(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

Color Mix(const Color& a, const Color& b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace

void ParticleBurst::Reflect(TypeBuilder<ParticleBurst>& t)
{
    t.Field("Time", &ParticleBurst::Time);
    t.Field("Count", &ParticleBurst::Count);
}

void ParticleSystem::Reflect(TypeBuilder<ParticleSystem>& t)
{
    t.Field("PlayOnAwake", &ParticleSystem::PlayOnAwake);
    t.Field("Looping", &ParticleSystem::Looping);
    t.Field("Duration", &ParticleSystem::Duration);
    t.Field("StartLifetime", &ParticleSystem::StartLifetime);
    t.Field("StartSpeed", &ParticleSystem::StartSpeed);
    t.Field("StartSize", &ParticleSystem::StartSize);
    t.Field("StartColor", &ParticleSystem::StartColor);
    t.Field("ColorOverLifetimeStart", &ParticleSystem::ColorOverLifetimeStart);
    t.Field("ColorOverLifetimeEnd", &ParticleSystem::ColorOverLifetimeEnd);
    t.Field("SizeOverLifetime", &ParticleSystem::SizeOverLifetime);
    t.Field("GravityModifier", &ParticleSystem::GravityModifier);
    t.Field("SimulationSpace", &ParticleSystem::SimulationSpace);
    t.Field("MaxParticles", &ParticleSystem::MaxParticles);
    t.Field("RateOverTime", &ParticleSystem::RateOverTime);
    t.Field("Bursts", &ParticleSystem::Bursts);
    t.Field("Shape", &ParticleSystem::Shape);
    t.Field("ShapeRadius", &ParticleSystem::ShapeRadius);
    t.Field("ConeAngle", &ParticleSystem::ConeAngle);
    t.Field("ScaleWithObject", &ParticleSystem::ScaleWithObject);
    t.Method("Play", &ParticleSystem::Play);
    t.Method("Stop", &ParticleSystem::Stop);
    t.Method("Clear", &ParticleSystem::Clear);
    t.Method("Emit", &ParticleSystem::Emit);
}

namespace {

std::vector<ParticleSystem*>& EnabledSystems()
{
    static std::vector<ParticleSystem*> systems;
    return systems;
}

}  // namespace

const std::vector<ParticleSystem*>& ParticleSystem::AllEnabled() { return EnabledSystems(); }

void ParticleSystem::OnEnable()
{
    EnabledSystems().push_back(this);
    Runtime::Current().Service<AnimationSystem>().Add(*this);
    if (PlayOnAwake)
        Play();
}

void ParticleSystem::OnDisable()
{
    std::erase(EnabledSystems(), this);
    Stop();
    Clear();
    // The lookup may give null here, and then there is nothing to leave.
    if (auto* system = Runtime::Current().FindService<AnimationSystem>())
        system->Remove(*this);
}

void ParticleSystem::Play()
{
    if (_state.emitting)
        return;
    _state.emitting = true;
    _state.time = 0.0f;
    _state.rateCarry = 0.0f;
}

void ParticleSystem::Stop() { _state.emitting = false; }

void ParticleSystem::Clear() { _state.particles.clear(); }

// Works while stopped too. Spawn leaves Position, Size and Colour unset, so Refresh has to follow
// before the particles are drawn.
void ParticleSystem::Emit(int count)
{
    const bool local = SimulationSpace == ParticleSpace::Local;
    const glm::mat4 toWorld = GetTransform().LocalToWorldMatrix();
    for (int i = 0; i < count; ++i)
        Spawn(0.0f);
    for (Particle& p : _state.particles)
        Refresh(p, local ? &toWorld : nullptr);
}

// Local particles get world down turned into the object's axes, so they still fall downward when
// the object is tilted. A negative GravityModifier makes them rise.
glm::vec3 ParticleSystem::Gravity() const
{
    const glm::vec3 g(0.0f, -GRAVITY * GravityModifier, 0.0f);
    return SimulationSpace == ParticleSpace::Local ? GetTransform().InverseTransformDirection(g) : g;
}

void ParticleSystem::Simulate(float dt)
{
    dt = std::max(dt, 0.0f);
    const glm::vec3 gravity = Gravity();
    auto& particles = _state.particles;
    // Only the particles from earlier steps are moved here; new ones are aged in Spawn, and would
    // be aged twice if born before this loop.
    for (Particle& p : particles)
        Update(p, dt, gravity);
    // Goes before emission, so that the expired free their places under MaxParticles within the
    // same step.
    std::erase_if(particles, [](const Particle& p) { return p.Age >= p.Lifetime; });

    float remaining = dt;
    // One pass per stretch of a cycle. With Duration 5, time 4.9 and dt 0.25, the first pass emits
    // over 4.9 to 5 with 0.15 left over, and a looping system then emits over 0 to 0.15.
    while (_state.emitting && remaining > 0.0f) {
        const float cycle = std::max(Duration, MIN_DURATION);
        const float left = cycle - _state.time;
        if (remaining < left) {
            EmitDuring(_state.time, _state.time + remaining, 0.0f);
            _state.time += remaining;
            break;
        }
        // Nothing is left when Duration was shortened below the current time during play; the
        // cycle then ends at once and uses up none of the step.
        if (left > 0.0f)
            EmitDuring(_state.time, cycle, remaining - left);
        remaining -= std::max(left, 0.0f);
        if (Looping) {
            _state.time = 0.0f;
        } else {
            _state.time = cycle;
            _state.emitting = false;
        }
    }

    const bool local = SimulationSpace == ParticleSpace::Local;
    const glm::mat4 toWorld = GetTransform().LocalToWorldMatrix();
    for (Particle& p : particles)
        Refresh(p, local ? &toWorld : nullptr);
}

// The half-open range fires a burst on a boundary once, not in both stretches. A burst at or past
// the cycle's length does not fire.
void ParticleSystem::EmitDuring(float from, float to, float remaining)
{
    // Each particle is born at its own moment in [from, to) and has lived until `to`, plus what is left of
    // the frame after this stretch of the cycle.
    for (const ParticleBurst& burst : Bursts)
        if (burst.Time >= from && burst.Time < to)
            for (int i = 0; i < burst.Count; ++i)
                Spawn(to - burst.Time + remaining);
    if (RateOverTime <= 0.0f)
        return;
    // With a rate of 10, a carry of 0.4 and a stretch of 0.25 s, 2.9 particles are owed: two are
    // born, 0.06 s and 0.16 s in, and 0.9 is carried on. The carry keeps births 0.1 s apart
    // whatever the frame length.
    const float owed = _state.rateCarry + RateOverTime * (to - from);
    const int births = static_cast<int>(std::floor(owed));
    for (int k = 1; k <= births; ++k) {
        const float born = from + (static_cast<float>(k) - _state.rateCarry) / RateOverTime;
        Spawn(std::max(0.0f, to - born) + remaining);
    }
    _state.rateCarry = owed - static_cast<float>(births);
}

void ParticleSystem::Spawn(float age)
{
    auto& particles = _state.particles;
    // Returns before any random draw, so a refused birth does not advance the random sequence.
    if (static_cast<int>(particles.size()) >= MaxParticles)
        return;
    glm::vec3 position(0.0f);
    glm::vec3 direction(0.0f, 0.0f, 1.0f);
    switch (Shape) {
    case ParticleShape::Point:
        direction = RandomDirection();
        break;
    case ParticleShape::Sphere:
        direction = RandomDirection();
        // Volume grows with the cube of the radius, so the cube root fills the sphere evenly: a
        // draw of 0.125 lands at half the radius.
        position = direction * (ShapeRadius * std::cbrt(Random::Value()));
        break;
    case ParticleShape::Cone: {
        const float phi = Random::Value() * glm::two_pi<float>();
        // The square root does the same for the disc's area: a draw of 0.25 lands at half the
        // radius.
        const float r = std::sqrt(Random::Value());
        position = glm::vec3(std::cos(phi), std::sin(phi), 0.0f) * (r * ShapeRadius);
        // From a disc, the rim spreads widest; from a point, the spread is drawn on its own.
        const float spread = ShapeRadius > 0.0f ? r : std::sqrt(Random::Value());
        const float tilt = glm::radians(ConeAngle) * spread;
        direction = {std::sin(tilt) * std::cos(phi), std::sin(tilt) * std::sin(phi), std::cos(tilt)};
        break;
    }
    }
    Particle p;
    p.Lifetime = StartLifetime;
    p.StartSize = ScaleWithObject ? StartSize * GetTransform().LossyScale().x : StartSize;
    p.StartColour = StartColor;
    if (SimulationSpace == ParticleSpace::World) {
        // World particles take the object's transform once, at birth, and do not follow it
        // afterwards.
        const Transform& t = GetTransform();
        p.SimulationPosition = t.TransformPoint(position);
        p.Velocity = t.TransformDirection(direction) * StartSpeed;
    } else {
        p.SimulationPosition = position;
        p.Velocity = direction * StartSpeed;
    }
    // Catches up in a single step. A particle whose age already reaches its lifetime is not kept,
    // so a StartLifetime of 0 yields none.
    Update(p, age, Gravity());
    if (p.Age < p.Lifetime)
        particles.push_back(p);
}

// Velocity changes before position, so the result depends on step length: from rest, one step of 1
// s under 9.81 falls 9.81 units, two of 0.5 s about 7.36.
void ParticleSystem::Update(Particle& p, float dt, glm::vec3 gravity) const
{
    p.Velocity += gravity * dt;
    p.SimulationPosition += p.Velocity * dt;
    p.Age += dt;
}

// Works from the start values and the age, not from its last result, so it can be run again on the
// same particle without drift.
void ParticleSystem::Refresh(Particle& p, const glm::mat4* toWorld) const
{
    // A lifetime of zero counts as fully aged, which avoids the division.
    const float t = p.Lifetime > 0.0f ? std::clamp(p.Age / p.Lifetime, 0.0f, 1.0f) : 1.0f;
    p.Colour = Multiply(p.StartColour, Mix(ColorOverLifetimeStart, ColorOverLifetimeEnd, t));
    p.Size = p.StartSize * (SizeOverLifetime.keys.empty() ? 1.0f : SizeOverLifetime.Evaluate(t));
    p.Position = toWorld ? glm::vec3(*toWorld * glm::vec4(p.SimulationPosition, 1.0f)) : p.SimulationPosition;
}

}  // namespace platform
