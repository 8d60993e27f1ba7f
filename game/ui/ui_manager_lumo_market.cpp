// The market and gift-box half of UIManagerLumo.

#include <cmath>

#include "game/economy/market_category.h"
#include "game/economy/market_scene.h"
#include "game/economy/stats_manager.h"
#include "game/economy/unlockable_item.h"
#include "game/player/character_data.h"
#include "game/ui/market_item_button.h"
#include "game/ui/turkish_case.h"
#include "game/ui/ui_manager_lumo.h"
#include "platform/graphics/camera.h"
#include "platform/base/log.h"
#include "platform/scene/world.h"
#include "platform/tween/tween.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace Rolvand::Scripts::UI {

using Managers::StatsManager;
using Market::MarketCategory;
using Market::UnlockableItem;

namespace {

// Takes any component reference and switches the object that carries it, so everything on that
// object goes with it; an unset reference is skipped.
template <class T>
void ShowOwner(const platform::Ref<T>& component, bool shown)
{
    if (component)
        component->Owner().SetActive(shown);
}

void Hide(const platform::Ref<platform::SceneObject>& object)
{
    if (object)
        object->SetActive(false);
}

// The sprite is replaced only when the button has an image and the sprite given is set. An item
// without a category passes an empty sprite, and its button then keeps the one it had.
void SetButton(const platform::Ref<platform::Button>& button, bool shown, bool interactable, const platform::Sprite& sprite)
{
    if (!button)
        return;
    button->SetInteractable(interactable);
    if (auto* image = button->GetComponent<platform::Image>(); image && sprite)
        image->SetSprite(sprite);
    button->Owner().SetActive(shown);
}

}  // namespace

void UIManagerLumo::OpenMarketPanel(const MarketCategory* marketCategory)
{
    // What the market hides beside the panels it replaces comes back when it closes: without the joystick the
    // level that follows could be started but never played.
    for (const auto* kept : {&JoystickPanel, &LevelsPanel})
        if (*kept && (*kept)->ActiveSelf() && *kept != MarketPanel)
            _hiddenByMarket.push_back(*kept);
    // Runs after the loop above, which reads ActiveSelf and would find nothing to keep once these
    // panels are off. _currentPanel leads the list so that an open panel the list does not name is
    // hidden too; when the market is opened again while showing, that is MarketPanel itself, which
    // is turned back on at the end.
    for (const auto* panel : {&_currentPanel, &JoystickPanel, &LevelFailedPanel, &LevelCompletePanel, &LevelsPanel,
             &MainMenu, &GameplayPanel})
        Hide(*panel);

    StatsManager& stats = StatsManager::Instance();
    if (!_isMarketInitted) {
        // One showroom per scene, made on the first opening.
        if (MarketScenePrefab) {
            platform::SceneObject& showroom = platform::Instantiate(*MarketScenePrefab);
            _marketScene = showroom.GetComponentInChildren<Market::MarketScene>(true);
            if (!_marketScene)
                platform::Log::Warning("UIManagerLumo: MarketScenePrefab has no MarketScene");
        } else {
            platform::Log::Warning("UIManagerLumo: no MarketScenePrefab; the market opens without its showroom");
        }
        // Set whether or not a showroom came out of it, so a missing prefab is warned about once
        // and not on every opening.
        _isMarketInitted = true;
    }
    // Opening the same category again keeps its tiles and models. The separate flag is needed
    // because a null category is accepted: comparing pointers alone could take a first opening
    // with null for one already built.
    if (!_marketBuilt || _marketCategory != marketCategory) {
        // The models and tiles are those of the category asked for: the balls' market never lists characters.
        _marketCategory = marketCategory;
        _marketBuilt = true;
        if (_marketScene)
            _marketScene->Init(marketCategory);
        BuildMarketTiles(stats.GetItemsByCategory(marketCategory));
    }

    // With no current item SelectMarketItem returns before doing anything, its tile refresh
    // included, so the tiles are refreshed here as well.
    SelectMarketItem(stats.GetCurrentItemByCategory(marketCategory));
    UpdateCoinTexts();
    UpdateMarketItemButtons();
    if (marketCategory) {
        if (MarketMainPanel)
            MarketMainPanel->SetSprite(marketCategory->PanelSprite);
        if (MarketCategoryText)
            MarketCategoryText->SetText(TurkishUpper(marketCategory->Name));
    }

    if (_marketScene && _marketScene->MarketCamera)
        _marketScene->MarketCamera->Owner().SetActive(true);
    if (platform::Camera* main = platform::Camera::Main()) {
        // Remembered so that CloseMarketPanel can turn this very object back on without having to
        // look up a camera that is switched off.
        _hiddenMainCamera = &main->Owner();
        main->Owner().SetActive(false);
    }
    if (MarketPanel)
        MarketPanel->SetActive(true);
    // CloseMarketPanel acts only while this holds, so it must be set for the market to be closed
    // again.
    _currentPanel = MarketPanel;
}

