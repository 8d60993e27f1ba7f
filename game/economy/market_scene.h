#pragma once

#include <utility>
#include <vector>

#include "platform/scene/type_registry.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"
#include "platform/scene/scene_object.h"

namespace platform {
class Camera;
class MeshRenderer;
}  // namespace platform

namespace Rolvand::Scripts::Market {

struct MarketCategory;
struct UnlockableItem;

// The market's 3D showroom: its own camera, a platform tinted with the category's colour, and one model per
// item of the category on the spawn point, of which only the item being viewed is shown.
class MarketScene final : public platform::Behaviour {
public:
    // Authored.
    platform::Ref<platform::Camera> MarketCamera;
    platform::Ref<platform::SceneObject> ItemSpawnPoint;
    platform::Ref<platform::MeshRenderer> PlatformMesh;

    MarketScene() = default;
    // A copy takes the authored fields; its models are its own to make.
    MarketScene(const MarketScene& other);

    static void Reflect(platform::TypeBuilder<MarketScene>& t);

    // Right after the showroom is made, and again when the market opens on another category: a model for every
    // item of the category (replacing those of an earlier one), the equipped one shown.
    void Init(const MarketCategory* category);
    // Shows the model of `unlockableItem` alone; none when it has no model here.
    void SetItem(const UnlockableItem* unlockableItem);

    // The model made for an item, or null.
    platform::SceneObject* ModelOf(const UnlockableItem* item) const;

private:
    std::vector<std::pair<const UnlockableItem*, platform::Ref<platform::SceneObject>>> _marketItems;
};

}  // namespace Rolvand::Scripts::Market
