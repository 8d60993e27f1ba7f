#include "platform/animation/animation_system.h"

#include <algorithm>
#include <cassert>

#include "platform/animation/animator.h"
#include "platform/graphics/particle_system.h"
#include "platform/base/time.h"

namespace platform {

AnimationSystem::AnimationSystem(Runtime& runtime) : _runtime(runtime)
{
    _runtime.Attach(FrameStage::Animation, *this);
}

AnimationSystem::~AnimationSystem() { _runtime.Detach(*this); }

void AnimationSystem::RunStage(FrameStage stage)
{
    if (stage == FrameStage::Animation)
        Advance(Time::DeltaTime());
}

void AnimationSystem::Advance(float dt)
{
    _advancing = true;
    for (Animator* a : _animators)
        a->Advance(dt);
    for (ParticleSystem* p : _particleSystems)
        p->Simulate(dt);
    _advancing = false;
}

void AnimationSystem::Add(Animator& animator)
{
    assert(!_advancing);
    if (std::find(_animators.begin(), _animators.end(), &animator) == _animators.end())
        _animators.push_back(&animator);
}

void AnimationSystem::Remove(Animator& animator)
{
    assert(!_advancing);
    std::erase(_animators, &animator);
}

void AnimationSystem::Add(ParticleSystem& particles)
{
    assert(!_advancing);
    if (std::find(_particleSystems.begin(), _particleSystems.end(), &particles) == _particleSystems.end())
        _particleSystems.push_back(&particles);
}

void AnimationSystem::Remove(ParticleSystem& particles)
{
    assert(!_advancing);
    std::erase(_particleSystems, &particles);
}

}  // namespace platform
