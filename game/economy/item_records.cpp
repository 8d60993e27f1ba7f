#include "game/economy/ball_data.h"
#include "game/player/character_data.h"

namespace Rolvand::Scripts::Market {

void MarketCategory::Reflect(platform::TypeBuilder<MarketCategory>& t)
{
    t.Field("Name", &MarketCategory::Name)
        .Field("Color", &MarketCategory::Color)
        .Field("PanelSprite", &MarketCategory::PanelSprite)
        .Field("ButtonSprite", &MarketCategory::ButtonSprite);
}

void UnlockableItem::Reflect(platform::TypeBuilder<UnlockableItem>& t)
{
    t.Field("IsUnlocked", &UnlockableItem::IsUnlocked)
        .Field("ItemName", &UnlockableItem::ItemName)
        .Field("ItemSprite", &UnlockableItem::ItemSprite)
        .Field("WinScreenBallSprite", &UnlockableItem::WinScreenBallSprite)
        .Field("MarketCategory", &UnlockableItem::MarketCategory)
        .Field("MarketPrefab", &UnlockableItem::MarketPrefab)
        .Field("IsPurchasable", &UnlockableItem::IsPurchasable)
        .Field("MarketPrice", &UnlockableItem::MarketPrice)
        .Field("IsGiftBoxItem", &UnlockableItem::IsGiftBoxItem)
        .Field("GiftBoxPoint", &UnlockableItem::GiftBoxPoint);
}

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

void CharacterData::Reflect(platform::TypeBuilder<CharacterData>& t)
{
    t.Base<Market::UnlockableItem>().Field("PlayerPrefab", &CharacterData::PlayerPrefab);
}

}  // namespace Rolvand::Scripts::Character
