/*
 * Opens the gate, then lets the logs below the platform go one at a time from a routine. Each log
 * is detached, made dynamic and given a downward velocity, then scheduled for destruction. The
 * times are added up from the trigger, not from the moment each wait happens to end.
 */
#include "game/traps/log_platform.h"

#include <algorithm>

#include "game/enemies/enemy_effector.h"
#include "game/traps/trap_parts.h"
#include "platform/physics/rigidbody.h"
#include "platform/base/time.h"
#include "platform/scene/world.h"
#include "platform/tween/tween.h"

namespace Rolvand::Scripts::Trap {

void LogPlatform::Reflect(platform::TypeBuilder<LogPlatform>& t)
{
    t.Base<Trap>();
    t.Field("PushForce", &LogPlatform::PushForce);
    t.Field("gate", &LogPlatform::gate);
}

void LogPlatform::OnTriggered() { StartRoutine(TriggerRoutine()); }

platform::Routine LogPlatform::TriggerRoutine()
{
    PlayTrapSound();
    const float start = platform::Time::Now();
    const auto logs = ActiveEffectorsBelow(Owner());
    if (gate)
        platform::Tween::RotateLocal(*gate, GATE_OPEN, GATE_SECONDS);
    co_await WaitUntilTime(start + GATE_SECONDS);
    float released = start + GATE_SECONDS;
    for (const auto& log : logs) {
        if (!log)
            continue;
        // Held as a reference across the wait, since the log may be gone by the time the routine
        // resumes.
        platform::Ref<platform::SceneObject> object = &log->Owner();
        // The log keeps its world position but leaves the hierarchy, so a later search below the
        // platform no longer finds it.
        object->GetTransform().SetParent(nullptr, true);
        if (platform::Rigidbody* body = log->RigidBody()) {
            body->SetKinematic(false);
            body->SetVelocity(glm::vec3(0.0f, -PushForce, 0.0f));
        }
        // With the trigger at 0, the first log goes at 0.1, its wait is due at 0.2 and it is
        // destroyed at 5.2; the second follows at 0.2 and 5.3.
        released += RELEASE_INTERVAL;
        co_await WaitUntilTime(released);
        // The delay is counted from now: if the wait due at 0.2 ends at 0.25, it is 4.95 s, so a
        // late frame does not lengthen the log's life.
        if (object)
            platform::Destroy(*object, std::max(0.0f, released + LOG_LIFETIME - platform::Time::Now()));
    }
}

}  // namespace Rolvand::Scripts::Trap
