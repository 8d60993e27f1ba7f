#pragma once

namespace Rolvand::Scripts::Trap {

// Registers the traps and their ammunition with the type registry.
void RegisterTrapTypes();

}  // namespace Rolvand::Scripts::Trap
