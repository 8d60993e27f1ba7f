#pragma once

#include <string>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/scene/type_registry.h"
#include "platform/base/event.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"
#include "platform/scene/scene_object.h"

namespace platform {
class Button;
class Image;
class Text;
}  // namespace platform

namespace Rolvand::Scripts::Market {
class MarketScene;
struct MarketCategory;
struct UnlockableItem;
}  // namespace Rolvand::Scripts::Market

namespace Rolvand::Scripts::Character {
class MarketItemButton;
}

namespace Rolvand::Scripts::InGame {
class FinishLine;
}

namespace Rolvand::Scripts::UI {

// The one screen-space UI controller of a level scene: switches the full-screen panels, keeps the HUD texts
// current, flies collected coins to the counter, turns the level-end buttons into level-flow calls, and runs
// the market and the gift-box display.
//
// Requirements:
// - Each opening operation hides the panel shown now and shows its own; the market hides every panel.
// - It listens to the character's combo, fever and death events and to the gift-box display of StatsManager
//   while it is enabled; the spawners, the finish line and the coins call the public operations below.
// - Timed messages belong to this component: they stop with the scene.
// - The showroom and the tiles are built on the first opening of the market and reused afterwards.
class UIManagerLumo final : public platform::Behaviour {
public:
    // Authored: panels.
    platform::Ref<platform::SceneObject> GameplayPanel;
    platform::Ref<platform::SceneObject> LevelCompletePanel;
    platform::Ref<platform::SceneObject> ProgressionMapPanel;
    platform::Ref<platform::SceneObject> MainMenu;
    platform::Ref<platform::SceneObject> LevelFailedPanel;
    platform::Ref<platform::SceneObject> JoystickPanel;
    platform::Ref<platform::SceneObject> MarketPanel;
    platform::Ref<platform::SceneObject> LevelsPanel;
    // Each square: child 0 the passed mark, 1 the current mark, 2 a Text with the level number.
    std::vector<platform::Ref<platform::SceneObject>> LevelSquare;
    platform::Ref<platform::SceneObject> noThanksButton;
    platform::Ref<platform::Button> rewardedButton;
    platform::Ref<platform::Text> MainMenuLevelText;
    platform::Ref<platform::Text> ComboText;
    platform::Ref<platform::Text> WaveText;
    platform::Ref<platform::Text> ZoneCleanedText;
    platform::Ref<platform::Image> CoinImagePrefab;  // a template
    platform::Ref<platform::Image> CoinImage;
    platform::Ref<platform::Text> CoinText;
    platform::Ref<platform::Image> FeverParent;
    platform::Ref<platform::Image> FeverCircle;
    platform::Ref<platform::Text> FeverText;
    platform::Color FeverColor{1.0f, 0.25f, 0.2f, 1.0f};

    // Authored: the HUD's level caption and its bar of the way to the finish, the pause and settings panels.
    platform::Ref<platform::Text> GameplayLevelText;
    platform::Ref<platform::Image> ProgressFill;  // a horizontal fill: 0 at the start, 1 at the finish line
    platform::Ref<platform::SceneObject> PausePanel;
    platform::Ref<platform::SceneObject> SettingsPanel;

    // Authored: gift box.
    platform::Ref<platform::SceneObject> GiftBoxPanel;
    platform::Ref<platform::Image> GiftBoxItemImage;
    platform::Ref<platform::Image> GiftBoxItemBackgroundImage;
    platform::Ref<platform::Image> GiftBoxEffectImage;
    platform::Ref<platform::Text> GiftBoxItemNameText;
    platform::Ref<platform::Text> GiftBoxItemUnlockPercentText;
    platform::Ref<platform::Button> OpenGiftBoxButton;

    // Authored: market.
    platform::Ref<platform::SceneObject> MarketScenePrefab;  // a template with a MarketScene
    platform::Ref<platform::Image> MarketMainPanel;
    platform::Ref<platform::Image> MarketItemsParent;
    platform::Ref<Character::MarketItemButton> MarketItemButtonPrefab;  // a template
    platform::Ref<platform::Button> ItemBuyButton;
    platform::Ref<platform::Button> ItemSelectButton;
    platform::Ref<platform::Button> ReturnButton;
    platform::Ref<platform::Text> ItemPriceText;
    platform::Ref<platform::Text> MarketCategoryText;
    platform::Ref<platform::Text> MarketCoinText;
    // The tiles are laid out in rows of this many, this far apart (canvas units), from the container's top.
    int MarketColumns = 3;
    float MarketSpacing = 24.0f;

    static constexpr float NO_THANKS_DELAY = 1.5f;  // real seconds
    static constexpr float MESSAGE_SECONDS = 3.0f;
    static constexpr float FEVER_DIM_DELAY = 0.5f;
    static constexpr float COIN_FLIGHT_SECONDS = 1.0f;
    static constexpr float POP_SECONDS = 0.25f;
    static constexpr float COMBO_POP_SCALE = 1.45f;
    static constexpr float FEVER_POP_SCALE = 1.12f;
    static constexpr float FULL_FEVER_POP_SCALE = 1.35f;

    UIManagerLumo() = default;
    // A copy takes the authored fields; its state starts afresh.
    UIManagerLumo(const UIManagerLumo& other);

