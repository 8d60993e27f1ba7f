/*
 * Binds level-object component classes to the string names under which the type registry knows
 * them. A name need not match its class: the in-game Button goes in under a different one.
 */
#include "game/level_objects/level_object_types.h"

#include "game/level_objects/breakable_wall.h"
#include "game/level_objects/bridge.h"
#include "game/level_objects/button.h"
#include "game/level_objects/coin.h"
#include "game/level_objects/coin_chest.h"
#include "game/level_objects/finish_line.h"
#include "game/level_objects/killer.h"
#include "game/level_objects/obstacle.h"
#include "game/level_objects/power_up.h"
#include "game/level_objects/road_line.h"

namespace Rolvand::Scripts::InGame {

void RegisterLevelObjectTypes()
{
    using namespace platform;
    // Coin and CoinChest live in the sibling Market namespace, so they are qualified; the others
    // resolve from this one.
    RegisterComponent<Market::Coin>("Coin");
    RegisterComponent<Market::CoinChest>("CoinChest");
    RegisterComponent<FinishLine>("FinishLine");
    RegisterComponent<Killer>("Killer");
    RegisterComponent<Obstacle>("Obstacle");
    RegisterComponent<PowerUp>("PowerUp");
    RegisterComponent<RoadLine>("RoadLine");
    RegisterComponent<BreakableWall>("BreakableWall");
    RegisterComponent<Bridge>("Bridge");
    // "Button" is the UI's.
    RegisterComponent<Button>("InGameButton");
}

}  // namespace Rolvand::Scripts::InGame
