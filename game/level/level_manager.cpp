#include "game/level/level_manager.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "game/economy/stats_manager.h"
#include "game/services/adjust_event_manager.h"
#include "game/services/audio_manager.h"
#include "platform/base/log.h"
#include "platform/base/random.h"
#include "platform/scene/world.h"
#include "platform/store/store.h"

namespace Rolvand::Scripts::Managers {

using LevelDatas::LevelConcept;
using LevelDatas::LevelData;

LevelManager& LevelManager::Instance()
{
    if (_instance)
        return *_instance;
    if (LevelManager* found = platform::FindObjectOfType<LevelManager>()) {
        _instance = found;
        return *found;
    }
    // A manager made here has no catalogue: the lists are authored in the start scene.
    platform::SceneObject& object = platform::SceneObject::Create("LevelManager");
    LevelManager& made = object.AddComponent<LevelManager>();
    return made;
}

void LevelManager::OnCreate()
{
    if (_instance && _instance.Get() != this) {
        platform::Destroy(Owner());
        return;
    }
    _instance = this;
    Owner().MarkPersistent();
    platform::World::Current().AddListener(*this);
    _listening = true;
    InitCurrentLevel();
}

void LevelManager::OnDestroy()
{
    if (_listening)
        platform::World::Current().RemoveListener(*this);
    _listening = false;
    if (_instance.Get() == this)
        _instance.Reset();
}

// Every scene that goes live, however it was asked for, is a new attempt.
void LevelManager::OnSceneLoaded(platform::Scene&) { _levelEnded = false; }

void LevelManager::OnStart()
{
    if (_instance.Get() == this)
        LoadLevel();
}

void LevelManager::InitCurrentLevel()
{
    platform::KeyValueStore& store = platform::Store::Current();
    _totalLevelCount = platform::SceneManager::SceneCountInBuildSettings() - 1;
    // An empty entry would be loaded as a level: the catalogue plays on without it.
    const auto empty = std::remove(LevelDatas.begin(), LevelDatas.end(), nullptr);
    if (empty != LevelDatas.end()) {
        platform::Log::Warning("LevelManager: " + std::to_string(LevelDatas.end() - empty) +
            " empty catalogue entries are left out");
        LevelDatas.erase(empty, LevelDatas.end());
    }
    _currentLevel = store.GetInt(LEVEL, 0);
    if (_startAt >= 0) {
        _currentLevel = std::exchange(_startAt, -1);
        store.SetInt(LEVEL, _currentLevel);
    }
    if (_currentLevel < 0) {
        // Only a hand-edited store holds one; the index counts levels played, so it starts again at the first.
        platform::Log::Warning("Stored level " + std::to_string(_currentLevel) + " is below 0; starting at the first level");
        _currentLevel = 0;
        store.SetInt(LEVEL, _currentLevel);
    }
    _lastLoadedConcept = store.GetInt(LAST_CONCEPT, 0);
    const int concepts = static_cast<int>(LevelConcepts.size());
    if (_lastLoadedConcept >= 0 && _lastLoadedConcept < concepts) {
        _currentLevelConcept = LevelConcepts[static_cast<std::size_t>(_lastLoadedConcept)];
    } else {
        // A concept that has left the list (or the -1 of a level whose concept was never in it).
        _currentLevelConcept = concepts > 0 ? LevelConcepts.front() : nullptr;
        if (concepts > 0)
            platform::Log::Warning("Stored concept " + std::to_string(_lastLoadedConcept) + " is not in the list; using the first");
    }

    const int count = static_cast<int>(LevelDatas.size());
    if (_currentLevel > _totalLevelCount && count > 0) {
        // Past the catalogue at start-up the first entry is never drawn, unless it is the only one.
        const int r = count > 1 ? platform::Random::Range(1, count) : 0;
        _currentLevelData = LevelDatas[static_cast<std::size_t>(r)];
        platform::Log::Info(_currentLevelData->Id());
    } else {
        // At the catalogue's end there is no current record, so the first random draw is unrestricted.
        _currentLevelData = _currentLevel >= 0 && _currentLevel < count ? LevelDatas[static_cast<std::size_t>(_currentLevel)] : nullptr;
    }
}

void LevelManager::LoadLevel()
{
    const int count = static_cast<int>(LevelDatas.size());
    if (count == 0) {
        platform::Log::Error("LevelManager has no levels to load");
        return;
    }
    if (_currentLevel >= 0 && _currentLevel < _totalLevelCount && _currentLevel < count) {
        StatsManager::Instance().SaveCoinAmount();
        LoadScene(*LevelDatas[static_cast<std::size_t>(_currentLevel)]);
    } else {
        int r = platform::Random::Range(0, count);
        // Never the same record twice in a row; a catalogue of one has nothing else to give.
        while (count > 1 && LevelDatas[static_cast<std::size_t>(r)] == _currentLevelData)
            r = platform::Random::Range(0, count);
        StatsManager::Instance().SaveCoinAmount();
        LoadScene(*LevelDatas[static_cast<std::size_t>(r)]);
    }
    AdjustEventManager::Instance().CallLevelStartEvent();
}

int LevelManager::ConceptIndex(const LevelConcept* theme) const
{
    const auto it = std::find(LevelConcepts.begin(), LevelConcepts.end(), theme);
    return it == LevelConcepts.end() ? -1 : static_cast<int>(it - LevelConcepts.begin());
}

void LevelManager::LoadScene(const LevelData& levelData)
{
    _currentLevelData = &levelData;
    _currentLevelConcept = levelData.Concept;
    _lastLoadedConcept = ConceptIndex(levelData.Concept);
    platform::Store::Current().SetInt(LAST_CONCEPT, _lastLoadedConcept);
    platform::SceneManager::LoadScene(levelData.SceneIndex);
}

bool LevelManager::EndLevelOnce(const char* ending)
{
    if (_levelEnded) {
        // Completing after a loss (or twice) would move the index under the level being replayed.
        platform::Log::Warning(std::string("LevelManager: the level has already ended; ") + ending + " ignored");
        return false;
    }
    _levelEnded = true;
    return true;
}

void LevelManager::CompleteLevel()
{
    if (!EndLevelOnce("CompleteLevel"))
        return;
    AdjustEventManager::Instance().CallLevelSuccessEvent();
    AudioManager::Instance().SetBackgroundMusicVolume(0.4f);
    OnLevelCompleted.Raise(_currentLevel);
    AdvanceLevel();
    if (_currentLevel > _totalLevelCount && _currentLevel % 5 == 1 && !LevelConcepts.empty()) {
        const int index = ConceptIndex(_currentLevelConcept);
        _currentLevelConcept = LevelConcepts[index < 0 ? 0 : static_cast<std::size_t>(index + 1) % LevelConcepts.size()];
    }
    platform::Store::Current().SetInt(LEVEL, _currentLevel);
    // The completed level is stored: so are the coins it paid, or a program ended before DEVAM loses them.
    StatsManager::Instance().SaveCoinAmount();
    // A finished level is the progress a player would miss most: make it safe against the power going too.
    platform::Store::Current().Sync();
}

void LevelManager::AdvanceLevel()
{
    // Past the largest index the count would wrap below 0; the player stays on the last level there is.
    if (_currentLevel == std::numeric_limits<int>::max()) {
        platform::Log::Warning("LevelManager: the level index is at its largest and stays there");
        return;
    }
    ++_currentLevel;
}

void LevelManager::PassLevelWithAd()
{
    AdvanceLevel();
    platform::Store::Current().SetInt(LEVEL, _currentLevel);
    platform::Store::Current().Sync();
    LoadLevel();
}

void LevelManager::RestartCurrentLevel()
{
    if (_currentLevelData)
        LoadScene(*_currentLevelData);
}

void LevelManager::LevelFailed()
{
    if (!EndLevelOnce("LevelFailed"))
        return;
    AudioManager::Instance().SetBackgroundMusicVolume(0.4f);
    AdjustEventManager::Instance().CallLevelFailEvent();
    StatsManager::Instance().SaveCoinAmount();
}

void LevelManager::Reflect(platform::TypeBuilder<LevelManager>& t)
{
    // The catalogue is what the game plays: an empty one leaves it nothing to load. (A null entry is the level
    // checker's to name.)
    t.Field("LevelDatas", &LevelManager::LevelDatas)
        .Required()
        .Field("LevelConcepts", &LevelManager::LevelConcepts)
        .Required()
        .Method("LoadLevel", &LevelManager::LoadLevel)
        .Method("CompleteLevel", &LevelManager::CompleteLevel)
        .Method("PassLevelWithAd", &LevelManager::PassLevelWithAd)
        .Method("RestartCurrentLevel", &LevelManager::RestartCurrentLevel)
        .Method("LevelFailed", &LevelManager::LevelFailed);
}

}  // namespace Rolvand::Scripts::Managers
