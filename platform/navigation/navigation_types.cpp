/*
 * Makes the obstacle shape enum and the agent and obstacle components known to the type registry,
 * each under the string name given here.
 */
#include "platform/scene/type_registry.h"
#include "platform/navigation/nav_mesh_agent.h"
#include "platform/navigation/nav_mesh_obstacle.h"
#include "platform/platform_types.h"

namespace platform {

void RegisterNavigationTypes()
{
    RegisterEnum<NavMeshObstacleShape>("NavMeshObstacleShape",
        {{"Box", NavMeshObstacleShape::Box}, {"Capsule", NavMeshObstacleShape::Capsule}});
    RegisterComponent<NavMeshAgent>("NavMeshAgent");
    RegisterComponent<NavMeshObstacle>("NavMeshObstacle");
}

}  // namespace platform
