#pragma once

namespace Rolvand::Scripts {

// Registers the game's components and records with the type registry.
void RegisterGameTypes();

}  // namespace Rolvand::Scripts
