/*
 * Swaps the intact wall object for the fractured one and turns off the collider found in OnCreate;
 * each reference is tested on its own, so a wall lacking one part still does the rest.
 */
#include "game/level_objects/breakable_wall.h"

#include "platform/physics/collider.h"

namespace Rolvand::Scripts::InGame {

void BreakableWall::Reflect(platform::TypeBuilder<BreakableWall>& t)
{
    t.Field("solidWall", &BreakableWall::solidWall);
    t.Field("fracturedWall", &BreakableWall::fracturedWall);
    t.Method("Break", &BreakableWall::Break);
}

void BreakableWall::OnCreate() { _collider = GetComponent<platform::Collider>(); }

void BreakableWall::Break()
{
    if (solidWall)
        solidWall->SetActive(false);
    if (fracturedWall)
        fracturedWall->SetActive(true);
    if (_collider)
        _collider->SetEnabled(false);
}

}  // namespace Rolvand::Scripts::InGame
