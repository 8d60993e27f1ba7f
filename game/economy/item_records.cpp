/*
 * Binds field names to the members of the market's record types and of the character record
 * through the platform's TypeBuilder. Balls and characters first name UnlockableItem as their
 * base, so the fields common to sold items are listed once. The names are plain strings, separate
 * from the C++ members: renaming a member leaves the field name as it was, and changing a string
 * changes the name the data must use.
 */
#include "game/economy/ball_data.h"
#include "game/player/character_data.h"

namespace Rolvand::Scripts::Market {
namespace {
// Prices and gift-box points: far above anything in the market, well inside the coin balance's int.
constexpr double MAX_PRICE = 1e9;
}  // namespace

void MarketCategory::Reflect(platform::TypeBuilder<MarketCategory>& t)
{
    t.Field("Name", &MarketCategory::Name)
        .Field("Color", &MarketCategory::Color)
        .Field("PanelSprite", &MarketCategory::PanelSprite)
        .Field("ButtonSprite", &MarketCategory::ButtonSprite);
}

// IsUnlocked here is the authored starting state; StatsManager overwrites it when the store has an
// entry for the item. The lower bound of 0 matters for prices because BuyItem subtracts them, and
// a negative one would add coins. A GiftBoxPoint of 0 is within range, and StatsManager counts it
// as 1 before dividing.
void UnlockableItem::Reflect(platform::TypeBuilder<UnlockableItem>& t)
{
    t.Field("IsUnlocked", &UnlockableItem::IsUnlocked)
        .Field("ItemName", &UnlockableItem::ItemName)
        .Field("ItemSprite", &UnlockableItem::ItemSprite)
        .Field("WinScreenBallSprite", &UnlockableItem::WinScreenBallSprite)
        .Field("MarketCategory", &UnlockableItem::MarketCategory)
        .Field("MarketPrefab", &UnlockableItem::MarketPrefab)
        .Field("IsPurchasable", &UnlockableItem::IsPurchasable)
        .Field("MarketPrice", &UnlockableItem::MarketPrice).Range(0, MAX_PRICE)
        .Field("IsGiftBoxItem", &UnlockableItem::IsGiftBoxItem)
        .Field("GiftBoxPoint", &UnlockableItem::GiftBoxPoint).Range(0, MAX_PRICE);
}

// The normal and fever values are parallel sets, so a tuning value added to one usually needs its
// twin in the other.
void BallData::Reflect(platform::TypeBuilder<BallData>& t)
{
    t.Base<UnlockableItem>()
        .Field("BallPrefab", &BallData::BallPrefab)
        .Field("RangeEvaluator", &BallData::RangeEvaluator)
        .Field("VelocityEvaluator", &BallData::VelocityEvaluator)
        .Field("FeverRangeEvaluator", &BallData::FeverRangeEvaluator)
        .Field("FeverVelocityEvaluator", &BallData::FeverVelocityEvaluator)
        .Field("ScaleRange", &BallData::ScaleRange)
        .Field("FeverScaleRange", &BallData::FeverScaleRange)
        .Field("MassRange", &BallData::MassRange)
        .Field("FeverMassRange", &BallData::FeverMassRange)
        .Field("MassUpSpeed", &BallData::MassUpSpeed)
        .Field("FeverMassUpSpeed", &BallData::FeverMassUpSpeed)
        .Field("ShowIndicator", &BallData::ShowIndicator)
        .Field("SlowDownWhenEnemyStick", &BallData::SlowDownWhenEnemyStick)
        .Field("EnemyCanGoAround", &BallData::EnemyCanGoAround)
        .Field("EnemyCanGoAroundActivationLevel", &BallData::EnemyCanGoAroundActivationLevel);
}

}  // namespace Rolvand::Scripts::Market

namespace Rolvand::Scripts::Character {

// Required and WithComponent follow the PlayerPrefab field and qualify it, so a field added to
// this chain belongs before it or after both of them.
void CharacterData::Reflect(platform::TypeBuilder<CharacterData>& t)
{
    // The hero is made from this template: anything but a character (a coin, nothing) leaves a level unplayable.
    t.Base<Market::UnlockableItem>()
        .Field("PlayerPrefab", &CharacterData::PlayerPrefab)
        .Required()
        .WithComponent("Character");
}

}  // namespace Rolvand::Scripts::Character
