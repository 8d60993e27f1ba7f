#pragma once

#include <string>
#include <vector>

#include "platform/scene/record.h"
#include "platform/scene/type_registry.h"

namespace Rolvand::Scripts::LevelDatas {

// A level theme.
struct LevelConcept final : platform::Record {
    std::string Name;
    // Display names for successive groups of 25 levels under this theme (the progression map shows them).
    std::vector<std::string> LevelNames;

    static void Reflect(platform::TypeBuilder<LevelConcept>& t);
};

}  // namespace Rolvand::Scripts::LevelDatas
