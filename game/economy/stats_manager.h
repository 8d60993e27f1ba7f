#pragma once

#include <string>
#include <vector>

#include "game/economy/ball_data.h"
#include "game/player/character_data.h"
#include "platform/base/event.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace Rolvand::Scripts::Managers {

// The player's economy: the coin balance, the two catalogues of skins with the selected item of each, and the
// gift box, which gives the next gift item for free after a number of completed levels.
//
// Stored: "Coin" (at every level end and load, purchase, app pause and quit, and for each coin paid after a
// level's end), "GiftBoxPoint", "CurrentCharacter", "CurrentBall" (indexes into the catalogues), and, for every
// item whose ownership changed, "Unlocked:<item id>" (1 owned, 0 not), so that a relaunch keeps what the player
// bought or won. Items without such a key keep their authored IsUnlocked.
class StatsManager final : public platform::Behaviour {
public:
    static constexpr const char* COIN = "Coin";
    static constexpr const char* GIFT_BOX_POINT = "GiftBoxPoint";
    static constexpr const char* CURRENT_CHARACTER = "CurrentCharacter";
    static constexpr const char* CURRENT_BALL = "CurrentBall";
    static constexpr const char* UNLOCKED_PREFIX = "Unlocked:";

    // Authored. The records are shared content; only their IsUnlocked changes.
    std::vector<Market::UnlockableItem*> giftBoxItems;
    std::vector<Market::BallData*> ballDatas;
    std::vector<Character::CharacterData*> characterDatas;

    static StatsManager& Instance();
    static bool HasInstance() { return static_cast<bool>(_instance); }

    int CoinAmount() const { return _coinAmount; }
    Market::BallData* CurrentBall() const { return _currentBall; }
    Character::CharacterData* CurrentCharacter() const { return _currentCharacter; }
    int GiftBoxPoint() const { return _giftBoxPoint; }
    Market::UnlockableItem* TargetGiftBoxItem() const { return _targetGiftBoxItem; }
    const std::vector<Market::BallData*>& BallDatas() const { return ballDatas; }
    const std::vector<Character::CharacterData*>& CharacterDatas() const { return characterDatas; }

    void SaveCoinAmount();
    bool BuyItem(Market::UnlockableItem& item);
    void SelectUnlockableItem(Market::UnlockableItem& item);
    std::vector<Market::UnlockableItem*> GetItemsByCategory(const Market::MarketCategory* category) const;
    Market::UnlockableItem* GetCurrentItemByCategory(const Market::MarketCategory* category) const;
    bool IsSelectedItem(const Market::UnlockableItem& item) const;
    // The player opens a full gift box.
    void UpdateTargetGiftBoxItemFromUI();

    // Developer maintenance; the game never calls these.
    void ClearUnlockableItemDatas();
    void ClearStore();

    // Adds a collected coin's value to the balance (in memory; saved at the next level end, level load,
    // purchase, app pause or quit). A sum beyond the int range saturates: the balance never wraps to a negative
    // number that would then be saved.
    void AddCoins(int value);

    // The gift box's display: the UI manager listens (item, percent, isNull).
    static inline platform::Event<Market::UnlockableItem*, int, bool> OnGiftBoxChanged;

    static void Reflect(platform::TypeBuilder<StatsManager>& t);

private:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnAppPause(bool paused) override;
    void OnAppQuit() override;

    void UpdateTargetGiftBoxItem();
    void IncreaseGiftBoxPoint();
    void OnLevelCompleted(int level);
    void SetUnlocked(Market::UnlockableItem& item, bool unlocked);
    void LoadUnlockedStates();
    template <class T>
    T* SelectStored(const std::vector<T*>& catalogue, const char* key, int& index);

    static inline platform::Ref<StatsManager> _instance;

    int _giftBoxPoint = 0;
    Market::UnlockableItem* _targetGiftBoxItem = nullptr;
    Market::BallData* _currentBall = nullptr;
    Character::CharacterData* _currentCharacter = nullptr;
    int _coinAmount = 0;
    int _currentCharacterIndex = 0;
    int _currentBallIndex = 0;
    platform::Subscription _levelCompleted;
    platform::Subscription _coinCollected;
};

}  // namespace Rolvand::Scripts::Managers
