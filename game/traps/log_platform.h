#pragma once

#include "game/traps/trap.h"
#include "platform/scene/ref.h"

namespace platform {
class Transform;
}

namespace Rolvand::Scripts::Trap {

// A platform of logs behind a gate: set off, the gate snaps open and the logs (each an effector on a body)
// leave one every RELEASE_INTERVAL, thrown down at PushForce, each destroyed LOG_LIFETIME after the wait that
// follows its release, all on the trigger's own clock. The logs go once; a second trigger only turns the
// gate.
class LogPlatform final : public Trap {
public:
    static constexpr float RELEASE_INTERVAL = 0.1f;
    static constexpr float GATE_SECONDS = 0.1f;
    static constexpr float LOG_LIFETIME = 5.0f;
    static inline const glm::vec3 GATE_OPEN{0.0f, 90.0f, 45.0f};

    // Authored.
    float PushForce = 20.0f;
    platform::Ref<platform::Transform> gate;

    LogPlatform() = default;
    LogPlatform(const LogPlatform& other) : Trap(other), PushForce(other.PushForce), gate(other.gate) {}

    static void Reflect(platform::TypeBuilder<LogPlatform>& t);

    void OnTriggered() override;

private:
    platform::Routine TriggerRoutine();
};

}  // namespace Rolvand::Scripts::Trap
