#pragma once

#include <glm/vec3.hpp>

#include "platform/scene/type_registry.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace platform {
class Collider;
}

namespace Rolvand::Scripts::InGame {

// A small object that sticks to the ball that touches it and keeps its own size while the ball grows.
class Obstacle final : public platform::Behaviour {
public:
    Obstacle() = default;
    // A copy is free, whatever the original is.
    Obstacle(const Obstacle& other) : Behaviour(other) {}

    // Called by the ball with its model ("GFX"): the obstacle rides on it, pulled 10 % to 40 % of the way to
    // its centre. Once stuck it stays stuck.
    void Stick(platform::Transform& stickedTransform);
    bool IsSticked() const { return _isSticked; }

private:
    void OnCreate() override;
    void OnFrame() override;

    platform::Ref<platform::Collider> _collider;
    bool _isSticked = false;
    glm::vec3 _scaleAtStart{1.0f};
};

}  // namespace Rolvand::Scripts::InGame