Market::MarketScene* UIManagerLumo::MarketSceneInstance() const { return _marketScene.Get(); }

// Undoes OpenMarketPanel: the showroom camera goes off before the main one comes back, then the
// panels noted at opening return. The level panel is shown even if it was not among them, and the
// main menu is opened last.
void UIManagerLumo::CloseMarketPanel()
{
    if (_currentPanel != MarketPanel)
        return;
    if (_marketScene && _marketScene->MarketCamera)
        _marketScene->MarketCamera->Owner().SetActive(false);
    if (_hiddenMainCamera)
        _hiddenMainCamera->SetActive(true);
    // Both this and the list of hidden panels are emptied once used; otherwise a later closing
    // would turn on objects that its own opening had not hidden.
    _hiddenMainCamera.Reset();
    for (const auto& hidden : _hiddenByMarket)
        if (hidden)
            hidden->SetActive(true);
    _hiddenByMarket.clear();
    if (LevelsPanel)
        LevelsPanel->SetActive(true);
    OpenMainMenu();
}

void UIManagerLumo::BuildMarketTiles(const std::vector<UnlockableItem*>& items)
{
    for (auto& [item, tile] : _marketItemButtons)
        if (tile) {
            // Switched off first, so the old tile is out of sight whenever the destruction takes
            // effect.
            tile->Owner().SetActive(false);
            platform::Destroy(tile->Owner());
        }
    // Cleared before the early return below, so that without a prefab or parent the list is empty
    // instead of holding tiles already destroyed.
    _marketItemButtons.clear();
    if (!MarketItemButtonPrefab || !MarketItemsParent)
        return;
    int index = 0;
    for (UnlockableItem* item : items) {
        platform::SceneObject& tile =
            platform::Instantiate(MarketItemButtonPrefab->Owner(), &MarketItemsParent->GetTransform());
        // Makes the copy visible even when the prefab's object is kept inactive.
        tile.SetActive(true);
        LayOutMarketTile(tile, index++);
        auto* button = tile.GetComponent<Character::MarketItemButton>();
        button->Init(item, this);
        _marketItemButtons.emplace_back(item, button);
    }
}

// Places tiles row by row from their index. With 3 columns, tiles of 100 by 100 and a spacing of
// 10, a row is 320 wide and its tiles sit at x = -110, 0 and 110; the first row is at y = -10 and
// the second at -120. Index 4 is column 1 of row 1, so it lands at (0, -120).
void UIManagerLumo::LayOutMarketTile(platform::SceneObject& tile, int index) const
{
    auto* rect = tile.GetComponent<platform::RectTransform>();
    if (!rect)
        return;
    // Keeps the remainder and the division below from dividing by zero when the authored count is
    // zero or negative.
    const int columns = MarketColumns > 0 ? MarketColumns : 1;
    const int column = index % columns;
    const int row = index / columns;
    const glm::vec2 size = rect->SizeDelta;
    // Rows hang from the container's top edge, centred across it.
    rect->AnchorMin = rect->AnchorMax = {0.5f, 1.0f};
    rect->Pivot = {0.5f, 1.0f};
    const float width = columns * size.x + (columns - 1) * MarketSpacing;
    rect->AnchoredPosition = {-width * 0.5f + size.x * 0.5f + column * (size.x + MarketSpacing),
        -MarketSpacing - row * (size.y + MarketSpacing)};
}

void UIManagerLumo::SelectMarketItem(UnlockableItem* itemData)
{
    if (!itemData)
        return;
    // Everything shown is worked out afresh from the item and the stats manager, which is why the
    // buy and select handlers call this again on the same item to refresh the buttons.
    StatsManager& stats = StatsManager::Instance();
    _selectedItem = itemData;
    if (_marketScene)
        _marketScene->SetItem(itemData);
    if (ItemPriceText)
        ItemPriceText->SetText(std::to_string(itemData->MarketPrice));

    const platform::Sprite sprite = itemData->MarketCategory ? itemData->MarketCategory->ButtonSprite : platform::Sprite{};
    const bool locked = !itemData->IsUnlocked;
    // Exactly one of the two buttons shows. A purchasable locked item shows buy, greyed while
    // coins fall short: at a price of 500 it is disabled with 499 coins and enabled with 500. An
    // unlocked item shows select, greyed if already selected. A locked item that cannot be bought
    // shows select, always greyed.
    SetButton(ItemBuyButton, itemData->IsPurchasable && locked, locked && stats.CoinAmount() >= itemData->MarketPrice,
        sprite);
    SetButton(ItemSelectButton, !itemData->IsPurchasable || !locked, !locked && !stats.IsSelectedItem(*itemData), sprite);
    UpdateMarketItemButtons();
}

