#pragma once

#include <string>

#include "game/economy/market_category.h"
#include "platform/scene/ref.h"

namespace platform {
class SceneObject;
}

namespace Rolvand::Scripts::Market {

// An item of the market: a ball or a character skin. IsUnlocked is the one field that changes while the game
// runs; StatsManager keeps it in the store.
struct UnlockableItem : platform::Record {
    bool IsUnlocked = false;
    std::string ItemName;
    platform::Sprite ItemSprite;
    platform::Sprite WinScreenBallSprite;
    const Rolvand::Scripts::Market::MarketCategory* MarketCategory = nullptr;
    platform::Ref<platform::SceneObject> MarketPrefab;  // the showroom model
    bool IsPurchasable = false;
    int MarketPrice = 0;
    bool IsGiftBoxItem = false;
    int GiftBoxPoint = 0;

    static void Reflect(platform::TypeBuilder<UnlockableItem>& t);
};

}  // namespace Rolvand::Scripts::Market
