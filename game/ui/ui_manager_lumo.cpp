/*
 * Runs the screen UI of a level: panels, HUD texts, coin flights and the buttons that move between
 * levels. The openers here go through ShowPanel, which keeps one panel in _currentPanel, and the
 * progress bar, pause and settings code decide what to do from that record. Combo, fever, death
 * and gift-box events arrive through subscriptions held from OnEnable to OnDisable, while level
 * numbers and the coin balance are read from LevelManager and StatsManager when a text is
 * refreshed. Two values are static: the current instance, and the flag by which a restart from
 * pause tells the next level to start at once.
 */
#include "game/ui/ui_manager_lumo.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "game/economy/market_scene.h"
#include "game/economy/stats_manager.h"
#include "game/level/level_manager.h"
#include "game/level_objects/finish_line.h"
#include "game/player/character.h"
#include "game/services/ad_manager.h"
#include "game/ui/market_item_button.h"
#include "platform/base/log.h"
#include "platform/base/time.h"
#include "platform/graphics/camera.h"
#include "platform/input/input.h"
#include "platform/scene/world.h"
#include "platform/services/ad_service.h"
#include "platform/tween/tween.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace Rolvand::Scripts::UI {

using Managers::LevelManager;
using Managers::StatsManager;

namespace {

// An empty reference is skipped, so a scene may leave panels or buttons unset without each caller
// testing for it.
void Show(const platform::Ref<platform::SceneObject>& object, bool shown)
{
    if (object)
        object->SetActive(shown);
}

// Acts on the scene object that holds the component, not on the component alone.
template <class T>
void ShowOwner(const platform::Ref<T>& component, bool shown)
{
    if (component)
        component->Owner().SetActive(shown);
}

void SetText(const platform::Ref<platform::Text>& text, const std::string& value)
{
    if (text)
        text->SetText(value);
}

}  // namespace

// The authored fields are listed by hand, so a new one has to be added here or copies will carry
// its default. Members left out, such as the pause flag, routine handles and subscriptions, begin
// with their own initial values.
UIManagerLumo::UIManagerLumo(const UIManagerLumo& other)
    : Behaviour(other), GameplayPanel(other.GameplayPanel), LevelCompletePanel(other.LevelCompletePanel),
      ProgressionMapPanel(other.ProgressionMapPanel), MainMenu(other.MainMenu),
      LevelFailedPanel(other.LevelFailedPanel), JoystickPanel(other.JoystickPanel), MarketPanel(other.MarketPanel),
      LevelsPanel(other.LevelsPanel), LevelSquare(other.LevelSquare), noThanksButton(other.noThanksButton),
      rewardedButton(other.rewardedButton), MainMenuLevelText(other.MainMenuLevelText), ComboText(other.ComboText),
      WaveText(other.WaveText), ZoneCleanedText(other.ZoneCleanedText), CoinImagePrefab(other.CoinImagePrefab),
      CoinImage(other.CoinImage), CoinText(other.CoinText), FeverParent(other.FeverParent),
      FeverCircle(other.FeverCircle), FeverText(other.FeverText), FeverColor(other.FeverColor),
      GameplayLevelText(other.GameplayLevelText), ProgressFill(other.ProgressFill), PausePanel(other.PausePanel),
      SettingsPanel(other.SettingsPanel),
      GiftBoxPanel(other.GiftBoxPanel), GiftBoxItemImage(other.GiftBoxItemImage),
      GiftBoxItemBackgroundImage(other.GiftBoxItemBackgroundImage), GiftBoxEffectImage(other.GiftBoxEffectImage),
      GiftBoxItemNameText(other.GiftBoxItemNameText), GiftBoxItemUnlockPercentText(other.GiftBoxItemUnlockPercentText),
      OpenGiftBoxButton(other.OpenGiftBoxButton), MarketScenePrefab(other.MarketScenePrefab),
      MarketMainPanel(other.MarketMainPanel), MarketItemsParent(other.MarketItemsParent),
      MarketItemButtonPrefab(other.MarketItemButtonPrefab), ItemBuyButton(other.ItemBuyButton),
      ItemSelectButton(other.ItemSelectButton), ReturnButton(other.ReturnButton), ItemPriceText(other.ItemPriceText),
      MarketCategoryText(other.MarketCategoryText), MarketCoinText(other.MarketCoinText),
      MarketColumns(other.MarketColumns), MarketSpacing(other.MarketSpacing)
{
}

