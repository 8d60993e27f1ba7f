#pragma once

#include "platform/scene/type_registry.h"
#include "platform/base/event.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace platform {
class Collider;
}

namespace Rolvand::Scripts::Market {

// A collectable worth Value() coins. The character or a ball that touches it collects it; a dying enemy or the
// coin chest collects one in code. Collecting raises OnCoinCollected, which credits the balance (StatsManager),
// flies a coin to the HUD counter and counts the finish line's group down.
//
// Requirements:
// - A coin is collected once: its collider goes off and its object deactivates in Collect, so a second touch
//   in the same physics step (a ball and the character together) finds it collected.
// - Listeners may read the coin (its Value, its position) while the event runs; the object deactivates after.
class Coin final : public platform::Behaviour {
public:
    // Authored.
    int value = 1;
    bool moveUpDown = false;  // bob up and down
    bool makeImpact = true;   // a light haptic pulse when collected
    float _moveDuration = 0.5f;  // seconds of one bobbing move

    static constexpr float BOB_HEIGHT = 3.0f;  // local y the bobbing moves to and from

    static inline platform::Event<Coin&> OnCoinCollected;

    Coin() = default;
    // A copy takes the authored fields; it is not collected.
    Coin(const Coin& other);

    static void Reflect(platform::TypeBuilder<Coin>& t);

    int Value() const { return value; }
    bool IsCollected() const { return _isCollected; }

    void Init(int valueParam, bool makeImpactParam, bool moveUpDownParam);
    void Collect();

private:
    void OnCreate() override;
    void OnEnable() override;
    void OnStart() override;
    void OnTriggerEnter(platform::Collider& other) override;

    platform::Ref<platform::Collider> _collider;
    bool _isCollected = false;
};

}  // namespace Rolvand::Scripts::Market
