#pragma once

#include "platform/scene/type_registry.h"
#include "platform/scene/value_types.h"
#include "platform/base/event.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace platform {
class Image;
}

namespace Rolvand::Scripts::Market {
struct UnlockableItem;
}

namespace Rolvand::Scripts::UI {
class UIManagerLumo;
}

namespace Rolvand::Scripts::Character {

// One tile of the market: the item's icon, a lock while it is not owned, a mark on the equipped item, and a
// background that tells the item being viewed. A press on the tile views its item.
class MarketItemButton final : public platform::Behaviour {
public:
    // Authored.
    platform::Ref<platform::Image> itemImage;
    platform::Ref<platform::Image> backgroundImage;
    platform::Ref<platform::Image> lockImage;
    platform::Ref<platform::Image> selectedImage;
    platform::Sprite selectedItemBg;
    platform::Sprite unselectedItemBg;

    MarketItemButton() = default;
    // A copy takes the authored fields; it belongs to no manager and no item until Init.
    MarketItemButton(const MarketItemButton& other);

    static void Reflect(platform::TypeBuilder<MarketItemButton>& t);

    void Init(Market::UnlockableItem* item, UI::UIManagerLumo* uiManager);
    void UpdateUI();
    void OnItemSelected();
    void SetBackgroundColor(bool isSelected);

    Market::UnlockableItem* Item() const { return _item; }

private:
    void OnEnable() override;
    void OnDisable() override;

    platform::Ref<UI::UIManagerLumo> _uiManager;
    Market::UnlockableItem* _item = nullptr;
    platform::Subscription _clicked;
};

}  // namespace Rolvand::Scripts::Character