void UIManagerLumo::OnCreate()
{
    // The manager created last takes the slot, even if an earlier one still exists.
    _instance = this;
    platform::Input::SetMultiTouchEnabled(false);
}

void UIManagerLumo::OnDestroy()
{
    // Clears the slot only if it is still this object's; a newer manager may have registered
    // itself already, and its entry must survive.
    if (_instance.Get() == this)
        _instance.Reset();
    // A level left while paused must not leave the next one standing still.
    if (_isPaused)
        platform::Time::SetTimeScale(1.0f);
}

void UIManagerLumo::OnEnable()
{
    using Character::Character;
    // The handlers capture a bare this, so the returned subscriptions are kept in members and
    // dropped in OnDisable; a handler left registered could run on a destroyed manager.
    _comboChanged = Character::OnComboChanged.Add([this](int combo) { SetComboText(combo); });
    _feverChanged = Character::OnFeverChanged.Add([this](int current, int max) { SetFeverSliderValues(current, max); });
    _died = Character::OnDied.Add([this] { OpenLevelFailedPanel(); });
    _giftBoxChanged = StatsManager::OnGiftBoxChanged.Add(
        [this](Market::UnlockableItem* item, int percent, bool isNull) { UpdateGiftBoxItemUI(item, percent, isNull); });
}

void UIManagerLumo::OnDisable()
{
    _comboChanged.Reset();
    _feverChanged.Reset();
    _died.Reset();
    _giftBoxChanged.Reset();
}

void UIManagerLumo::OnStart()
{
    // Remembered because SetFeverSliderValues overwrites the gauge's colour and needs this one to
    // go back to when the count is below the maximum.
    if (FeverCircle)
        _defaultFeverColor = FeverCircle->GetColor();
    SetLevelSquare();
    UpdateLevelTexts();
    UpdateCoinTexts();
    // The index counts from 0. The map opens at 6, 11, 16 and so on, that is, after each further
    // five levels; index 1 also leaves a remainder of 1 and is ruled out by the first test.
    const int level = LevelManager::Instance().CurrentLevel();
    if (level > 1 && level % 5 == 1)
        OpenProgressionMapPanel();
    else
        OpenMainMenu();
    // The flag is static and outlives the reload. It is cleared before use so that it serves one
    // load only; the opening screen chosen above is then replaced within the same call.
    if (_playOnLoad) {
        _playOnLoad = false;
        OpenGameplayPanel();
        if (Character::Character* character = Character::Character::Instance())
            character->LevelStart();
    }
}

void UIManagerLumo::OnFrame()
{
    // The first test matters when GameplayPanel is unset: two empty references would otherwise
    // compare equal and the bar would be updated with no panel shown.
    if (_currentPanel && _currentPanel.Get() == GameplayPanel.Get())
        UpdateLevelProgress();
}

void UIManagerLumo::OnAppPause(bool paused)
{
    // Coming back to the app does nothing here; the game stays paused until ResumeGame or one of
    // the leaving buttons is used.
    if (paused)
        OpenPausePanel();
}

// --- Panels --------------------------------------------------------------------------------------------------

void UIManagerLumo::ShowPanel(const platform::Ref<platform::SceneObject>& panel)
{
    // Hiding comes before showing, so reopening the panel already on screen leaves it visible. An
    // unset panel still hides the old one and leaves _currentPanel empty.
    Show(_currentPanel, false);
    Show(panel, true);
    _currentPanel = panel;
}

void UIManagerLumo::OpenMainMenu()
{
    UpdateLevelTexts();
    ShowPanel(MainMenu);
}

void UIManagerLumo::OpenProgressionMapPanel()
{
    UpdateLevelTexts();
    ShowPanel(ProgressionMapPanel);
}

