#pragma once

#include "game/traps/trap.h"
#include "platform/scene/ref.h"

namespace platform {
class Animator;
}

namespace Rolvand::Scripts::Trap {

// A platform of balls (each an effector on a body) that tips them out: set off, its animation turns it and,
// PUSH_DELAY later, every ball still below it gets an impulse of (−1, −1, 0) × PushForce.
class BallPlatform final : public Trap {
public:
    static constexpr float PUSH_DELAY = 0.05f;
    static const int Turn;

    // Authored.
    float PushForce = 25.0f;

    BallPlatform() = default;
    BallPlatform(const BallPlatform& other) : Trap(other), PushForce(other.PushForce) {}

    static void Reflect(platform::TypeBuilder<BallPlatform>& t);

    void OnTriggered() override;

private:
    void OnCreate() override;
    platform::Routine Roll();

    platform::Ref<platform::Animator> _animator;
};

}  // namespace Rolvand::Scripts::Trap
