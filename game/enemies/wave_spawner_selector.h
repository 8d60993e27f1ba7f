#pragma once

#include <array>

#include "platform/scene/type_registry.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace Rolvand::Scripts::Character {
class Character;
}

namespace Rolvand::Scripts::Enemy {

class EnemySpawner;

// Picks the one spawner of a wave arena that spawns the next wave: one on the axis across from the spawner
// nearest to the character, so a wave never comes from right beside the character nor from straight behind
// that spawner.
//
// Requirements:
// - The first choice is made before any spawner's first spawn, whichever of them starts first.
// - All four references must be set; a selector missing one logs it and picks nothing.
class WaveSpawnerSelector final : public platform::Behaviour {
public:
    // Authored.
    platform::Ref<EnemySpawner> upperSpawner;
    platform::Ref<EnemySpawner> lowerSpawner;
    platform::Ref<EnemySpawner> rightSpawner;
    platform::Ref<EnemySpawner> leftSpawner;

    WaveSpawnerSelector() = default;
    // A copy takes the authored references.
    WaveSpawnerSelector(const WaveSpawnerSelector& other);

    static void Reflect(platform::TypeBuilder<WaveSpawnerSelector>& t);

    EnemySpawner* SelectedSpawner() const { return _selectedSpawner.Get(); }
    void UpdateSelectedSpawner();
    // The first choice, made once: by the selector's first frame or by the first spawner that needs it.
    void EnsureSelected();

private:
    void OnCreate() override;
    void OnStart() override;

    EnemySpawner* GetClosestSpawnerToPlayer() const;

    platform::Ref<EnemySpawner> _selectedSpawner;
    std::array<platform::Ref<EnemySpawner>, 4> _allSpawners;
    platform::Ref<Character::Character> _character;
    bool _selectedOnce = false;
    bool _complained = false;
};

}  // namespace Rolvand::Scripts::Enemy