void UIManagerLumo::OpenGameplayPanel()
{
    ShowPanel(GameplayPanel);
    // Index 6 is shown as level 7, the same numbering as in UpdateLevelTexts.
    SetText(GameplayLevelText, "SEVİYE " + std::to_string(LevelManager::Instance().CurrentLevel() + 1));
    // Brings the bar up to date at once instead of leaving the old fill until the next frame. It
    // also fixes the starting point if the character and finish line are present.
    UpdateLevelProgress();
}

void UIManagerLumo::UpdateLevelProgress()
{
    const Character::Character* character = Character::Character::Instance();
    // Looked for once: a level's finish line is there from its start or not at all.
    if (!_lookedForFinishLine) {
        _lookedForFinishLine = true;
        _finishLine = platform::FindObjectOfType<InGame::FinishLine>();
    }
    const InGame::FinishLine* finish = _finishLine.Get();
    // Without a character or a finish line the bar and the stored progress keep their last values,
    // which start at 0.
    if (!character || !finish)
        return;
    const glm::vec3 at = character->GetTransform().Position();
    // The starting point is taken on the first call that finds both objects, and later calls
    // measure from it.
    if (!_hasProgressStart) {
        _progressStart = at;
        _hasProgressStart = true;
    }
    // Progress is the character's offset projected on the straight line from start to finish. With
    // the height of that line set to 0, jumps and slopes add nothing to the dot product.
    glm::vec3 way = finish->GetTransform().Position() - _progressStart;
    way.y = 0.0f;
    // This is the squared length, which is what the projection divides by. For a way of 40 units
    // along z, a character 10 forward and 3 to the side gives 400 / 1600 = 0.25.
    const float length = glm::dot(way, way);
    // A completed level reads as full wherever the character stands. Otherwise a start almost on
    // top of the finish is skipped, as the division would blow up, and the clamp holds positions
    // behind the start at 0 and beyond the finish at 1.
    if (character->IsLevelCompleted())
        _levelProgress = 1.0f;
    else if (length > 1e-4f)
        _levelProgress = std::clamp(glm::dot(at - _progressStart, way) / length, 0.0f, 1.0f);
    if (ProgressFill)
        ProgressFill->SetFillAmount(_levelProgress);
}

void UIManagerLumo::OpenPausePanel()
{
    const Character::Character* character = Character::Character::Instance();
    // The gameplay panel alone is not enough: the character must have started and be neither dead
    // nor finished, so an app pause on an opening or level-end screen does not freeze the game.
    const bool inPlay = _currentPanel && _currentPanel.Get() == GameplayPanel.Get() && character &&
        character->IsLevelStarted() && !character->IsDead() && !character->IsLevelCompleted();
    // A scene without a pause panel is not paused at all, since time would stop with no panel to
    // resume from.
    if (_isPaused || !inPlay || !PausePanel)
        return;
    // The flag and the time scale change together; ResumeGame, LeaveTheLevel and OnDestroy rely on
    // the flag to know that time has to be set going again.
    _isPaused = true;
    platform::Time::SetTimeScale(0.0f);
    Show(JoystickPanel, false);
    ShowPanel(PausePanel);
}

void UIManagerLumo::ResumeGame()
{
    // Without this test a stray call would reset a time scale that something else had set, and
    // bring the gameplay panel up over another screen.
    if (!_isPaused)
        return;
    _isPaused = false;
    // Whatever slowed time before the pause (a hit-stop) is over by now.
    platform::Time::SetTimeScale(1.0f);
    // The game can be resumed with the settings open over the pause, so they are hidden here
    // whichever panel is current.
    Show(SettingsPanel, false);
    Show(JoystickPanel, true);
    ShowPanel(GameplayPanel);
}

void UIManagerLumo::LeaveTheLevel(bool playAtOnce)
{
    // Time is restored before the restart because the scale is global. Clearing the flag as well
    // keeps OnDestroy from setting it a second time.
    if (_isPaused) {
        _isPaused = false;
        platform::Time::SetTimeScale(1.0f);
    }
    // Has to be set before the restart, because the reloaded level's manager reads it in OnStart.
    // GoHome writes false, so the opening screen stays up.
    _playOnLoad = playAtOnce;
    RestartLevel();
}

