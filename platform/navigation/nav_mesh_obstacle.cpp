/*
 * Ties an obstacle component to the NavigationWorld: enabling adds it to the world's list,
 * disabling or destroying it takes it out, and the steering and carving are left to the world.
 */
#include "platform/navigation/nav_mesh_obstacle.h"

#include "platform/scene/type_registry.h"
#include "platform/navigation/navigation_world.h"
#include "platform/runtime/runtime.h"

namespace platform {

namespace {
// Null when the runtime is gone, so an obstacle destroyed after it skips the removal.
NavigationWorld* ExistingWorld() { return Runtime::Exists() ? Runtime::Current().FindService<NavigationWorld>() : nullptr; }
}  // namespace

// Copies only the authored settings. The slot and carving state keep their defaults, since they
// describe the original's entry in the world.
NavMeshObstacle::NavMeshObstacle(const NavMeshObstacle& other)
    : Behaviour(other), Shape(other.Shape), Center(other.Center), Size(other.Size), Radius(other.Radius),
      Height(other.Height), Carve(other.Carve), CarveOnlyStationary(other.CarveOnlyStationary),
      MoveThreshold(other.MoveThreshold), TimeToStationary(other.TimeToStationary)
{
}

NavMeshObstacle::~NavMeshObstacle()
{
    // A negative slot means it is in no list and there is nothing to take out.
    if (_slot >= 0)
        if (NavigationWorld* world = ExistingWorld())
            world->RemoveObstacle(*this);
}

void NavMeshObstacle::Reflect(TypeBuilder<NavMeshObstacle>& t)
{
    t.Field("Shape", &NavMeshObstacle::Shape);
    t.Field("Center", &NavMeshObstacle::Center);
    t.Field("Size", &NavMeshObstacle::Size);
    t.Field("Radius", &NavMeshObstacle::Radius);
    t.Field("Height", &NavMeshObstacle::Height);
    t.Field("Carve", &NavMeshObstacle::Carve);
    t.Field("CarveOnlyStationary", &NavMeshObstacle::CarveOnlyStationary);
    t.Field("MoveThreshold", &NavMeshObstacle::MoveThreshold);
    t.Field("TimeToStationary", &NavMeshObstacle::TimeToStationary);
}

void NavMeshObstacle::OnEnable() { Runtime::Current().Service<NavigationWorld>().AddObstacle(*this); }

void NavMeshObstacle::OnDisable()
{
    if (NavigationWorld* world = ExistingWorld())
        world->RemoveObstacle(*this);
}

}  // namespace platform
