/*
 * Chooses by distance and chance: it finds the spawner nearest to the character, then picks one of
 * the two on the other axis. Spawners read the result through SelectedSpawner, and it stands until
 * the next update.
 */
#include "game/enemies/wave_spawner_selector.h"

#include <glm/geometric.hpp>

#include "game/enemies/enemy_spawner.h"
#include "game/player/character.h"
#include "platform/base/log.h"
#include "platform/base/random.h"

namespace Rolvand::Scripts::Enemy {

WaveSpawnerSelector::WaveSpawnerSelector(const WaveSpawnerSelector& other)
    : Behaviour(other),
      upperSpawner(other.upperSpawner),
      lowerSpawner(other.lowerSpawner),
      rightSpawner(other.rightSpawner),
      leftSpawner(other.leftSpawner)
{
}

void WaveSpawnerSelector::Reflect(platform::TypeBuilder<WaveSpawnerSelector>& t)
{
    t.Field("upperSpawner", &WaveSpawnerSelector::upperSpawner)
        .Field("lowerSpawner", &WaveSpawnerSelector::lowerSpawner)
        .Field("rightSpawner", &WaveSpawnerSelector::rightSpawner)
        .Field("leftSpawner", &WaveSpawnerSelector::leftSpawner)
        .Method("UpdateSelectedSpawner", &WaveSpawnerSelector::UpdateSelectedSpawner);
}

void WaveSpawnerSelector::OnCreate() { _allSpawners = {upperSpawner, lowerSpawner, rightSpawner, leftSpawner}; }

void WaveSpawnerSelector::OnStart() { EnsureSelected(); }

void WaveSpawnerSelector::EnsureSelected()
{
    if (_selectedOnce)
        return;
    _selectedOnce = true;
    UpdateSelectedSpawner();
}

// Needs all four references and the character to be set, which UpdateSelectedSpawner checks first.
// The search starts from the upper spawner and a tie keeps the earlier one.
EnemySpawner* WaveSpawnerSelector::GetClosestSpawnerToPlayer() const
{
    const glm::vec3 at = _character->GetTransform().Position();
    EnemySpawner* closest = upperSpawner.Get();
    float best = glm::distance(closest->GetTransform().Position(), at);
    for (const auto& spawner : _allSpawners) {
        const float d = glm::distance(spawner->GetTransform().Position(), at);
        if (d < best) {
            best = d;
            closest = spawner.Get();
        }
    }
    return closest;
}

void WaveSpawnerSelector::UpdateSelectedSpawner()
{
    // Marks the first choice as made even on a direct call, so a later EnsureSelected doesn't
    // replace it.
    _selectedOnce = true;
    if (!_character)
        _character = Character::Character::Instance();
    if (!upperSpawner || !lowerSpawner || !rightSpawner || !leftSpawner || !_character) {
        if (!_complained)
            platform::Log::Error("WaveSpawnerSelector on '" + Owner().Name() + "': " +
                (_character ? "needs all four spawners" : "no character in the scene"));
        _complained = true;
        // The earlier selection, if there was one, stays in place.
        return;
    }
    _allSpawners = {upperSpawner, lowerSpawner, rightSpawner, leftSpawner};
    const EnemySpawner* closest = GetClosestSpawnerToPlayer();
    const bool pickFirst = platform::Random::Value() > 0.5f;
    // If the upper spawner is nearest, a random value of 0.7 selects the right one and 0.3 the
    // left.
    if (closest == upperSpawner.Get() || closest == lowerSpawner.Get())
        _selectedSpawner = pickFirst ? rightSpawner : leftSpawner;
    else
        _selectedSpawner = pickFirst ? upperSpawner : lowerSpawner;
}

}  // namespace Rolvand::Scripts::Enemy
