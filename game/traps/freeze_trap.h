#pragma once

#include "game/traps/trap.h"
#include "platform/scene/ref.h"
#include "platform/scene/scene_object.h"

namespace platform {
class MeshRenderer;
}

namespace Rolvand::Scripts::Trap {

// Grows its ice block (1.5 times its scale, red halved, over GROW_SECONDS), shows its frost effect and freezes
// every enemy in play, whatever its state; enemies idle in their pools, or spawned later, are not frozen.
// Each trigger grows the block again.
class FreezeTrap final : public Trap {
public:
    static constexpr float GROW_SECONDS = 0.5f;
    static constexpr float GROWTH = 1.5f;

    // Authored.
    platform::Ref<platform::MeshRenderer> iceMesh;
    platform::Ref<platform::SceneObject> particle;  // inactive until the trap goes off

    FreezeTrap() = default;
    FreezeTrap(const FreezeTrap& other) : Trap(other), iceMesh(other.iceMesh), particle(other.particle) {}

    static void Reflect(platform::TypeBuilder<FreezeTrap>& t);

    void OnTriggered() override;
};

}  // namespace Rolvand::Scripts::Trap
