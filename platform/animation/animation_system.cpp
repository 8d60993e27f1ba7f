#include "platform/animation/animation_system.h"

#include <algorithm>
#include <cassert>

#include "platform/animation/animator.h"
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
    for (Simulation* s : _simulations)
        s->Simulate(dt);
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

void AnimationSystem::Add(Simulation& simulation)
{
    assert(!_advancing);
    if (std::find(_simulations.begin(), _simulations.end(), &simulation) == _simulations.end())
        _simulations.push_back(&simulation);
}

void AnimationSystem::Remove(Simulation& simulation)
{
    assert(!_advancing);
    std::erase(_simulations, &simulation);
}

}  // namespace platform