void UIManagerLumo::RestartFromPause() { LeaveTheLevel(true); }

void UIManagerLumo::GoHome() { LeaveTheLevel(false); }

void UIManagerLumo::OpenSettingsPanel()
{
    if (!SettingsPanel)
        return;
    // If the settings are already open, the remembered panel is kept; otherwise they would
    // remember themselves and closing would bring them straight back.
    if (_currentPanel.Get() != SettingsPanel.Get())
        _panelUnderSettings = _currentPanel;
    ShowPanel(SettingsPanel);
}

void UIManagerLumo::CloseSettingsPanel()
{
    // Does nothing once another panel has taken over, for example after a death, so a late close
    // cannot cover the newer screen.
    if (_currentPanel.Get() != SettingsPanel.Get())
        return;
    // The main menu stands in when no panel was showing or the remembered one is gone. Closing
    // over a pause returns to the pause panel with time still stopped.
    ShowPanel(_panelUnderSettings ? _panelUnderSettings : MainMenu);
}

void UIManagerLumo::OpenLevelCompletePanel()
{
    Show(JoystickPanel, false);
    ShowPanel(LevelCompletePanel);
    // The level flow has already moved the index on: the caption names the next level.
    UpdateLevelTexts();
}

void UIManagerLumo::OpenLevelFailedPanel()
{
    Show(JoystickPanel, false);
    ShowPanel(LevelFailedPanel);
    // With no video ready the reward button is disabled and a load is requested, through AdManager
    // when the scene has one and directly from the service when it does not.
    if (!platform::AdService::Current().IsRewardedVideoReady()) {
        if (rewardedButton)
            rewardedButton->SetInteractable(false);
        if (AdManager* ads = AdManager::Instance())
            ads->LoadRewardedVideo();
        else
            platform::AdService::Current().LoadRewardedVideo();
    }
    // The decline button is hidden first and appears after NO_THANKS_DELAY, so the reward offer
    // stands alone for 1.5 seconds.
    StartRoutine(OpenNoThanksButton());
}

platform::Routine UIManagerLumo::OpenNoThanksButton()
{
    Show(noThanksButton, false);
    // Real time: the decline button comes even while the game stands still.
    co_await platform::WaitRealtime(NO_THANKS_DELAY);
    Show(noThanksButton, true);
}

// --- HUD texts -----------------------------------------------------------------------------------------------

void UIManagerLumo::SetLevelSquare()
{
    const int n = static_cast<int>(LevelSquare.size());
    if (n == 0)
        return;
    const int level = LevelManager::Instance().CurrentLevel();
    // The row shows the block of n levels that holds the current one, and a is the place inside
    // it. With index 7 and five squares a is 2: squares 0 and 1 are passed, square 2 is current,
    // and the labels run from 6 to 10.
    const int a = level % n;
    for (int i = 0; i < n; ++i) {
        platform::SceneObject* square = LevelSquare[static_cast<std::size_t>(i)].Get();
        if (!square)
            continue;
        platform::Transform& t = square->GetTransform();
        // The children are found by position, so a square with fewer than three is reported and
        // skipped while the rest of the row is still filled in.
        if (t.ChildCount() < 3) {
            platform::Log::Warning("UIManagerLumo: level square '" + square->Name() + "' needs three children");
            continue;
        }
        t.GetChild(0)->Owner().SetActive(i < a);
        t.GetChild(1)->Owner().SetActive(i == a);
        if (auto* label = t.GetChild(2)->Owner().GetComponent<platform::Text>())
            label->SetText(std::to_string(static_cast<long long>(level) - a + i + 1));  // no wrap at the last index
    }
}

void UIManagerLumo::UpdateLevelTexts()
{
    // The index is widened before 1 is added, so the largest int cannot overflow.
    SetText(MainMenuLevelText, "SEVİYE " + std::to_string(static_cast<long long>(LevelManager::Instance().CurrentLevel()) + 1));
}

