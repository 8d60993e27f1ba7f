#pragma once

#include "platform/scene/type_registry.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"
#include "platform/scene/scene_object.h"

namespace platform {
class Collider;
}

namespace Rolvand::Scripts::InGame {

// A wall that shatters when the ball touches it: the intact wall gives way to its broken pieces.
class BreakableWall final : public platform::Behaviour {
public:
    // Authored.
    platform::Ref<platform::SceneObject> solidWall;
    platform::Ref<platform::SceneObject> fracturedWall;  // hidden until the wall breaks

    BreakableWall() = default;
    BreakableWall(const BreakableWall& other)
        : Behaviour(other), solidWall(other.solidWall), fracturedWall(other.fracturedWall)
    {
    }

    static void Reflect(platform::TypeBuilder<BreakableWall>& t);

    // Called by the ball. The collider goes off, so a wall breaks once.
    void Break();

private:
    void OnCreate() override;

    platform::Ref<platform::Collider> _collider;
};

}  // namespace Rolvand::Scripts::InGame
