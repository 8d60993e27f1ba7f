/*
 * Runs waves from pool to last death. Creation builds the pools, and the first frame gathers the
 * other spawners and, on a wave level, gets the selector's choice before anything spawns.
 * SpawnCurrentWave fills the list of living enemies and steps the wave index; each death shortens
 * that list, and the death that empties it marks the wave finished. The spawner then reads the
 * finished flags of the others to decide whether the zone or the whole level is done. On wave
 * levels the spawner that saw the last death drives the next wave for all the others.
 */
#include "game/enemies/enemy_spawner.h"

#include <algorithm>

#include "game/enemies/enemy.h"
#include "game/enemies/enemy_pool.h"
#include "game/enemies/wave_spawner_selector.h"
#include "game/player/character.h"
#include "game/ui/ui_manager_lumo.h"
#include "platform/graphics/camera.h"
#include "platform/physics/collider.h"
#include "platform/base/log.h"
#include "platform/base/random.h"
#include "platform/scene/world.h"
#include "platform/tween/tween.h"


namespace Rolvand::Scripts::Enemy {

void EnemySpawner::EnemyWaveData::Reflect(platform::TypeBuilder<EnemyWaveData>& t)
{
    // Count becomes the pool size in InitPools, so it gets the same bounds as PoolSize, 0 to
    // 10000.
    t.Field("EnemyData", &EnemyWaveData::EnemyData).Field("Count", &EnemyWaveData::Count).Range(0, Others::ObjectPoolBase::MAX_POOL_SIZE);
}

void EnemySpawner::Wave::Reflect(platform::TypeBuilder<Wave>& t) { t.Field("EnemyWaveDatas", &Wave::EnemyWaveDatas); }

// The members left out here take their default initialisers: wave index 0, empty lists, no
// subscription. A new authored field has to be added both here and in Reflect, or copies lose its
// value.
EnemySpawner::EnemySpawner(const EnemySpawner& other)
    : Behaviour(other),
      waves(other.waves),
      spawnArea(other.spawnArea),
      SpawnOnStart(other.SpawnOnStart),
      SpawnOnTrigger(other.SpawnOnTrigger),
      moveOnTrigger(other.moveOnTrigger),
      moveOnZoneCleaned(other.moveOnZoneCleaned),
      ChangeFieldOfView(other.ChangeFieldOfView),
      TargetFieldOfView(other.TargetFieldOfView),
      waveSpawnInterval(other.waveSpawnInterval),
      ZoneIndex(other.ZoneIndex)
{
}

void EnemySpawner::Reflect(platform::TypeBuilder<EnemySpawner>& t)
{
    t.Field("waves", &EnemySpawner::waves)
        .Field("spawnArea", &EnemySpawner::spawnArea)
        .Field("SpawnOnStart", &EnemySpawner::SpawnOnStart)
        .Field("SpawnOnTrigger", &EnemySpawner::SpawnOnTrigger)
        .Field("moveOnTrigger", &EnemySpawner::moveOnTrigger)
        .Field("moveOnZoneCleaned", &EnemySpawner::moveOnZoneCleaned)
        .Field("ChangeFieldOfView", &EnemySpawner::ChangeFieldOfView)
        .Field("TargetFieldOfView", &EnemySpawner::TargetFieldOfView)
        .Field("waveSpawnInterval", &EnemySpawner::waveSpawnInterval)
        .Field("ZoneIndex", &EnemySpawner::ZoneIndex)
        .Method("SpawnCurrentWave", &EnemySpawner::SpawnCurrentWave)
        .Method("ActivateEnemies", &EnemySpawner::ActivateEnemies);
}

// Kinds are matched by address, so two records with equal contents still have separate pools. Null
// is a normal answer for a kind that InitPools skipped, and SpawnEnemy relies on it.
EnemyPool* EnemySpawner::PoolFor(const EnemyData* enemyData) const
{
    for (const auto& [data, pool] : _enemyPools)
        if (data == enemyData)
            return pool.Get();
    return nullptr;
}

void EnemySpawner::OnCreate()
{
    InitPools();
    _waveSpawnerSelector = platform::FindObjectOfType<WaveSpawnerSelector>();
}

void EnemySpawner::OnEnable()
{
    // The handler captures this, so the subscription is kept in a member and dropped in OnDisable.
    _enemyDead = Enemy::OnEnemyDead.Add([this](Enemy& enemy) { OnEnemyDead(enemy); });
}

void EnemySpawner::OnDisable() { _enemyDead.Reset(); }

void EnemySpawner::InitPools()
{
    for (std::size_t w = 0; w < waves.size(); ++w)
        for (const EnemyWaveData& entry : waves[w].EnemyWaveDatas) {
            // A bad entry costs only itself: it is logged with its wave number and gets no pool,
            // and spawning later passes over it.
            if (!entry.EnemyData || !entry.EnemyData->EnemyPrefab) {
                platform::Log::Error("EnemySpawner '" + Owner().Name() + "': waves[" + std::to_string(w) + "] has " +
                    (entry.EnemyData ? "a kind without an EnemyPrefab ('" + entry.EnemyData->Id() + "')"
                                     : "an entry without a kind"));
                continue;
            }
            // One pool serves a kind across all waves, sized by the first entry that names it.
            // With 5 in the first wave and 8 in a later one, the pool starts with size 5 and makes
            // the other 3 on demand, because it is created extendable.
            if (PoolFor(entry.EnemyData))
                continue;
            platform::SceneObject& holder =
                platform::SceneObject::Create(entry.EnemyData->Name() + " Pool", &GetTransform());
            EnemyPool& pool = holder.AddComponent<EnemyPool>();
            pool.Init(entry.EnemyData->EnemyPrefab.Get(), entry.Count, false, true, &holder.GetTransform());
            _enemyPools.emplace_back(entry.EnemyData, &pool);
        }
}

// This spawner leaves itself out, so the finished checks look only at the others and must run
// after its own flag is set. For ZoneIndex 2, spawners with index 2 share its zone, those with 3
// are next, and the rest appear only in _otherSpawners.
void EnemySpawner::FindSpawners()
{
    _otherSpawners.clear();
    _sameZoneSpawners.clear();
    _nextZoneSpawners.clear();
    for (EnemySpawner* spawner : platform::FindObjectsOfType<EnemySpawner>()) {
        if (spawner == this)
            continue;
        _otherSpawners.emplace_back(spawner);
        if (spawner->ZoneIndex == ZoneIndex)
            _sameZoneSpawners.emplace_back(spawner);
        else if (spawner->ZoneIndex == ZoneIndex + 1)
            _nextZoneSpawners.emplace_back(spawner);
    }
}

void EnemySpawner::OnStart()
{
    FindSpawners();
    // The lookup in OnCreate finds nothing if the selector was created after this spawner, so it
    // is tried again here.
    if (!_waveSpawnerSelector)
        _waveSpawnerSelector = platform::FindObjectOfType<WaveSpawnerSelector>();
    _character = Character::Character::Instance();
    // The selection has to exist before SpawnCurrentWave compares it with this spawner; otherwise
    // the first wave would be skipped as belonging to someone else.
    if (IsWaveLevel()) {
        if (_waveSpawnerSelector)
            _waveSpawnerSelector->EnsureSelected();
        else
            platform::Log::Error("EnemySpawner '" + Owner().Name() + "' has several waves but the scene has no WaveSpawnerSelector");
    }
    if (SpawnOnStart)
        SpawnCurrentWave();
}

void EnemySpawner::SpawnCurrentWave()
{
    // Returning before the resets below keeps the finished flag and the enemy list as the last
    // wave left them.
    if (_currentWaveIndex >= static_cast<int>(waves.size()))
        return;
    _currentEnemies.clear();
    _isWaveFinished = false;
    // On a wave level an unselected spawner spawns nothing and counts as finished at once. Its
    // flag therefore doesn't hold back the selected spawner, whose last kill can end the wave for
    // all.
    if (IsWaveLevel() && (!_waveSpawnerSelector || _waveSpawnerSelector->SelectedSpawner() != this)) {
        _isWaveFinished = true;
    } else {
        for (const EnemyWaveData& entry : waves[static_cast<std::size_t>(_currentWaveIndex)].EnemyWaveDatas)
            if (entry.EnemyData)
                for (int i = 0; i < entry.Count; ++i)
                    SpawnEnemy(*entry.EnemyData, GetRandomPosition());
    }
    // The index advances whether or not this spawner was the chosen one, which keeps the spawners
    // of an arena on the same wave.
    ++_currentWaveIndex;
}

// The offset follows the world axes whatever the spawner's rotation, and the height stays the
// spawner's own. The default area of 100 by 50 gives x offsets from -50 to 50 and z offsets from
// -25 to 25.
glm::vec3 EnemySpawner::GetRandomPosition() const
{
    const float x = platform::Random::Range(-spawnArea.x / 2.0f, spawnArea.x / 2.0f);
    const float z = platform::Random::Range(-spawnArea.y / 2.0f, spawnArea.y / 2.0f);
    return GetTransform().Position() + glm::vec3(x, 0.0f, z);
}

void EnemySpawner::SpawnEnemy(const EnemyData& enemyData, glm::vec3 spawnPosition)
{
    EnemyPool* pool = PoolFor(&enemyData);
    Enemy* enemy = pool ? pool->Get() : nullptr;
    if (!enemy)
        return;
    enemy->GetTransform().SetRotation(GetTransform().Rotation());
    enemy->Spawn(spawnPosition, pool, _character.Get());
    _currentEnemies.emplace_back(enemy);
    // With moveOnTrigger set the enemy starts passive, and ActivateEnemies switches it later.
    enemy->SetAttackToTarget(!moveOnTrigger);
}

void EnemySpawner::ActivateEnemies()
{
    for (const auto& enemy : _currentEnemies)
        if (enemy)
            enemy->SetAttackToTarget(true);
}

void EnemySpawner::OnEnemyDead(Enemy& enemy)
{
    auto it = std::find(_currentEnemies.begin(), _currentEnemies.end(), platform::Ref<Enemy>(enemy));
    // Enemies of other spawners end here, since the death event is shared by all spawners.
    if (it == _currentEnemies.end())
        return;
    _currentEnemies.erase(it);
    if (!_currentEnemies.empty())
        return;
    // The flag must be set before the two checks below, because each of them asks only the other
    // spawners.
    _isWaveFinished = true;
    // A wave level goes on to its next wave or its end in the routine; a plain level has just the
    // one wave and reports the end directly.
    if (AllWavesFinished()) {
        if (IsWaveLevel())
            StartRoutine(CheckDependentSpawnersRoutine());
        else
            OnAllEnemiesCleaned.Raise();
    }
    if (IsZoneCleaned()) {
        OnZoneCleaned.Raise(ZoneIndex);
        ActivateZoneCleanedText();
        for (const auto& spawner : _nextZoneSpawners)
            if (spawner && spawner->moveOnZoneCleaned)
                spawner->ActivateEnemies();
    }
}

// A destroyed spawner counts as finished, while one still waiting to spawn does not. With no other
// spawners the result is true, so a lone spawner clears the level by itself.
bool EnemySpawner::AllWavesFinished() const
{
    return std::all_of(_otherSpawners.begin(), _otherSpawners.end(),
        [](const platform::Ref<EnemySpawner>& s) { return !s || s->_isWaveFinished; });
}

bool EnemySpawner::IsZoneCleaned() const
{
    return std::all_of(_sameZoneSpawners.begin(), _sameZoneSpawners.end(),
        [](const platform::Ref<EnemySpawner>& s) { return !s || s->_isWaveFinished; });
}

// Runs on the spawner whose last enemy died and moves every spawner on. With 3 waves, the index is
// 1 after the first spawn; clearing that wave spawns the second and shows 2 of 3. Once the index
// has reached 3, the next clear raises OnWavesCleaned instead.
platform::Routine EnemySpawner::CheckDependentSpawnersRoutine()
{
    const int waveCount = static_cast<int>(waves.size());
    if (_currentWaveIndex < waveCount) {
        co_await platform::Wait(waveSpawnInterval);
        // The choice is renewed after the pause, from where the character stands by then, and
        // before any SpawnCurrentWave call that reads it.
        if (_waveSpawnerSelector)
            _waveSpawnerSelector->UpdateSelectedSpawner();
        co_await platform::EndOfFrame();
        SpawnCurrentWave();
        for (const auto& spawner : _otherSpawners)
            if (spawner)
                spawner->SpawnCurrentWave();
        // The spawn above has already advanced the index, so it now equals the wave's number
        // counted from 1.
        SetWaveText(_currentWaveIndex, waveCount);
        ActivateZoneCleanedText();
    } else {
        OnWavesCleaned.Raise();
        ActivateZoneCleanedText();
    }
}

void EnemySpawner::OnTriggerEnter(platform::Collider& other)
{
    // The volume works once: later entries by the character change nothing.
    if (_isPlayerTriggered || !other.Owner().CompareTag("Player"))
        return;
    _isPlayerTriggered = true;
    // Spawning comes before activation so that enemies released by this same entry are also set
    // loose.
    if (SpawnOnTrigger)
        SpawnCurrentWave();
    if (moveOnTrigger)
        ActivateEnemies();
    if (ChangeFieldOfView)
        if (platform::Camera* camera = platform::Camera::Main())
            platform::Tween::FieldOfView(*camera, TargetFieldOfView, FIELD_OF_VIEW_SECONDS);
}

void EnemySpawner::SetWaveText(int currentWave, int totalWaveCount)
{
    if (UI::UIManagerLumo* ui = UI::UIManagerLumo::Instance())
        ui->SetWaveText(currentWave, totalWaveCount);
}

void EnemySpawner::ActivateZoneCleanedText()
{
    if (UI::UIManagerLumo* ui = UI::UIManagerLumo::Instance())
        ui->ActivateZoneCleanedText();
}

}  // namespace Rolvand::Scripts::Enemy
