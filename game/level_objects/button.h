#pragma once

#include <string>
#include <vector>

#include "platform/scene/type_registry.h"
#include "platform/scene/value_types.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace platform {
class Animator;
class MeshRenderer;
class ParticleSystem;
}  // namespace platform

namespace Rolvand::Scripts::InGame {

// A pressure button on the ground (not a UI button). An object tagged Tag that steps on it presses it: the
// press animation plays, ActionsToTrigger run in order (in the levels they set traps off), its effects play
// and its mesh greys out.
//
// Requirements:
// - A press needs the animator at rest in "Idle"; a button without an animator (or without a controller)
//   has nothing to wait for and may be pressed at once.
// - With TriggerOnce the button is pressed once for the whole level; nothing is undone after a press.
class Button final : public platform::Behaviour {
public:
    static constexpr const char* IDLE_STATE = "Idle";
    static inline const platform::Color PRESSED_COLOR{0.5f, 0.5f, 0.5f, 1.0f};
    static constexpr float GREY_OUT_SECONDS = 0.5f;

    // Authored.
    std::string Tag;
    platform::CallbackList ActionsToTrigger;
    float ReleaseWaitTime = 2.0f;  // seconds the press routine holds
    bool TriggerOnce = true;
    platform::Ref<platform::MeshRenderer> buttonMesh;

    static const int PressTrigger;

    Button() = default;
    // A copy takes the authored fields; it is not pressed.
    Button(const Button& other);

    static void Reflect(platform::TypeBuilder<Button>& t);

    bool IsTriggered() const { return _isTriggered; }

private:
    void OnCreate() override;
    void OnTriggerEnter(platform::Collider& other) override;

    bool IsAtRest() const;
    platform::Routine ButtonPressRoutine();

    platform::Ref<platform::Animator> _animator;
    std::vector<platform::Ref<platform::ParticleSystem>> _particles;
    bool _isTriggered = false;
};

}  // namespace Rolvand::Scripts::InGame
