/*
 * Runs the trap as one routine: OnTriggered starts Roll, which turns the platform, plays the
 * sound, waits, then pushes the balls.
 */
#include "game/traps/ball_platform.h"

#include "game/enemies/enemy_effector.h"
#include "game/traps/trap_parts.h"
#include "platform/animation/animator.h"

namespace Rolvand::Scripts::Trap {

const int BallPlatform::Turn = platform::Animator::StringToHash("Turn");

void BallPlatform::Reflect(platform::TypeBuilder<BallPlatform>& t)
{
    t.Base<Trap>();
    t.Field("PushForce", &BallPlatform::PushForce);
}

void BallPlatform::OnCreate() { _animator = GetComponent<platform::Animator>(); }

void BallPlatform::OnTriggered() { StartRoutine(Roll()); }

platform::Routine BallPlatform::Roll()
{
    if (_animator)
        _animator->SetBool(Turn, true);
    PlayTrapSound();
    co_await platform::Wait(PUSH_DELAY);
    // The balls are gathered after the wait, so one gone by then gets no push. The direction is
    // not normalised: PushForce 25 gives (-25, -25, 0), about 35.4 in length.
    for (const auto& ball : ActiveEffectorsBelow(Owner()))
        if (ball)
            ball->AddForce(glm::vec3(-1.0f, -1.0f, 0.0f) * PushForce, platform::ForceMode::Impulse);
}

}  // namespace Rolvand::Scripts::Trap
