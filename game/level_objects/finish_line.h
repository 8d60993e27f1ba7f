#pragma once

#include <glm/vec3.hpp>

#include "platform/scene/type_registry.h"
#include "platform/base/event.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"
#include "platform/scene/scene_object.h"

namespace platform {
class AudioSource;
class Collider;
}

namespace Rolvand::Scripts::Market {
class Coin;
}

namespace Rolvand::Scripts::UI {
class UIManagerLumo;
}

namespace Rolvand::Scripts::InGame {

// The end of a level. It completes the level when the character walks into it, when the spawners report
// every enemy cleaned, on a bonus level when the last coin of its group is collected, or when the coin chest
// has paid out; it lays out its coin group when the waves are cleared (at once on a bonus level), and a
// second after the finish it shows the confetti and the level-complete panel.
//
// A gated line is shut until the level's fight is won: its collider is solid (walking into it completes
// nothing) and its gate stands in front of it; when the last wave is cleared (or, with gateZone set, that zone)
// the gate sinks with a sound and an effect and the line opens. The level's completion reward is paid when it
// completes, whatever completed it.
//
// Requirements:
// - A level completes once: whichever trigger comes first completes it, the others do nothing. Completing
//   twice would store the level after next and skip a level.
// - Every collected coin counts the group down, whatever it came from (a chest, an enemy, the group).
// - The collider must be a trigger volume for crossing the line to count.
class FinishLine final : public platform::Behaviour {
public:
    static constexpr float PANEL_DELAY = 1.0f;     // seconds from the finish to the level-complete panel
    static constexpr float GATE_DROP = -5.0f;      // the gate's local y once open
    static constexpr float GATE_SECONDS = 1.5f;

    // Authored.
    platform::Ref<platform::SceneObject> confetti;           // hidden until the panel opens
    platform::Ref<platform::SceneObject> gate;
    platform::Ref<platform::SceneObject> coinsParentPrefab;  // a template whose direct children are coins
    glm::vec3 coinsSpawnPosition{0.0f, -2.0f, -4.0f};        // local, under the finish line
    bool isBonusLevel = false;
    bool gated = false;                                      // shut until the waves (or gateZone) are cleared
    int gateZone = -1;                                       // a zone whose clearing opens the gate; -1: the waves
    platform::Ref<platform::SceneObject> gateEffect;         // shown (and so played) when the gate opens
    platform::Ref<platform::AudioSource> gateSound;          // played when the gate opens, if sound is on
    int CompletionReward = 0;                                // coins paid when the level completes

    FinishLine() = default;
    // A copy takes the authored fields; it has not finished.
    FinishLine(const FinishLine& other);

    static void Reflect(platform::TypeBuilder<FinishLine>& t);

    void FinishLevel();

    // What the spawners' events reach (listened to while active).
    void OnWavesCleaned();
    void OnAllEnemiesCleaned();

    int CoinAmount() const { return _coinAmount; }
    // Coins collected in the level so far, from any source (what the level paid besides its reward).
    int LevelCoins() const { return _levelCoins; }
    // Crossing the line completes the level (always, for a line that is not gated).
    bool IsOpen() const { return !gated || _isGateOpen; }
    bool IsLevelFinished() const { return _isLevelFinished; }
    platform::SceneObject* CoinGroup() const { return _coinGroup.Get(); }

private:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;
    void OnTriggerEnter(platform::Collider& other) override;

    void SpawnCoins();
    void OnCoinCollected(Market::Coin& coin);
    void OpenLevelCompletePanel();
    void OpenGate();
    void OnZoneCleaned(int zone);

    int _coinAmount = 0;
    int _levelCoins = 0;
    bool _isLevelFinished = false;
    bool _isGateOpen = false;
    platform::Ref<UI::UIManagerLumo> _uiManager;
    platform::Ref<platform::Collider> _collider;
    platform::Ref<platform::SceneObject> _coinGroup;

    platform::Subscription _wavesCleaned;
    platform::Subscription _allEnemiesCleaned;
    platform::Subscription _zoneCleaned;
    platform::Subscription _coinCollected;
};

}  // namespace Rolvand::Scripts::InGame
