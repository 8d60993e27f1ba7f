/*
 * Holds the player's coins, gift-box progress, item ownership and selection, and keeps them in
 * step with the key-value store. OnCreate loads them in the one surviving instance; OnEnable then
 * listens for completed levels and collected coins. Ownership, selection and gift-box points are
 * written as they change, but AddCoins changes memory only, and the balance is written on a
 * purchase, a pause, a quit or a coin collected after the level's end. Selections are stored as
 * positions in the catalogues, so reordering a catalogue changes what a stored selection means.
 */
#include "game/economy/stats_manager.h"

#include <algorithm>
#include <climits>

#include "game/level/level_manager.h"
#include "game/level_objects/coin.h"
#include "platform/base/log.h"
#include "platform/scene/world.h"
#include "platform/store/store.h"

namespace Rolvand::Scripts::Managers {

using Character::CharacterData;
using Market::BallData;
using Market::MarketCategory;
using Market::UnlockableItem;

// Tries the cached instance, then one in the scene, then makes a new one. An instance made here
// has no authored catalogues, so it has no current character or ball.
StatsManager& StatsManager::Instance()
{
    if (_instance)
        return *_instance;
    if (StatsManager* found = platform::FindObjectOfType<StatsManager>()) {
        _instance = found;
        return *found;
    }
    return platform::SceneObject::Create("StatsManager").AddComponent<StatsManager>();
}

void StatsManager::OnCreate()
{
    // A second instance leaves before it reads the store or touches the items.
    if (_instance && _instance.Get() != this) {
        platform::Destroy(Owner());
        return;
    }
    _instance = this;
    Owner().MarkPersistent();

    platform::KeyValueStore& store = platform::Store::Current();
    _coinAmount = store.GetInt(COIN, 0);
    _giftBoxPoint = store.GetInt(GIFT_BOX_POINT, 0);
    // Ownership has to be loaded before the gift-box target is chosen below, or an item won in an
    // earlier run would be picked again.
    LoadUnlockedStates();
    _currentCharacter = SelectStored(characterDatas, CURRENT_CHARACTER, _currentCharacterIndex);
    _currentBall = SelectStored(ballDatas, CURRENT_BALL, _currentBallIndex);
    UpdateTargetGiftBoxItem();
}

void StatsManager::OnDestroy()
{
    // A duplicate being destroyed must not clear the pointer to the survivor.
    if (_instance.Get() == this)
        _instance.Reset();
}

void StatsManager::OnEnable()
{
    _levelCompleted = LevelManager::OnLevelCompleted.Add([this](int level) { OnLevelCompleted(level); });
    // A copy that is about to remove itself must not credit a coin a second time.
    if (_instance.Get() == this)
        _coinCollected = Market::Coin::OnCoinCollected.Add([this](Market::Coin& coin) {
            AddCoins(coin.Value());
            // The level's end has been saved already: what it still pays (the finish's coins, a coin caught
            // in the same frame) is written at once, or a program ended now would lose coins the player saw.
            if (LevelManager::HasInstance() && LevelManager::Instance().IsLevelEnded())
                SaveCoinAmount();
        });
}

// The callbacks capture this object, so they are released here rather than left to fire on a
// disabled one.
void StatsManager::OnDisable()
{
    _levelCompleted.Reset();
    _coinCollected.Reset();
}

// Returns the selected entry and writes its position to index. A stored 7 in a catalogue of 5
// becomes 0 in memory, while the store keeps 7 until the next selection. An empty catalogue gives
// null and leaves the index as stored.
template <class T>
T* StatsManager::SelectStored(const std::vector<T*>& catalogue, const char* key, int& index)
{
    index = platform::Store::Current().GetInt(key, 0);
    if (catalogue.empty())
        return nullptr;
    if (index < 0 || index >= static_cast<int>(catalogue.size())) {
        // The catalogue shrank under a stored selection: start again from the first item.
        platform::Log::Warning(std::string("Stored ") + key + " " + std::to_string(index) + " is not in the catalogue of " +
            std::to_string(catalogue.size()) + "; selecting the first");
        index = 0;
    }
    return catalogue[static_cast<std::size_t>(index)];
}

void StatsManager::LoadUnlockedStates()
{
    platform::KeyValueStore& store = platform::Store::Current();
    auto load = [&](UnlockableItem* item) {
        // Without a key the authored IsUnlocked stands, which is how items owned from the start
        // stay owned in a fresh store. An item present in two lists is loaded twice from the same
        // key, with the same result.
        if (item && store.HasKey(UNLOCKED_PREFIX + item->Id()))
            item->IsUnlocked = store.GetInt(UNLOCKED_PREFIX + item->Id(), 0) != 0;
    };
    std::for_each(giftBoxItems.begin(), giftBoxItems.end(), load);
    std::for_each(ballDatas.begin(), ballDatas.end(), load);
    std::for_each(characterDatas.begin(), characterDatas.end(), load);
}

// Ownership changes go through here so that the item and the store cannot disagree.
void StatsManager::SetUnlocked(UnlockableItem& item, bool unlocked)
{
    item.IsUnlocked = unlocked;
    platform::Store::Current().SetInt(UNLOCKED_PREFIX + item.Id(), unlocked ? 1 : 0);
}

void StatsManager::AddCoins(int value)
{
    // Added in 64 bits and clamped, because int overflow is undefined: 2147483647 plus 10 stays
    // 2147483647. The clamp guards only the int range, so a negative value can take the balance
    // below zero.
    const long long sum = static_cast<long long>(_coinAmount) + value;
    _coinAmount = static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
}

void StatsManager::SaveCoinAmount() { platform::Store::Current().SetInt(COIN, _coinAmount); }

// A phone ends a paused app without asking: what was earned is written before that can happen.
void StatsManager::OnAppPause(bool paused)
{
    if (paused && _instance.Get() == this)
        SaveCoinAmount();
}

void StatsManager::OnAppQuit()
{
    if (_instance.Get() == this)
        SaveCoinAmount();
}

// The target is the first locked item in list order, so the order of giftBoxItems is the order in
// which prizes are won. Null means none is left.
void StatsManager::UpdateTargetGiftBoxItem()
{
    const auto next = std::find_if(giftBoxItems.begin(), giftBoxItems.end(),
        [](const UnlockableItem* item) { return item && !item->IsUnlocked; });
    _targetGiftBoxItem = next == giftBoxItems.end() ? nullptr : *next;
    if (!_targetGiftBoxItem)
        platform::Log::Info("Gift Box Items are finished");
}

void StatsManager::IncreaseGiftBoxPoint()
{
    if (_targetGiftBoxItem && _targetGiftBoxItem->IsGiftBoxItem) {
        ++_giftBoxPoint;
        // At least 1, so a target of 0 points cannot divide by zero.
        const int target = std::max(1, _targetGiftBoxItem->GiftBoxPoint);
        // Truncated, not rounded: 1 point of 3 gives 33 and 3 of 4 give 75. Points beyond the
        // target are not capped, so 5 of 4 give 125.
        const int percent = static_cast<int>(static_cast<float>(_giftBoxPoint) / static_cast<float>(target) * 100.0f);
        OnGiftBoxChanged.Raise(_targetGiftBoxItem, percent, false);
        platform::Store::Current().SetInt(GIFT_BOX_POINT, _giftBoxPoint);
    } else {
        // The last argument tells listeners that there is no gift-box progress to show; the target
        // passed with it may be null.
        OnGiftBoxChanged.Raise(_targetGiftBoxItem, 0, true);
    }
}

void StatsManager::OnLevelCompleted(int) { IncreaseGiftBoxPoint(); }

void StatsManager::UpdateTargetGiftBoxItemFromUI()
{
    if (!_targetGiftBoxItem)
        return;
    // The order matters: SelectUnlockableItem refuses a locked item, and UpdateTargetGiftBoxItem
    // would find the same item again if it were still locked.
    SetUnlocked(*_targetGiftBoxItem, true);
    SelectUnlockableItem(*_targetGiftBoxItem);
    UpdateTargetGiftBoxItem();
    _giftBoxPoint = 0;
    // Stored now: a relaunch must not find a full box again for an item already won.
    platform::Store::Current().SetInt(GIFT_BOX_POINT, 0);
}

// Position, pointer and stored value change together. A locked item, or one missing from its
// catalogue, leaves the current selection as it was.
void StatsManager::SelectUnlockableItem(UnlockableItem& item)
{
    if (!item.IsUnlocked)
        return;
    if (auto* character = dynamic_cast<CharacterData*>(&item)) {
        const auto it = std::find(characterDatas.begin(), characterDatas.end(), character);
        if (it == characterDatas.end())
            return;
        _currentCharacterIndex = static_cast<int>(it - characterDatas.begin());
        _currentCharacter = *it;
        platform::Store::Current().SetInt(CURRENT_CHARACTER, _currentCharacterIndex);
    } else if (auto* ball = dynamic_cast<BallData*>(&item)) {
        const auto it = std::find(ballDatas.begin(), ballDatas.end(), ball);
        if (it == ballDatas.end())
            return;
        _currentBallIndex = static_cast<int>(it - ballDatas.begin());
        _currentBall = *it;
        platform::Store::Current().SetInt(CURRENT_BALL, _currentBallIndex);
    }
}

// True means the item is owned afterwards. An item already owned costs nothing and is not selected
// by this call. With 500 coins a price of 300 leaves 200, and a price equal to the balance is
// accepted.
bool StatsManager::BuyItem(UnlockableItem& item)
{
    if (item.IsUnlocked)
        return true;
    if (_coinAmount < item.MarketPrice)
        return false;
    _coinAmount -= item.MarketPrice;
    SaveCoinAmount();
    // Unlocking comes before selecting, which ignores locked items.
    SetUnlocked(item, true);
    SelectUnlockableItem(item);
    return true;
}

// A category is recognised by the current character's or ball's own category, so with neither
// selected the result is empty. The whole catalogue is returned, including null entries, which
// callers must skip.
std::vector<UnlockableItem*> StatsManager::GetItemsByCategory(const MarketCategory* category) const
{
    if (_currentCharacter && category == _currentCharacter->MarketCategory)
        return {characterDatas.begin(), characterDatas.end()};
    if (_currentBall && category == _currentBall->MarketCategory)
        return {ballDatas.begin(), ballDatas.end()};
    return {};
}

UnlockableItem* StatsManager::GetCurrentItemByCategory(const MarketCategory* category) const
{
    if (_currentCharacter && category == _currentCharacter->MarketCategory)
        return _currentCharacter;
    if (_currentBall && category == _currentBall->MarketCategory)
        return _currentBall;
    return nullptr;
}

// True only for the very object that is selected in its category, as pointers are compared.
bool StatsManager::IsSelectedItem(const UnlockableItem& item) const
{
    return GetCurrentItemByCategory(item.MarketCategory) == &item;
}

// Only purchasable characters and the gift-box items are locked, in memory and in the store. A
// ball is affected only if it is also a gift-box item.
void StatsManager::ClearUnlockableItemDatas()
{
    for (CharacterData* c : characterDatas)
        if (c && c->IsPurchasable)
            SetUnlocked(*c, false);
    for (UnlockableItem* item : giftBoxItems)
        if (item)
            SetUnlocked(*item, false);
}

// Empties the store only: the values already loaded stay in memory, and a later save writes them
// again.
void StatsManager::ClearStore() { platform::Store::Current().DeleteAll(); }

void StatsManager::Reflect(platform::TypeBuilder<StatsManager>& t)
{
    t.Field("giftBoxItems", &StatsManager::giftBoxItems)
        .Field("ballDatas", &StatsManager::ballDatas)
        .Field("characterDatas", &StatsManager::characterDatas)
        .Method("AddCoins", &StatsManager::AddCoins)
        .Method("ClearUnlockableItemDatas", &StatsManager::ClearUnlockableItemDatas)
        .Method("ClearStore", &StatsManager::ClearStore);
}

}  // namespace Rolvand::Scripts::Managers
