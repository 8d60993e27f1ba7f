/*
 * Pays out a coin chest in two stages. The ball's touch marks the chest opened, shuts its
 * collider, destroys the ball and starts a routine; the routine then takes coins from the pool one
 * by one, collects each in code and finally calls the finish line. The coins reach the rest of the
 * game through Coin::Collect, the same path a touched coin takes.
 */
#include "game/level_objects/coin_chest.h"

#include <algorithm>
#include <string>

#include "game/enemies/coin_pool.h"
#include "game/level_objects/coin.h"
#include "game/level_objects/finish_line.h"
#include "game/player/ball.h"
#include "platform/animation/animator.h"
#include "platform/graphics/particle_system.h"
#include "platform/physics/collider.h"
#include "platform/base/log.h"
#include "platform/base/time.h"
#include "platform/scene/world.h"

namespace Rolvand::Scripts::Market {

const int CoinChest::IsOpen = platform::Animator::StringToHash("IsOpen");

CoinChest::CoinChest(const CoinChest& other)
    : Behaviour(other),
      CoinPool(other.CoinPool),
      CoinSpawnPoint(other.CoinSpawnPoint),
      CoinSpawnCount(other.CoinSpawnCount),
      PerCoinValue(other.PerCoinValue),
      CoinCollectDuration(other.CoinCollectDuration)
{
}

void CoinChest::Reflect(platform::TypeBuilder<CoinChest>& t)
{
    t.Field("CoinPool", &CoinChest::CoinPool);
    t.Field("CoinSpawnPoint", &CoinChest::CoinSpawnPoint);
    t.Field("CoinSpawnCount", &CoinChest::CoinSpawnCount).Range(0, Others::ObjectPoolBase::MAX_POOL_SIZE);
    t.Field("PerCoinValue", &CoinChest::PerCoinValue);
    t.Field("CoinCollectDuration", &CoinChest::CoinCollectDuration);
}

void CoinChest::OnCreate()
{
    _animator = GetComponent<platform::Animator>();
    _collider = GetComponent<platform::Collider>();
    _particles.clear();
    for (platform::ParticleSystem* p : Owner().GetComponentsInChildren<platform::ParticleSystem>(true))
        _particles.emplace_back(p);
    _finishLine = platform::FindObjectOfType<InGame::FinishLine>();
}

void CoinChest::OnTriggerEnter(platform::Collider& other)
{
    if (_isOpened || !other.Owner().CompareTag("Ball"))
        return;
    _isOpened = true;
    if (_animator)
        _animator->SetBool(IsOpen, true);
    if (_collider)
        _collider->SetEnabled(false);
    if (InGame::Ball* ball = other.Owner().GetComponentInParent<InGame::Ball>())
        ball->DestroySelf();
    for (const auto& p : _particles)
        if (p)
            p->Play();
    if (CoinPool)
        StartRoutine(CollectCoinsRoutine());
}

platform::Routine CoinChest::CollectCoinsRoutine()
{
    // 20 coins over 1 second give 0.05 s each. A count of 0 avoids the division, skips the loop
    // and goes straight on to finishing the level.
    const float interval = CoinSpawnCount > 0 ? CoinCollectDuration / static_cast<float>(CoinSpawnCount) : 0.0f;
    // Each wait ends on a frame, a little after it is due; waiting for the next coin's own time instead of a
    // fresh interval keeps those overshoots from adding up, so the payout lasts CoinCollectDuration.
    const float start = platform::Time::Now();
    int missing = 0;
    for (int i = 0; i < CoinSpawnCount; ++i) {
        // The pool reference is tested on each turn because it may have gone during the wait.
        Coin* coin = CoinPool ? CoinPool->Get() : nullptr;
        if (coin) {
            platform::Transform& t = coin->GetTransform();
            t.SetPosition(CoinSpawnPoint ? CoinSpawnPoint->GetTransform().Position() : GetTransform().Position());
            // Activation has to come before Collect: the coin's OnEnable clears its collected
            // flag, and a reused coin with that flag still set would be ignored by Collect.
            coin->Owner().SetActive(true);
            coin->Init(PerCoinValue, i % IMPACT_EVERY == 0, false);
            coin->Collect();
            ++_paidCoinCount;
        } else {
            ++missing;
        }
        // With a 0.05 s interval, coin i = 4 ends its wait at start + 0.25; if the previous wait
        // ran on to 0.22, this one lasts 0.03. When the due time has already passed, the wait is
        // 0.
        const float due = start + interval * static_cast<float>(i + 1);
        co_await platform::Wait(std::max(0.0f, due - platform::Time::Now()));
    }
    if (missing > 0)
        platform::Log::Warning("CoinChest: the coin pool gave " + std::to_string(CoinSpawnCount - missing) + " of " +
            std::to_string(CoinSpawnCount) + " coins");
    // A second lookup, for a finish line that was not found in OnCreate or has been destroyed
    // since.
    if (!_finishLine)
        _finishLine = platform::FindObjectOfType<InGame::FinishLine>();
    if (_finishLine)
        _finishLine->FinishLevel();
}

}  // namespace Rolvand::Scripts::Market
