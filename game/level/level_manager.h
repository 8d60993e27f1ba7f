#pragma once

#include <string>
#include <vector>

#include "game/level/level_data.h"
#include "platform/base/event.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace Rolvand::Scripts::Managers {

// Decides which level is played, loads its scene and keeps the progress ("Level", "LastConcept").
// Levels follow the authored catalogue; once it is exhausted they are drawn from it at random, never the same
// record twice in a row. Lives for the whole process; a later copy removes itself.
class LevelManager final : public platform::Behaviour {
public:
    static constexpr const char* LEVEL = "Level";
    static constexpr const char* LAST_CONCEPT = "LastConcept";

    // Authored.
    std::vector<const LevelDatas::LevelData*> LevelDatas;
    std::vector<const LevelDatas::LevelConcept*> LevelConcepts;

    // The live manager: the registered one, else an active one in the loaded scenes, else a new object.
    static LevelManager& Instance();
    static bool HasInstance() { return static_cast<bool>(_instance); }
    // Raised with the index of the level just completed.
    static inline platform::Event<int> OnLevelCompleted;

    int CurrentLevel() const { return _currentLevel; }
    const LevelDatas::LevelData* CurrentLevelData() const { return _currentLevelData; }
    const LevelDatas::LevelConcept* CurrentLevelConcept() const { return _currentLevelConcept; }
    int LastLoadedConcept() const { return _lastLoadedConcept; }
    int TotalLevelCount() const { return _totalLevelCount; }
    bool IsBonusLevel() const { return _currentLevel % 5 == 0; }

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

    void InitCurrentLevel();
    void LoadScene(const LevelDatas::LevelData& levelData);
    int ConceptIndex(const LevelDatas::LevelConcept* theme) const;

    static inline platform::Ref<LevelManager> _instance;

    const LevelDatas::LevelData* _currentLevelData = nullptr;
    const LevelDatas::LevelConcept* _currentLevelConcept = nullptr;
    int _currentLevel = 0;
    int _lastLoadedConcept = 0;
    int _totalLevelCount = 0;
};

}  // namespace Rolvand::Scripts::Managers
