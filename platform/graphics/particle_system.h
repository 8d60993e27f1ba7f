#pragma once

#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "platform/animation/simulation.h"
#include "platform/scene/type_registry.h"
#include "platform/scene/value_types.h"
#include "platform/scene/behaviour.h"

namespace platform {

enum class ParticleShape { Point, Sphere, Cone };
enum class ParticleSpace { Local, World };

// `Count` particles at `Time` seconds into each cycle.
struct ParticleBurst {
    float Time = 0.0f;
    int Count = 10;

    static void Reflect(TypeBuilder<ParticleBurst>& t);
};

// One live particle. The renderer draws Position, Size and Colour as a camera-facing quad.
struct Particle {
    glm::vec3 Position{0.0f};  // world
    float Size = 1.0f;
    Color Colour;

    glm::vec3 SimulationPosition{0.0f};  // in the simulation space
    glm::vec3 Velocity{0.0f};            // in the simulation space, units per second
    float Age = 0.0f;
    float Lifetime = 1.0f;
    float StartSize = 1.0f;
    Color StartColour;
};

// Emits, moves and retires particles: bursts and a steady rate during a cycle of Duration seconds, each
// particle living StartLifetime seconds under gravity, its colour and size changing with age.
//
// Requirements:
// - Simulate(dt) runs once a frame at FrameStage::Animation (through the AnimationSystem): particles age and
//   move first, then the ones whose lifetime is over go, then this frame's new ones are born, each at the
//   moment within the frame that its burst or the rate says, already aged and moved by the rest of the frame.
// - No particle is born while MaxParticles are alive.
// - Every random draw comes from platform::Random, in a fixed order, so the same seed gives the same particles.
// - Deactivating the object clears the particles; activating it plays again when PlayOnAwake is set.
// - Shapes emit around the object's position: a point in every direction, a sphere from inside its volume
//   outward, a cone from a disc of ShapeRadius along the object's forward (+z), spreading up to ConeAngle.
class ParticleSystem final : public Behaviour, public Simulation {
public:
    bool PlayOnAwake = true;
    bool Looping = true;
    float Duration = 5.0f;        // seconds of one emission cycle
    float StartLifetime = 5.0f;   // seconds
    float StartSpeed = 5.0f;
    float StartSize = 1.0f;
    Color StartColor;
    Color ColorOverLifetimeStart;  // times StartColor, blended by age from start to end
    Color ColorOverLifetimeEnd;
    Curve SizeOverLifetime;        // times StartSize, over age 0..1; no keys keeps the start size
    float GravityModifier = 0.0f;  // times 9.81 downward
    ParticleSpace SimulationSpace = ParticleSpace::Local;
    int MaxParticles = 1000;
    float RateOverTime = 10.0f;    // particles per second during a cycle
    std::vector<ParticleBurst> Bursts;
    ParticleShape Shape = ParticleShape::Cone;
    float ShapeRadius = 1.0f;
    float ConeAngle = 25.0f;       // degrees from the axis
    bool ScaleWithObject = false;  // StartSize times the object's world scale (x), for effects on growing things

    static constexpr float GRAVITY = 9.81f;

    static void Reflect(TypeBuilder<ParticleSystem>& t);

    // Starts a cycle from its beginning; a system already playing goes on as it was.
    void Play();
    // Stops emitting; live particles live out their lifetimes.
    void Stop();
    void Clear();
    // Emits `count` particles now, outside bursts and rate.
    void Emit(int count);
    // Emitting: played, not stopped, and not past the end of a cycle that does not loop.
    bool IsPlaying() const { return _state.emitting; }
    // Emitting, or particles still alive.
    bool IsAlive() const { return _state.emitting || !_state.particles.empty(); }
    // Seconds into the current cycle.
    float CycleTime() const { return _state.time; }

    const std::vector<Particle>& Particles() const { return _state.particles; }

    // Every enabled system on an active object, in the order they were enabled; the renderer walks this
    // instead of the scene.
    static const std::vector<ParticleSystem*>& AllEnabled();

    // Moves the system on by `dt` seconds of game time. The AnimationSystem calls it once a frame.
    void Simulate(float dt) override;

private:
    void OnEnable() override;
    void OnDisable() override;

    void EmitDuring(float from, float to, float remaining);
    void Spawn(float age);
    void Update(Particle& p, float dt, glm::vec3 gravity) const;
    void Refresh(Particle& p, const glm::mat4* toWorld) const;
    glm::vec3 Gravity() const;

    // What a copy (Instantiate) does not take over: it starts with no particles, not playing.
    struct Playback {
        std::vector<Particle> particles;
        bool emitting = false;
        float time = 0.0f;
        float rateCarry = 0.0f;  // the fraction of a particle the rate owes from earlier frames

        Playback() = default;
        Playback(const Playback&) {}
        Playback& operator=(const Playback&) = delete;
    };
    Playback _state;
};

}  // namespace platform