    static void Reflect(platform::TypeBuilder<UIManagerLumo>& t);

    // The UI manager of the current scene (the one created last), or null.
    static UIManagerLumo* Instance() { return _instance.Get(); }

    void OpenGameplayPanel();
    void OpenMainMenu();
    void OpenProgressionMapPanel();
    void OpenLevelCompletePanel();
    void OpenLevelFailedPanel();
    platform::Routine OpenNoThanksButton();

    // Pause: game time stands still (time scale 0) until the player resumes, restarts or goes home; the
    // phone's home button (the app pausing) opens the same panel. Only a level in play can be paused.
    void OpenPausePanel();
    void ResumeGame();
    // The same level again, straight into play.
    void RestartFromPause();
    // The same level again, from its opening screen.
    void GoHome();
    bool IsPaused() const { return _isPaused; }

    // Settings: opened from the opening screen or the pause panel, and closed back to it.
    void OpenSettingsPanel();
    void CloseSettingsPanel();

    // The share of the way from where play began to the finish line, 0 … 1; 0 in a level without one.
    float LevelProgress() const { return _levelProgress; }

    void SetComboText(int comboCount);
    void SetFeverSliderValues(int currentFeverCount, int maxFeverCount);
    void SetWaveText(int currentWave, int totalWaveCount);
    void ActivateZoneCleanedText();

    // A collected coin at `coinPosition` (world) flies to the counter, which shows the balance when it lands.
    void OnCoinCollected(glm::vec3 coinPosition);
    void MoveCoinToCanvas(glm::vec3 startPosition);

    void RewardedAdWatch();
    void PassLevelRewarded();
    void NextLevelInterstitialWatch();
    void LoseInterstitialWatch();
    void NextLevel();
    void RestartLevel();
    void PassLevel();

    // Market.
    void OpenMarketPanel(const Market::MarketCategory* marketCategory);
    // Leaves the market for the main menu and the level's own camera.
    void CloseMarketPanel();
    void SelectMarketItem(Market::UnlockableItem* itemData);
    void OnBuyItemButtonClicked();
    void OnSelectItemButtonClicked();
    void UpdateMarketItemButtons();

    // Gift box.
    void UpdateGiftBoxItemUI(Market::UnlockableItem* itemData, int unlockPercent, bool isNull);
    void OnOpenGiftBoxButtonClicked();

    void UpdateLevelTexts();
    void UpdateCoinTexts();

    // For callers that ask what is on screen.
    platform::SceneObject* CurrentPanel() const { return _currentPanel.Get(); }
    Market::UnlockableItem* SelectedItem() const { return _selectedItem; }
    Market::MarketScene* MarketSceneInstance() const;
    const std::vector<std::pair<Market::UnlockableItem*, platform::Ref<Character::MarketItemButton>>>& MarketItemButtons() const
    {
        return _marketItemButtons;
    }

private:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;
    void OnFrame() override;
    void OnDestroy() override;
    void OnAppPause(bool paused) override;

    void ShowPanel(const platform::Ref<platform::SceneObject>& panel);
    void SetLevelSquare();
    void UpdateLevelProgress();
    void LeaveTheLevel(bool playAtOnce);
    void BuildMarketTiles(const std::vector<Market::UnlockableItem*>& items);
    void LayOutMarketTile(platform::SceneObject& tile, int index) const;
    void SetFeverAlpha(float alpha);
    static void PopIn(platform::Transform& label, float from);
    platform::Routine SetFeverOpacityToHalfRoutine();
    platform::Routine ActivateWaveTextRoutine(int currentWave, int totalWaveCount);
    platform::Routine ActivateZoneCleanedTextRoutine();

    static inline platform::Ref<UIManagerLumo> _instance;

    platform::Color _defaultFeverColor;
    platform::Ref<platform::SceneObject> _currentPanel;
    platform::RoutineHandle _feverOpacityCoroutine;
    platform::RoutineHandle _zoneClearedCoroutine;
    platform::RoutineHandle _waveCoroutine;
    Market::UnlockableItem* _targetGiftBoxItem = nullptr;
    Market::UnlockableItem* _selectedItem = nullptr;
    std::vector<std::pair<Market::UnlockableItem*, platform::Ref<Character::MarketItemButton>>> _marketItemButtons;
    platform::Ref<Market::MarketScene> _marketScene;
    bool _isMarketInitted = false;
    bool _marketBuilt = false;
    const Market::MarketCategory* _marketCategory = nullptr;
    platform::Ref<platform::SceneObject> _hiddenMainCamera;
    std::vector<platform::Ref<platform::SceneObject>> _hiddenByMarket;  // shown again when the market closes
    bool _isPaused = false;
    platform::Ref<platform::SceneObject> _panelUnderSettings;
    bool _hasProgressStart = false;
    bool _lookedForFinishLine = false;
    platform::Ref<InGame::FinishLine> _finishLine;
    glm::vec3 _progressStart{0.0f};
    float _levelProgress = 0.0f;
    // Set by a restart from the pause panel: the reloaded level skips its opening screen.
    static inline bool _playOnLoad = false;

    platform::Subscription _comboChanged;
    platform::Subscription _feverChanged;
    platform::Subscription _died;
    platform::Subscription _giftBoxChanged;
};

}  // namespace Rolvand::Scripts::UI
