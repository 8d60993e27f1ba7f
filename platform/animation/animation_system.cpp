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
    // Each animator, its lists and its parts lie apart in memory: while one is advanced, those of the next few
    // are on their way, each a stage further along (the animator itself, its lists, its parts' handles, its
    // parts) for the one after.
    constexpr std::size_t AHEAD = Animator::PREFETCH_STAGES + 1;
    const std::size_t count = _animators.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (i + AHEAD < count)
            for (std::size_t offset = 0; offset < sizeof(Animator); offset += 64)
                __builtin_prefetch(reinterpret_cast<const char*>(_animators[i + AHEAD]) + offset, 0);
        for (std::size_t stage = 0; stage < Animator::PREFETCH_STAGES; ++stage)
            if (const std::size_t next = i + AHEAD - 1 - stage; next < count)
                _animators[next]->Prefetch(static_cast<int>(stage));
        _animators[i]->Advance(dt);
    }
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
