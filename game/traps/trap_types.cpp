/*
 * Ties each trap class to the string name it is registered under, in one function.
 */
#include "game/traps/trap_types.h"

#include "game/traps/ball_platform.h"
#include "game/traps/brush_platform.h"
#include "game/traps/bullet_snow_ball.h"
#include "game/traps/explosive_ball_children.h"
#include "game/traps/explosive_ball_trap.h"
#include "game/traps/freeze_trap.h"
#include "game/traps/log_platform.h"
#include "game/traps/pendlum_trap.h"
#include "game/traps/plow_trap.h"
#include "game/traps/press_trap.h"
#include "game/traps/snow_ball_machine.h"

namespace Rolvand::Scripts::Trap {

void RegisterTrapTypes()
{
    using namespace platform;
    // The base is registered as well, so that a button's action list can name "Trap" instead of
    // the derived type. Those lists refer to registered names, so changing a string here breaks
    // the lists that use it.
    RegisterComponent<Trap>("Trap");
    RegisterComponent<SnowBallMachine>("SnowBallMachine");
    // This type and ExplosiveBallChildren are effectors, not traps: they have no OnTriggered, and
    // a trap sets them going.
    RegisterComponent<BulletSnowBall>("BulletSnowBall");
    RegisterComponent<PlowTrap>("PlowTrap");
    RegisterComponent<PendlumTrap>("PendlumTrap");
    RegisterComponent<LogPlatform>("LogPlatform");
    RegisterComponent<PressTrap>("PressTrap");
    RegisterComponent<BrushPlatform>("BrushPlatform");
    RegisterComponent<BallPlatform>("BallPlatform");
    RegisterComponent<ExplosiveBallTrap>("ExplosiveBallTrap");
    RegisterComponent<ExplosiveBallChildren>("ExplosiveBallChildren");
    RegisterComponent<FreezeTrap>("FreezeTrap");
}

}  // namespace Rolvand::Scripts::Trap
