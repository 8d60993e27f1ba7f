/*
 * Sounds the trap and sets an animator trigger, leaving the movement to the animation; a press
 * without an animator only makes the sound.
 */
#include "game/traps/press_trap.h"

#include "game/traps/trap_parts.h"
#include "platform/animation/animator.h"

namespace Rolvand::Scripts::Trap {

const int PressTrap::Triggered = platform::Animator::StringToHash("Triggered");

void PressTrap::OnCreate() { _animator = GetComponent<platform::Animator>(); }

void PressTrap::OnTriggered()
{
    PlayTrapSound();
    if (_animator)
        _animator->SetTrigger(Triggered);
}

}  // namespace Rolvand::Scripts::Trap
