/*
 * Destroys its own object when something tagged Ball enters the trigger; other colliders leave it
 * untouched.
 */
#include "game/level_objects/road_line.h"

#include "platform/physics/collider.h"
#include "platform/scene/world.h"

namespace Rolvand::Scripts::InGame {

void RoadLine::OnTriggerEnter(platform::Collider& other)
{
    if (other.Owner().CompareTag("Ball"))
        platform::Destroy(Owner());
}

}  // namespace Rolvand::Scripts::InGame
