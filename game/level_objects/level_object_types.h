#pragma once

namespace Rolvand::Scripts::InGame {

// Registers the finish line, coins, coin chest and level props with the type registry.
void RegisterLevelObjectTypes();

}  // namespace Rolvand::Scripts::InGame
