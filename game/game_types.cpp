#include "game/game_types.h"

namespace Rolvand::Scripts {

void RegisterGameTypes() {}

}  // namespace Rolvand::Scripts