void UIManagerLumo::UpdateMarketItemButtons()
{
    for (auto& [item, tile] : _marketItemButtons) {
        if (!tile)
            continue;
        tile->UpdateUI();
        // Compares pointers, so the highlighted tile is the one built for the very object held in
        // _selectedItem.
        tile->SetBackgroundColor(item == _selectedItem);
    }
}

void UIManagerLumo::OnBuyItemButtonClicked()
{
    if (!_selectedItem)
        return;
    // The outcome is not checked here. Selecting the item again reads its unlocked state and the
    // coins anew, so the buttons show whatever the purchase really did.
    StatsManager::Instance().BuyItem(*_selectedItem);
    SelectMarketItem(_selectedItem);
    UpdateMarketItemButtons();
    UpdateCoinTexts();
}

void UIManagerLumo::OnSelectItemButtonClicked()
{
    if (!_selectedItem)
        return;
    StatsManager::Instance().SelectUnlockableItem(*_selectedItem);
    SelectMarketItem(_selectedItem);
    UpdateMarketItemButtons();
}

// --- Gift box ------------------------------------------------------------------------------------------------

void UIManagerLumo::UpdateGiftBoxItemUI(UnlockableItem* itemData, int unlockPercent, bool isNull)
{
    if (isNull || !itemData) {
        if (GiftBoxItemNameText)
            GiftBoxItemNameText->SetText(" ");
        if (GiftBoxItemUnlockPercentText)
            GiftBoxItemUnlockPercentText->SetText(" ");
        if (GiftBoxItemImage)
            GiftBoxItemImage->SetFillAmount(0.0f);
        if (GiftBoxItemBackgroundImage)
            GiftBoxItemBackgroundImage->SetAlpha(0.0f);
        if (GiftBoxEffectImage)
            GiftBoxEffectImage->SetAlpha(0.0f);
        Hide(GiftBoxPanel);
        ShowOwner(OpenGiftBoxButton, false);
        return;
    }
    // Kept for OnOpenGiftBoxButtonClicked, which does nothing until an item has been stored here.
    _targetGiftBoxItem = itemData;
    // The caption names what is coming: a ball or a character.
    if (GiftBoxItemNameText)
        GiftBoxItemNameText->SetText(
            dynamic_cast<const Character::CharacterData*>(itemData) ? "SONRAKİ KARAKTER" : "SONRAKİ TOP");
    if (GiftBoxItemUnlockPercentText)
        GiftBoxItemUnlockPercentText->SetText("%" + std::to_string(unlockPercent));
    // The fill runs from 0 to 1, so 60 percent fills 0.6 of the image.
    if (GiftBoxItemImage)
        GiftBoxItemImage->SetFillAmount(static_cast<float>(unlockPercent) / 100.0f);
    if (GiftBoxEffectImage)
        GiftBoxEffectImage->SetAlpha(0.5f);
    // A full box swaps the progress panel for the open button; pressing that button brings the
    // panel back with the item revealed.
    if (unlockPercent >= 100) {
        Hide(GiftBoxPanel);
        ShowOwner(OpenGiftBoxButton, true);
    } else if (GiftBoxPanel) {
        GiftBoxPanel->SetActive(true);
    }
}

void UIManagerLumo::OnOpenGiftBoxButtonClicked()
{
    // Taken before the stats manager is told to move on: should that lead to UpdateGiftBoxItemUI
    // storing the next item, the reveal below still shows the one just won.
    UnlockableItem* won = _targetGiftBoxItem;
    if (!won)
        return;
    StatsManager::Instance().UpdateTargetGiftBoxItemFromUI();

    if (GiftBoxPanel)
        GiftBoxPanel->SetActive(true);
    if (GiftBoxItemNameText)
        GiftBoxItemNameText->SetText(TurkishUpper(won->ItemName));
    if (GiftBoxItemImage) {
        GiftBoxItemImage->SetSprite(won->WinScreenBallSprite);
        // The image may still be partly filled from the progress display, and the prize has to
        // show whole.
        GiftBoxItemImage->SetFillAmount(1.0f);
    }
    if (GiftBoxItemBackgroundImage)
        GiftBoxItemBackgroundImage->SetEnabled(false);
    if (GiftBoxEffectImage) {
        GiftBoxEffectImage->SetAlpha(1.0f);
        // Half a turn every two seconds; the linear ease keeps the speed even, so the motion does
        // not slow down at each restart.
        platform::Tween::RotateLocal(GiftBoxEffectImage->GetTransform(), glm::vec3(0.0f, 0.0f, 180.0f), 2.0f,
            platform::RotateMode::Fast)
            .SetEase(platform::Ease::Linear)
            .SetLoops(-1, platform::LoopType::Restart);
    }
    ShowOwner(GiftBoxItemUnlockPercentText, false);
    ShowOwner(OpenGiftBoxButton, false);
}

}  // namespace Rolvand::Scripts::UI
