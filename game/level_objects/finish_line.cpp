/*
 * Funnels several ways of ending a level into FinishLevel: the player's touch, the all-enemies
 * event, the last coin of a bonus level and outside callers such as the coin chest. FinishLevel
 * settles the reward, the character and the level manager at once, then leaves the confetti and
 * the panel to a delayed call. Alongside this, the wave and zone events lay out coins and open the
 * gate, whose state is carried by the collider: solid while shut, a trigger once open. Event
 * subscriptions last from OnEnable to OnDisable.
 */
#include "game/level_objects/finish_line.h"

#include "game/economy/stats_manager.h"
#include "game/enemies/enemy_spawner.h"
#include "game/level/level_manager.h"
#include "game/level_objects/coin.h"
#include "game/player/character.h"
#include "game/services/audio_manager.h"
#include "game/ui/ui_manager_lumo.h"
#include "platform/audio/audio_source.h"
#include "platform/physics/collider.h"
#include "platform/scene/world.h"
#include "platform/tween/tween.h"

namespace Rolvand::Scripts::InGame {

FinishLine::FinishLine(const FinishLine& other)
    : Behaviour(other),
      confetti(other.confetti),
      gate(other.gate),
      coinsParentPrefab(other.coinsParentPrefab),
      coinsSpawnPosition(other.coinsSpawnPosition),
      isBonusLevel(other.isBonusLevel),
      gated(other.gated),
      gateZone(other.gateZone),
      gateEffect(other.gateEffect),
      gateSound(other.gateSound),
      CompletionReward(other.CompletionReward)
{
}

void FinishLine::Reflect(platform::TypeBuilder<FinishLine>& t)
{
    t.Field("confetti", &FinishLine::confetti);
    t.Field("gate", &FinishLine::gate);
    t.Field("coinsParentPrefab", &FinishLine::coinsParentPrefab);
    t.Field("coinsSpawnPosition", &FinishLine::coinsSpawnPosition);
    t.Field("isBonusLevel", &FinishLine::isBonusLevel);
    t.Field("gated", &FinishLine::gated);
    t.Field("gateZone", &FinishLine::gateZone);
    t.Field("gateEffect", &FinishLine::gateEffect);
    t.Field("gateSound", &FinishLine::gateSound);
    t.Field("CompletionReward", &FinishLine::CompletionReward);
    t.Method("FinishLevel", &FinishLine::FinishLevel);
    t.Method("OpenGate", &FinishLine::OpenGate);
}

void FinishLine::OnCreate()
{
    _collider = GetComponent<platform::Collider>();
    _uiManager = platform::FindObjectOfType<UI::UIManagerLumo>();
}

void FinishLine::OnEnable()
{
    using Enemy::EnemySpawner;
    _wavesCleaned = EnemySpawner::OnWavesCleaned.Add([this] { OnWavesCleaned(); });
    _allEnemiesCleaned = EnemySpawner::OnAllEnemiesCleaned.Add([this] { OnAllEnemiesCleaned(); });
    _zoneCleaned = EnemySpawner::OnZoneCleaned.Add([this](int zone) { OnZoneCleaned(zone); });
    _coinCollected = Market::Coin::OnCoinCollected.Add([this](Market::Coin& coin) { OnCoinCollected(coin); });
}

// The handlers capture this, so they must be dropped here; coins collected while the line is
// disabled are not counted.
void FinishLine::OnDisable()
{
    _wavesCleaned.Reset();
    _allEnemiesCleaned.Reset();
    _zoneCleaned.Reset();
    _coinCollected.Reset();
}

// If an event opened the gate before this runs, the _isGateOpen test keeps the collider from being
// made solid again.
void FinishLine::OnStart()
{
    if (confetti)
        confetti->SetActive(false);
    if (gateEffect)
        gateEffect->SetActive(false);
    // Shut: the gate stands where it was authored and the line is a wall until the gate opens.
    if (gated && !_isGateOpen && _collider)
        _collider->IsTrigger = false;
    if (isBonusLevel)
        SpawnCoins();
}

void FinishLine::OnWavesCleaned()
{
    SpawnCoins();
    // A gateZone of -1 leaves the gate to this event; with 0 or more, OnZoneCleaned opens it when
    // that zone is reported.
    if (gated && gateZone < 0)
        OpenGate();
}

void FinishLine::OnZoneCleaned(int zone)
{
    if (gated && gateZone >= 0 && zone == gateZone)
        OpenGate();
}

void FinishLine::OnAllEnemiesCleaned() { FinishLevel(); }

void FinishLine::SpawnCoins()
{
    if (!coinsParentPrefab)
        return;
    platform::Transform& self = GetTransform();
    platform::SceneObject& group = platform::Instantiate(*coinsParentPrefab, &self);
    group.GetTransform().SetLocalPosition(coinsSpawnPosition);
    _coinGroup = &group;
    // Only direct children count: 12 coins nested under 3 holders would give 3, and a bonus level
    // would end on the third coin.
    _coinAmount = group.GetTransform().ChildCount();
}

void FinishLine::OnCoinCollected(Market::Coin& coin)
{
    _levelCoins += coin.Value();
    --_coinAmount;
    // With a group of 3, the third coin brings the count to 0 and ends a bonus level. On other
    // levels the count may go below zero without ending anything.
    if (_coinAmount <= 0 && isBonusLevel)
        FinishLevel();
}

void FinishLine::OnTriggerEnter(platform::Collider& other)
{
    if (other.Owner().CompareTag("Player"))
        FinishLevel();
}

// A call refused because the level has not started or the character is dead leaves
// _isLevelFinished unset, so a later trigger can still finish the level. Without a character that
// test is skipped.
void FinishLine::FinishLevel()
{
    if (_isLevelFinished)
        return;
    // A level ends once, and only while it is being played: not on the main menu, not after the character died.
    if (const Character::Character* character = Character::Character::Instance())
        if (!character->IsLevelStarted() || character->IsDead())
            return;
    // Set before the calls below, so anything they set off that leads back here returns at once
    // and the reward is paid once.
    _isLevelFinished = true;
    if (CompletionReward > 0 && Managers::StatsManager::HasInstance())
        Managers::StatsManager::Instance().AddCoins(CompletionReward);
    if (Character::Character* character = Character::Character::Instance())
        character->LevelComplete();
    Managers::LevelManager::Instance().CompleteLevel();
    Invoke(&FinishLine::OpenLevelCompletePanel, PANEL_DELAY);
}

void FinishLine::OpenLevelCompletePanel()
{
    if (confetti) {
        if (const Character::Character* character = Character::Character::Instance()) {
            platform::Transform& c = confetti->GetTransform();
            // Only z follows the character; the confetti keeps its authored x and y, so it appears
            // level with wherever the character stopped.
            glm::vec3 p = c.Position();
            p.z = character->GetTransform().Position().z;
            c.SetPosition(p);
        }
        confetti->SetActive(true);
    }
    // Covers a UI manager that was not there in OnCreate or has gone since.
    if (!_uiManager)
        _uiManager = UI::UIManagerLumo::Instance();
    if (_uiManager)
        _uiManager->OpenLevelCompletePanel();
}

void FinishLine::OpenGate()
{
    if (_isGateOpen)
        return;
    _isGateOpen = true;
    if (gateEffect)
        gateEffect->SetActive(true);
    if (gateSound && Managers::AudioManager::Instance().IsSoundOpen())
        gateSound->Play();
    if (gate)
        platform::Tween::MoveLocalY(gate->GetTransform(), GATE_DROP, GATE_SECONDS);
    // The line opens at once, while the gate takes 1.5 s to sink, so a crossing counts before the
    // gate is fully down.
    if (_collider)
        _collider->IsTrigger = true;
}

}  // namespace Rolvand::Scripts::InGame
