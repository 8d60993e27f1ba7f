#pragma once

#include <string>
#include <vector>

#include "game/level/level_data.h"
#include "platform/base/event.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"
#include "platform/scene/world.h"

namespace Rolvand::Scripts::Managers {

// Decides which level is played, loads its scene and keeps the progress ("Level", "LastConcept").
// Levels follow the authored catalogue; once it is exhausted they are drawn from it at random, never the same
// record twice in a row. Each loaded level ends at most once, completed or failed. Lives for the whole process;
// a later copy removes itself.
class LevelManager final : public platform::Behaviour, private platform::SceneListener {
public:
    static constexpr const char* LEVEL = "Level";
    static constexpr const char* LAST_CONCEPT = "LastConcept";

    // Authored.
    std::vector<const LevelDatas::LevelData*> LevelDatas;
    std::vector<const LevelDatas::LevelConcept*> LevelConcepts;

    // The live manager: the registered one, else an active one in the loaded scenes, else a new object.
    static LevelManager& Instance();
    static bool HasInstance() { return static_cast<bool>(_instance); }
    // The next manager to be created plays level `levelIndex` (0-based) instead of the stored one, and stores
    // it as the player's progress: the command line's --level.
    static void StartAt(int levelIndex) { _startAt = levelIndex; }
    // Raised with the index of the level just completed.
    static inline platform::Event<int> OnLevelCompleted;

    int CurrentLevel() const { return _currentLevel; }
    const LevelDatas::LevelData* CurrentLevelData() const { return _currentLevelData; }
    const LevelDatas::LevelConcept* CurrentLevelConcept() const { return _currentLevelConcept; }
    int LastLoadedConcept() const { return _lastLoadedConcept; }
    int TotalLevelCount() const { return _totalLevelCount; }
    bool IsBonusLevel() const { return _currentLevel % 5 == 0; }
    // The loaded level has been completed or failed (until the next scene loads).
    bool IsLevelEnded() const { return _levelEnded; }

    void LoadLevel();
    void CompleteLevel();
    void PassLevelWithAd();
    void RestartCurrentLevel();
    void LevelFailed();

    static void Reflect(platform::TypeBuilder<LevelManager>& t);

private:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;
    void OnSceneLoaded(platform::Scene& scene) override;

    void InitCurrentLevel();
    void AdvanceLevel();
    void LoadScene(const LevelDatas::LevelData& levelData);
    int ConceptIndex(const LevelDatas::LevelConcept* theme) const;
    // True for the first ending (completion or loss) of the loaded level, false (and logged) for any later one.
    bool EndLevelOnce(const char* ending);

    static inline platform::Ref<LevelManager> _instance;
    static inline int _startAt = -1;

    const LevelDatas::LevelData* _currentLevelData = nullptr;
    const LevelDatas::LevelConcept* _currentLevelConcept = nullptr;
    int _currentLevel = 0;
    int _lastLoadedConcept = 0;
    int _totalLevelCount = 0;
    bool _levelEnded = false;  // since the last scene load
    bool _listening = false;
};

}  // namespace Rolvand::Scripts::Managers
