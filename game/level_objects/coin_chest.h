#pragma once

#include <vector>

#include "platform/scene/type_registry.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"
#include "platform/scene/scene_object.h"

namespace platform {
class Animator;
class Collider;
class ParticleSystem;
}  // namespace platform

namespace Rolvand::Scripts::InGame {
class FinishLine;
}

namespace Rolvand::Scripts::Market {

class CoinPool;

// A chest that opens when the ball rolls into it: it swallows the ball, plays its effects and pours
// CoinSpawnCount pooled coins of PerCoinValue into the balance over CoinCollectDuration, then completes the
// level through the finish line.
//
// Requirements:
// - It opens once, however many of the ball's spheres touch it.
// - A pool that gives no coin (not extendable and run dry) costs that coin only: the payout goes on with the
//   coins it gets, keeps its rhythm, and the level still completes. A chest without a pool pays nothing and
//   does not complete the level.
// - The payout keeps to its own clock: the last wait ends CoinCollectDuration after the opening.
// - The coins are not returned to the pool: a collected coin only deactivates itself.
class CoinChest final : public platform::Behaviour {
public:
    static constexpr int IMPACT_EVERY = 10;  // the 1st, 11th, 21st … coin pulses

    // Authored.
    platform::Ref<Market::CoinPool> CoinPool;
    platform::Ref<platform::SceneObject> CoinSpawnPoint;
    int CoinSpawnCount = 20;
    int PerCoinValue = 5;
    float CoinCollectDuration = 1.0f;  // seconds of the whole payout

    static const int IsOpen;

    CoinChest() = default;
    // A copy takes the authored fields; it is closed.
    CoinChest(const CoinChest& other);

    static void Reflect(platform::TypeBuilder<CoinChest>& t);

    bool IsOpened() const { return _isOpened; }
    int PaidCoinCount() const { return _paidCoinCount; }

private:
    void OnCreate() override;
    void OnTriggerEnter(platform::Collider& other) override;

    platform::Routine CollectCoinsRoutine();

    platform::Ref<platform::Animator> _animator;
    platform::Ref<platform::Collider> _collider;
    std::vector<platform::Ref<platform::ParticleSystem>> _particles;
    platform::Ref<InGame::FinishLine> _finishLine;
    bool _isOpened = false;
    int _paidCoinCount = 0;
};

}  // namespace Rolvand::Scripts::Market
