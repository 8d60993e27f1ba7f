/*
 * Draws one item's state onto the authored images and passes presses on to the UI manager. Init
 * has to supply both first: until then UpdateUI returns early and a press does nothing. The tile
 * does not watch its item, so a change of ownership or selection shows only after another
 * UpdateUI.
 */
#include "game/ui/market_item_button.h"

#include "game/economy/stats_manager.h"
#include "game/economy/unlockable_item.h"
#include "game/ui/ui_manager_lumo.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"

namespace Rolvand::Scripts::Character {

MarketItemButton::MarketItemButton(const MarketItemButton& other)
    : Behaviour(other), itemImage(other.itemImage), backgroundImage(other.backgroundImage),
      lockImage(other.lockImage), selectedImage(other.selectedImage), selectedItemBg(other.selectedItemBg),
      unselectedItemBg(other.unselectedItemBg)
{
}

void MarketItemButton::OnEnable()
{
    // The tile's own button views its item; the binding lives here so that every copy of the template has it.
    if (auto* button = GetComponent<platform::Button>())
        _clicked = button->AddListener([this] { OnItemSelected(); });
}

// Pairs with OnEnable, which subscribes anew each time; a tile switched off and on again keeps a
// single listener.
void MarketItemButton::OnDisable() { _clicked.Reset(); }

void MarketItemButton::Init(Market::UnlockableItem* item, UI::UIManagerLumo* uiManager)
{
    _item = item;
    _uiManager = uiManager;
    UpdateUI();
}

void MarketItemButton::UpdateUI()
{
    if (!_item)
        return;
    const bool selected = Managers::StatsManager::Instance().IsSelectedItem(*_item);
    if (itemImage)
        itemImage->SetSprite(_item->ItemSprite);
    if (lockImage)
        lockImage->Owner().SetActive(!_item->IsUnlocked);
    if (selectedImage)
        selectedImage->Owner().SetActive(selected);
    // The background starts out following the equipped state. A caller can change it separately
    // through SetBackgroundColor, but the next UpdateUI overwrites that choice.
    SetBackgroundColor(selected);
}

void MarketItemButton::SetBackgroundColor(bool isSelected)
{
    if (backgroundImage)
        backgroundImage->SetSprite(isSelected ? selectedItemBg : unselectedItemBg);
}

void MarketItemButton::OnItemSelected()
{
    // Locked items are passed on as well; the tile does not check ownership before reporting a
    // press.
    if (_uiManager)
        _uiManager->SelectMarketItem(_item);
}

void MarketItemButton::Reflect(platform::TypeBuilder<MarketItemButton>& t)
{
    t.Field("itemImage", &MarketItemButton::itemImage)
        .Field("backgroundImage", &MarketItemButton::backgroundImage)
        .Field("lockImage", &MarketItemButton::lockImage)
        .Field("selectedImage", &MarketItemButton::selectedImage)
        .Field("selectedItemBg", &MarketItemButton::selectedItemBg)
        .Field("unselectedItemBg", &MarketItemButton::unselectedItemBg)
        .Method("OnItemSelected", &MarketItemButton::OnItemSelected);
}

}  // namespace Rolvand::Scripts::Character
