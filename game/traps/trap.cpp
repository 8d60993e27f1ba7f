/*
 * Exposes OnTriggered by name; being virtual, the call runs the derived trap's override.
 */
#include "game/traps/trap.h"

namespace Rolvand::Scripts::Trap {

void Trap::Reflect(platform::TypeBuilder<Trap>& t) { t.Method("OnTriggered", &Trap::OnTriggered); }

}  // namespace Rolvand::Scripts::Trap