void UIManagerLumo::UpdateCoinTexts()
{
    // Both counters are written from one reading, so the HUD and the market show the same balance.
    const std::string coins = std::to_string(StatsManager::Instance().CoinAmount());
    SetText(CoinText, coins);
    SetText(MarketCoinText, coins);
}

void UIManagerLumo::SetComboText(int comboCount)
{
    if (!ComboText)
        return;
    ComboText->SetText("KOMBO\n" + std::to_string(comboCount) + "X");
    // A count of 0 hides the label, and the swell is played only for a visible one.
    ComboText->Owner().SetActive(comboCount > 0);
    if (comboCount > 0)
        PopIn(ComboText->GetTransform(), COMBO_POP_SCALE);
}

void UIManagerLumo::PopIn(platform::Transform& label, float from)
{
    // Each new count swells and settles back, so the eye catches the change.
    platform::Tween::KillTweensOf(label);
    // The earlier tween is stopped first, or two would pull at the same scale when counts come
    // quickly. Starting from a fixed size also keeps repeated pops from adding up.
    label.SetLocalScale(glm::vec3(from));
    // OutBack overshoots its target, so a label starting at 1.45 dips a little below 1 before it
    // settles there within a quarter of a second.
    platform::Tween::Scale(label, 1.0f, POP_SECONDS).SetEase(platform::Ease::OutBack);
}

void UIManagerLumo::SetFeverAlpha(float alpha)
{
    if (FeverParent)
        FeverParent->SetAlpha(alpha);
    if (FeverCircle)
        FeverCircle->SetAlpha(alpha);
    if (FeverText)
        FeverText->SetAlpha(alpha);
}

// Below the maximum the gauge has its normal colour and fades to half after a pause; at or above
// it the gauge turns to FeverColor and stays opaque. A count of 3 out of 10 fills 0.3 and will
// dim, 10 out of 10 fills 1 and will not.
void UIManagerLumo::SetFeverSliderValues(int currentFeverCount, int maxFeverCount)
{
    if (FeverCircle) {
        // A target of 0 would fill with NaN; such a gauge reads as full.
        FeverCircle->SetFillAmount(maxFeverCount > 0
                ? static_cast<float>(currentFeverCount) / static_cast<float>(maxFeverCount)
                : 1.0f);
        platform::Color color = currentFeverCount < maxFeverCount ? _defaultFeverColor : FeverColor;
        // Both stored colours carry an alpha of their own; keeping the gauge's present one leaves
        // opacity to SetFeverAlpha alone.
        color.a = FeverCircle->GetAlpha();
        FeverCircle->SetColor(color);
        // The circle's parent is switched, not the circle itself, so the gauge disappears at a
        // count of 0 and returns with the next one.
        if (platform::Transform* parent = FeverCircle->GetTransform().Parent())
            parent->Owner().SetActive(currentFeverCount > 0);
    }
    // Undoes an earlier dimming, so each change is seen at full opacity.
    SetFeverAlpha(1.0f);
    if (FeverParent && currentFeverCount > 0)
        PopIn(FeverParent->GetTransform(), currentFeverCount >= maxFeverCount ? FULL_FEVER_POP_SCALE : FEVER_POP_SCALE);
    // A dimming still pending from the last change would cut this one short: a change 0.4 seconds
    // after the previous one would fade after only 0.1 seconds. It would also dim a gauge that has
    // just become full.
    if (_feverOpacityCoroutine) {
        StopRoutine(_feverOpacityCoroutine);
        _feverOpacityCoroutine = {};
    }
    if (currentFeverCount < maxFeverCount)
        _feverOpacityCoroutine = StartRoutine(SetFeverOpacityToHalfRoutine());
}

platform::Routine UIManagerLumo::SetFeverOpacityToHalfRoutine()
{
    co_await platform::Wait(FEVER_DIM_DELAY);
    SetFeverAlpha(0.5f);
}

void UIManagerLumo::SetWaveText(int currentWave, int totalWaveCount)
{
    // A newer message replaces the one on screen and keeps its full time.
    if (_waveCoroutine)
        StopRoutine(_waveCoroutine);
    _waveCoroutine = StartRoutine(ActivateWaveTextRoutine(currentWave, totalWaveCount));
}

