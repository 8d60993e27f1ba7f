/*
 * Fills the market's showroom with one model per item of a category and switches which of them is
 * visible. Init asks StatsManager for the items and builds the list; SetItem and ModelOf only
 * search that list, so they find nothing before Init has run. Items are matched by pointer, not by
 * id.
 */
#include "game/economy/market_scene.h"

#include "game/economy/market_category.h"
#include "game/economy/stats_manager.h"
#include "game/economy/unlockable_item.h"
#include "platform/graphics/camera.h"
#include "platform/graphics/material.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/base/log.h"
#include "platform/scene/world.h"

namespace Rolvand::Scripts::Market {

// The model list is left empty on purpose: with shared entries, Init on one showroom would destroy
// the models of the other.
MarketScene::MarketScene(const MarketScene& other)
    : Behaviour(other), MarketCamera(other.MarketCamera), ItemSpawnPoint(other.ItemSpawnPoint),
      PlatformMesh(other.PlatformMesh)
{
}

void MarketScene::Init(const MarketCategory* category)
{
    // A showroom re-opened for another category shows that category's models only.
    for (auto& [item, model] : _marketItems)
        if (model) {
            // Hidden first, so the old model does not depend on when the destruction takes effect
            // to disappear.
            model->SetActive(false);
            platform::Destroy(*model);
        }
    _marketItems.clear();

    Managers::StatsManager& stats = Managers::StatsManager::Instance();
    // Without an authored spawn point the models hang on the showroom's own transform.
    platform::Transform* spawn = ItemSpawnPoint ? &ItemSpawnPoint->GetTransform() : &GetTransform();
    for (UnlockableItem* item : stats.GetItemsByCategory(category)) {
        if (!item)
            continue;
        if (!item->MarketPrefab) {
            // A model left out of the item's record: the item is still sold, it only has nothing to show.
            platform::Log::Warning("MarketScene: item '" + item->Id() + "' has no MarketPrefab");
            // The entry is kept with a null model, which is why the loops over the list test the
            // model before using it.
            _marketItems.emplace_back(item, nullptr);
            continue;
        }
        platform::SceneObject& model = platform::Instantiate(*item->MarketPrefab, spawn);
        model.GetTransform().SetLocalPosition(glm::vec3(0.0f));
        model.SetActive(stats.IsSelectedItem(*item));
        _marketItems.emplace_back(item, &model);
    }
    if (PlatformMesh && category)
        PlatformMesh->MaterialInstance().SetColor(category->Color);
}

// Passing null hides every model, since no listed item is null.
void MarketScene::SetItem(const UnlockableItem* unlockableItem)
{
    for (auto& [item, model] : _marketItems)
        if (model)
            model->SetActive(item == unlockableItem);
}

// Null covers both an item that is not listed and one listed without a model.
platform::SceneObject* MarketScene::ModelOf(const UnlockableItem* item) const
{
    for (const auto& [listed, model] : _marketItems)
        if (listed == item)
            return model.Get();
    return nullptr;
}

void MarketScene::Reflect(platform::TypeBuilder<MarketScene>& t)
{
    t.Field("MarketCamera", &MarketScene::MarketCamera)
        .Field("ItemSpawnPoint", &MarketScene::ItemSpawnPoint)
        .Field("PlatformMesh", &MarketScene::PlatformMesh);
}

}  // namespace Rolvand::Scripts::Market
