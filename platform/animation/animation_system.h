#pragma once

#include <vector>

#include "platform/animation/simulation.h"
#include "platform/runtime/runtime.h"

namespace platform {

class Animator;

// Moves every enabled animator and simulation (particle system) on at FrameStage::Animation, by the frame's
// game time. Animators run first, in the order they were enabled, then simulations, in the order they were
// enabled; the order is part of what makes a run repeatable (particles draw from the one Random).
//
// Requirements:
// - Components add themselves in OnEnable and remove themselves in OnDisable; nothing they do while advancing
//   may enable, disable or destroy a component (none of them calls game code).
class AnimationSystem final : public FrameService {
public:
    explicit AnimationSystem(Runtime& runtime);
    ~AnimationSystem() override;
    AnimationSystem(const AnimationSystem&) = delete;
    AnimationSystem& operator=(const AnimationSystem&) = delete;

    void RunStage(FrameStage stage) override;
    void Advance(float dt);

    void Add(Animator& animator);
    void Remove(Animator& animator);
    void Add(Simulation& simulation);
    void Remove(Simulation& simulation);

    // The enabled simulations (particle systems) and animators, in the order they run.
    const std::vector<Simulation*>& Simulations() const { return _simulations; }
    const std::vector<Animator*>& Animators() const { return _animators; }

private:
    Runtime& _runtime;
    std::vector<Animator*> _animators;
    std::vector<Simulation*> _simulations;
    bool _advancing = false;
};

}  // namespace platform