platform::Routine UIManagerLumo::ActivateWaveTextRoutine(int currentWave, int totalWaveCount)
{
    SetText(WaveText, "DALGA " + std::to_string(currentWave) + "/" + std::to_string(totalWaveCount));
    ShowOwner(WaveText, true);
    co_await platform::Wait(MESSAGE_SECONDS);
    SetText(WaveText, "");
    ShowOwner(WaveText, false);
    // Clearing the handle at the end marks that no message is running, so the next SetWaveText has
    // nothing to stop.
    _waveCoroutine = {};
}

void UIManagerLumo::ActivateZoneCleanedText()
{
    // An earlier run left going would hide the new message too soon: called again after 2 seconds,
    // the text would vanish 1 second later instead of 3.
    if (_zoneClearedCoroutine)
        StopRoutine(_zoneClearedCoroutine);
    _zoneClearedCoroutine = StartRoutine(ActivateZoneCleanedTextRoutine());
}

platform::Routine UIManagerLumo::ActivateZoneCleanedTextRoutine()
{
    SetText(ZoneCleanedText, "BÖLGE TEMİZLENDİ");
    ShowOwner(ZoneCleanedText, true);
    co_await platform::Wait(MESSAGE_SECONDS);
    ShowOwner(ZoneCleanedText, false);
    SetText(ZoneCleanedText, "");
    _zoneClearedCoroutine = {};
}

// --- Coins ---------------------------------------------------------------------------------------------------

void UIManagerLumo::OnCoinCollected(glm::vec3 coinPosition) { MoveCoinToCanvas(coinPosition); }

// Flies a copy of the coin template from the pickup's place on screen to the counter icon. Each
// way out ends in UpdateCoinTexts, at once when no flight is possible and on landing otherwise.
void UIManagerLumo::MoveCoinToCanvas(glm::vec3 startPosition)
{
    if (!CoinImagePrefab || !CoinImage) {
        // Nothing to fly: the counter still has to show the new balance.
        UpdateCoinTexts();
        return;
    }
    platform::Transform* parent = CoinImage->GetTransform().Parent();
    // The copy shares the counter icon's parent, so both lie under the same part of the canvas. It
    // is activated afterwards because a template may be kept inactive.
    platform::SceneObject& coin = platform::Instantiate(CoinImagePrefab->Owner(), parent);
    coin.SetActive(true);
    auto* rect = coin.GetComponent<platform::RectTransform>();
    auto* target = CoinImage->GetComponent<platform::RectTransform>();
    // The copy already exists at this point, so it has to be destroyed before leaving or it would
    // stay on the canvas.
    if (!rect || !target) {
        platform::Destroy(coin);
        UpdateCoinTexts();
        return;
    }
    if (platform::Camera* camera = platform::Camera::Main())
        rect->SetScreenPosition(glm::vec2(camera->WorldToScreenPoint(startPosition)));
    // The flight lasts a second, in which the level may be left. The callback therefore holds
    // references and tests each one on landing instead of using bare pointers.
    platform::Ref<UIManagerLumo> self(this);
    platform::Ref<platform::SceneObject> flying(coin);
    platform::Tween::ScreenMove(*rect, target->ScreenPosition(), COIN_FLIGHT_SECONDS)
        .SetEase(platform::Ease::OutQuad)
        .OnComplete([self, flying] {
            // The balance is read afresh rather than counted up by one, so several coins may land
            // in any order.
            if (self)
                self->UpdateCoinTexts();
            if (flying)
                platform::Destroy(*flying);
        });
}

// --- Level-end buttons ---------------------------------------------------------------------------------------

