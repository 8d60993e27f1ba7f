#pragma once

#include "platform/scene/type_registry.h"
#include "platform/scene/behaviour.h"

namespace platform {
class Collider;
}

namespace Rolvand::Scripts::Enemy {

// What a shooter throws. It lives LIFETIME seconds from its making in the hand, or until it meets a ball;
// the character reacts to its tag ("EnemyProjectile") itself, so touching the character leaves it flying.
class EnemyProjectile final : public platform::Behaviour {
public:
    static constexpr float LIFETIME = 3.5f;

private:
    void OnCreate() override;
    void OnTriggerEnter(platform::Collider& other) override;
};

}  // namespace Rolvand::Scripts::Enemy
