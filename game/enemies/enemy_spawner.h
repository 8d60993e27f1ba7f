#pragma once

#include <utility>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/scene/type_registry.h"
#include "platform/base/event.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace platform {
class Collider;
}

namespace Rolvand::Scripts::Character {
class Character;
}

namespace Rolvand::Scripts::Enemy {

class Enemy;
class EnemyPool;
class WaveSpawnerSelector;
struct EnemyData;

// Releases a level's enemies: one pool per enemy kind, a wave at the level's first frame or when the character
// walks into its trigger volume, and the bookkeeping of the current wave's living enemies. Spawners with one
// ZoneIndex form a zone, cleared when all of them have finished their current wave. A spawner with more than
// one wave is a wave spawner: the four of an arena advance together and the scene's WaveSpawnerSelector picks
// which one spawns each wave.
//
// Requirements:
// - Every spawner hears every enemy death (OnEnemyDead) while it is active; only the owner of the enemy acts.
// - The other spawners are gathered before the first frame, when every object of the scene exists, so the
//   order in which a scene creates its objects does not matter.
// - For the last enemy of a plain level OnAllEnemiesCleaned comes before OnZoneCleaned and the zone text; a
//   spawner whose wave has not been spawned yet holds back both its zone and the level.
// - SpawnCurrentWave past the last wave does nothing.
class EnemySpawner final : public platform::Behaviour {
public:
    struct EnemyWaveData {
        const ::Rolvand::Scripts::Enemy::EnemyData* EnemyData = nullptr;  // the kind
        int Count = 0;
        static void Reflect(platform::TypeBuilder<EnemyWaveData>& t);
    };
    struct Wave {
        std::vector<EnemyWaveData> EnemyWaveDatas;  // spawned in this order
        static void Reflect(platform::TypeBuilder<Wave>& t);
    };

    static constexpr float FIELD_OF_VIEW_SECONDS = 1.0f;
    static constexpr float AREA_GIZMO_HEIGHT = 3.0f;

    // Authored.
    std::vector<Wave> waves;
    glm::vec2 spawnArea{100.0f, 50.0f};  // width along world x, depth along world z, centred on the spawner
    bool SpawnOnStart = true;
    bool SpawnOnTrigger = false;
    bool moveOnTrigger = false;       // enemies stand passive until the character enters the volume
    bool moveOnZoneCleaned = false;   // ... or until zone ZoneIndex - 1 is cleared
    bool ChangeFieldOfView = false;
    float TargetFieldOfView = 60.0f;
    float waveSpawnInterval = 1.0f;   // seconds from a cleared wave to the next
    int ZoneIndex = 0;

    static inline platform::Event<> OnWavesCleaned;
    static inline platform::Event<int> OnZoneCleaned;
    static inline platform::Event<> OnAllEnemiesCleaned;

    EnemySpawner() = default;
    // A copy takes the authored fields; its pools and waves start afresh.
    EnemySpawner(const EnemySpawner& other);

    static void Reflect(platform::TypeBuilder<EnemySpawner>& t);

    void SpawnCurrentWave();
    // Lets the current wave's enemies loose.
    void ActivateEnemies();

    bool IsWaveFinished() const { return _isWaveFinished; }
    int CurrentWaveIndex() const { return _currentWaveIndex; }
    const std::vector<platform::Ref<Enemy>>& CurrentEnemies() const { return _currentEnemies; }
    // The pool of one kind, or null.
    EnemyPool* PoolFor(const EnemyData* enemyData) const;

private:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;
    void OnTriggerEnter(platform::Collider& other) override;

    bool IsWaveLevel() const { return waves.size() > 1; }
    void InitPools();
    void FindSpawners();
    glm::vec3 GetRandomPosition() const;
    void SpawnEnemy(const EnemyData& enemyData, glm::vec3 spawnPosition);
    void OnEnemyDead(Enemy& enemy);
    bool AllWavesFinished() const;
    bool IsZoneCleaned() const;
    void SetWaveText(int currentWave, int totalWaveCount);
    void ActivateZoneCleanedText();
    platform::Routine CheckDependentSpawnersRoutine();

    int _currentWaveIndex = 0;
    bool _isPlayerTriggered = false;
    bool _isWaveFinished = false;
    platform::Ref<Character::Character> _character;
    std::vector<std::pair<const EnemyData*, platform::Ref<EnemyPool>>> _enemyPools;
    std::vector<platform::Ref<EnemySpawner>> _otherSpawners;
    std::vector<platform::Ref<EnemySpawner>> _sameZoneSpawners;
    std::vector<platform::Ref<EnemySpawner>> _nextZoneSpawners;
    platform::Ref<WaveSpawnerSelector> _waveSpawnerSelector;
    std::vector<platform::Ref<Enemy>> _currentEnemies;
    platform::Subscription _enemyDead;
};

}  // namespace Rolvand::Scripts::Enemy