void UIManagerLumo::RewardedAdWatch()
{
    AdManager* ads = AdManager::Instance();
    if (ads && platform::AdService::Current().IsRewardedVideoReady()) {
        platform::Ref<UIManagerLumo> self(this);
        // The callbacks go in the order restart, pass, next. Each tests its reference first,
        // because the manager may no longer exist when the ad reports back.
        ads->ShowAd(LevelManager::Instance().CurrentLevel(),
            [self] { if (self) self->RestartLevel(); },
            [self] { if (self) self->PassLevel(); },
            [self] { if (self) self->NextLevel(); },
            true, true);
        return;
    }
    if (!ads)
        platform::Log::Warning("UIManagerLumo: the scene has no AdManager; no rewarded video can play");
    // Reached when the ad could not be shown: a video is requested and the button is disabled, so
    // that further presses do not repeat the request.
    platform::AdService::Current().LoadRewardedVideo();
    if (rewardedButton)
        rewardedButton->SetInteractable(false);
}

void UIManagerLumo::PassLevelRewarded()
{
    AdManager* ads = AdManager::Instance();
    if (ads && platform::AdService::Current().IsRewardedVideoReady()) {
        platform::Ref<UIManagerLumo> self(this);
        // Takes only the pass and next callbacks, so no outcome of this video restarts the level.
        ads->ShowRewardedVideo([self] { if (self) self->PassLevel(); }, [self] { if (self) self->NextLevel(); });
        return;
    }
    if (rewardedButton)
        rewardedButton->SetInteractable(false);
}

void UIManagerLumo::NextLevelInterstitialWatch() { NextLevel(); }

void UIManagerLumo::LoseInterstitialWatch() { RestartLevel(); }

// The three level-flow calls pass no level number: LevelManager holds the index, and OnStart reads
// it back in the next scene.
void UIManagerLumo::NextLevel() { LevelManager::Instance().LoadLevel(); }

void UIManagerLumo::RestartLevel() { LevelManager::Instance().RestartCurrentLevel(); }

void UIManagerLumo::PassLevel() { LevelManager::Instance().PassLevelWithAd(); }

// --- Registration --------------------------------------------------------------------------------------------

