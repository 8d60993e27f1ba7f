/*
 * Registers the fields of the level concept and level data records with the platform's type
 * builder, each under the string name given here.
 */
#include "game/level/level_data.h"

namespace Rolvand::Scripts::LevelDatas {

void LevelConcept::Reflect(platform::TypeBuilder<LevelConcept>& t)
{
    t.Field("Name", &LevelConcept::Name).Field("LevelNames", &LevelConcept::LevelNames);
}

void LevelData::Reflect(platform::TypeBuilder<LevelData>& t)
{
    t.Field("Concept", &LevelData::Concept)
        .Field("SceneIndex", &LevelData::SceneIndex).SceneIndex()
        .Field("IsBonusLevel", &LevelData::IsBonusLevel);
}

}  // namespace Rolvand::Scripts::LevelDatas
