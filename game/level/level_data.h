#pragma once

#include "game/level/level_concept.h"

namespace Rolvand::Scripts::LevelDatas {

// One playable level: its theme and the build index of its scene.
struct LevelData final : platform::Record {
    const LevelConcept* Concept = nullptr;
    int SceneIndex = 0;
    // Authored; a level's bonus behaviour lives on its finish line.
    bool IsBonusLevel = false;

    static void Reflect(platform::TypeBuilder<LevelData>& t);
};

}  // namespace Rolvand::Scripts::LevelDatas