void UIManagerLumo::Reflect(platform::TypeBuilder<UIManagerLumo>& t)
{
    // The registered names are plain strings, so renaming a member leaves its name here unchanged.
    // A new authored field belongs both in this list and in the copy constructor.
    t.Field("GameplayPanel", &UIManagerLumo::GameplayPanel)
        .Field("LevelCompletePanel", &UIManagerLumo::LevelCompletePanel)
        .Field("ProgressionMapPanel", &UIManagerLumo::ProgressionMapPanel)
        .Field("MainMenu", &UIManagerLumo::MainMenu)
        .Field("LevelFailedPanel", &UIManagerLumo::LevelFailedPanel)
        .Field("JoystickPanel", &UIManagerLumo::JoystickPanel)
        .Field("MarketPanel", &UIManagerLumo::MarketPanel)
        .Field("LevelsPanel", &UIManagerLumo::LevelsPanel)
        .Field("LevelSquare", &UIManagerLumo::LevelSquare)
        .Field("noThanksButton", &UIManagerLumo::noThanksButton)
        .Field("rewardedButton", &UIManagerLumo::rewardedButton)
        .Field("MainMenuLevelText", &UIManagerLumo::MainMenuLevelText)
        .Field("ComboText", &UIManagerLumo::ComboText)
        .Field("WaveText", &UIManagerLumo::WaveText)
        .Field("ZoneCleanedText", &UIManagerLumo::ZoneCleanedText)
        .Field("CoinImagePrefab", &UIManagerLumo::CoinImagePrefab)
        .Field("CoinImage", &UIManagerLumo::CoinImage)
        .Field("CoinText", &UIManagerLumo::CoinText)
        .Field("FeverParent", &UIManagerLumo::FeverParent)
        .Field("FeverCircle", &UIManagerLumo::FeverCircle)
        .Field("FeverText", &UIManagerLumo::FeverText)
        .Field("FeverColor", &UIManagerLumo::FeverColor)
        .Field("GameplayLevelText", &UIManagerLumo::GameplayLevelText)
        .Field("ProgressFill", &UIManagerLumo::ProgressFill)
        .Field("PausePanel", &UIManagerLumo::PausePanel)
        .Field("SettingsPanel", &UIManagerLumo::SettingsPanel)
        .Field("GiftBoxPanel", &UIManagerLumo::GiftBoxPanel)
        .Field("GiftBoxItemImage", &UIManagerLumo::GiftBoxItemImage)
        .Field("GiftBoxItemBackgroundImage", &UIManagerLumo::GiftBoxItemBackgroundImage)
        .Field("GiftBoxEffectImage", &UIManagerLumo::GiftBoxEffectImage)
        .Field("GiftBoxItemNameText", &UIManagerLumo::GiftBoxItemNameText)
        .Field("GiftBoxItemUnlockPercentText", &UIManagerLumo::GiftBoxItemUnlockPercentText)
        .Field("OpenGiftBoxButton", &UIManagerLumo::OpenGiftBoxButton)
        .Field("MarketScenePrefab", &UIManagerLumo::MarketScenePrefab)
        .Field("MarketMainPanel", &UIManagerLumo::MarketMainPanel)
        .Field("MarketItemsParent", &UIManagerLumo::MarketItemsParent)
        .Field("MarketItemButtonPrefab", &UIManagerLumo::MarketItemButtonPrefab)
        .Field("ItemBuyButton", &UIManagerLumo::ItemBuyButton)
        .Field("ItemSelectButton", &UIManagerLumo::ItemSelectButton)
        .Field("ReturnButton", &UIManagerLumo::ReturnButton)
        .Field("ItemPriceText", &UIManagerLumo::ItemPriceText)
        .Field("MarketCategoryText", &UIManagerLumo::MarketCategoryText)
        .Field("MarketCoinText", &UIManagerLumo::MarketCoinText)
        .Field("MarketColumns", &UIManagerLumo::MarketColumns)
        .Field("MarketSpacing", &UIManagerLumo::MarketSpacing)
        .Method("OpenGameplayPanel", &UIManagerLumo::OpenGameplayPanel)
        .Method("OpenMainMenu", &UIManagerLumo::OpenMainMenu)
        .Method("OpenProgressionMapPanel", &UIManagerLumo::OpenProgressionMapPanel)
        .Method("OpenLevelCompletePanel", &UIManagerLumo::OpenLevelCompletePanel)
        .Method("OpenLevelFailedPanel", &UIManagerLumo::OpenLevelFailedPanel)
        .Method("OpenPausePanel", &UIManagerLumo::OpenPausePanel)
        .Method("ResumeGame", &UIManagerLumo::ResumeGame)
        .Method("RestartFromPause", &UIManagerLumo::RestartFromPause)
        .Method("GoHome", &UIManagerLumo::GoHome)
        .Method("OpenSettingsPanel", &UIManagerLumo::OpenSettingsPanel)
        .Method("CloseSettingsPanel", &UIManagerLumo::CloseSettingsPanel)
        .Method("SetComboText", &UIManagerLumo::SetComboText)
        .Method("ActivateZoneCleanedText", &UIManagerLumo::ActivateZoneCleanedText)
        .Method("RewardedAdWatch", &UIManagerLumo::RewardedAdWatch)
        .Method("PassLevelRewarded", &UIManagerLumo::PassLevelRewarded)
        .Method("NextLevelInterstitialWatch", &UIManagerLumo::NextLevelInterstitialWatch)
        .Method("LoseInterstitialWatch", &UIManagerLumo::LoseInterstitialWatch)
        .Method("NextLevel", &UIManagerLumo::NextLevel)
        .Method("RestartLevel", &UIManagerLumo::RestartLevel)
        .Method("PassLevel", &UIManagerLumo::PassLevel)
        .Method("CloseMarketPanel", &UIManagerLumo::CloseMarketPanel)
        .Method("OnBuyItemButtonClicked", &UIManagerLumo::OnBuyItemButtonClicked)
        .Method("OnSelectItemButtonClicked", &UIManagerLumo::OnSelectItemButtonClicked)
        .Method("OnOpenGiftBoxButtonClicked", &UIManagerLumo::OnOpenGiftBoxButtonClicked);
}

}  // namespace Rolvand::Scripts::UI
