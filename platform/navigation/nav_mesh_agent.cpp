/*
 * Connects an agent component to the NavigationWorld, which does the path finding and steering.
 * The component holds the settings and the wishes (destination, stopped), while queries and
 * commands are passed on to the world. Enabling registers the agent and disabling removes it;
 * calls made without a world fall back to plain defaults.
 */
#include "platform/navigation/nav_mesh_agent.h"

#include "platform/scene/type_registry.h"
#include "platform/navigation/navigation_world.h"
#include "platform/runtime/runtime.h"

namespace platform {

namespace {
// Looks the service up without demanding one, so that teardown and simple queries work when the
// runtime or the world is absent.
NavigationWorld* ExistingWorld() { return Runtime::Exists() ? Runtime::Current().FindService<NavigationWorld>() : nullptr; }
}  // namespace

// Copies the settings only. Registration and destination belong to the original; a copied
// _registered would make the destructor remove an agent that was never added.
NavMeshAgent::NavMeshAgent(const NavMeshAgent& other)
    : Behaviour(other), Speed(other.Speed), Acceleration(other.Acceleration), AngularSpeed(other.AngularSpeed),
      Radius(other.Radius), Height(other.Height), StoppingDistance(other.StoppingDistance)
{
}

NavMeshAgent::~NavMeshAgent()
{
    // Normally gone in OnDisable already; this covers a component removed without its hooks.
    if (_registered)
        if (NavigationWorld* world = ExistingWorld())
            world->RemoveAgent(*this);
}

void NavMeshAgent::Reflect(TypeBuilder<NavMeshAgent>& t)
{
    t.Field("Speed", &NavMeshAgent::Speed);
    t.Field("Acceleration", &NavMeshAgent::Acceleration);
    t.Field("AngularSpeed", &NavMeshAgent::AngularSpeed);
    t.Field("Radius", &NavMeshAgent::Radius);
    t.Field("Height", &NavMeshAgent::Height);
    t.Field("StoppingDistance", &NavMeshAgent::StoppingDistance);
    t.Method("Stop", &NavMeshAgent::Stop);
    t.Method("Resume", &NavMeshAgent::Resume);
    t.Method("ResetPath", &NavMeshAgent::ResetPath);
}

void NavMeshAgent::OnEnable() { Runtime::Current().Service<NavigationWorld>().AddAgent(*this); }

void NavMeshAgent::OnDisable()
{
    if (NavigationWorld* world = ExistingWorld())
        world->RemoveAgent(*this);
    // The destination is dropped, but _stopped is left as it is, so disabling does not undo a
    // Stop().
    _hasDestination = false;
    _destinationSent = false;
    _arrived = false;
}

bool NavMeshAgent::SetDestination(glm::vec3 target)
{
    if (NavigationWorld* world = ExistingWorld())
        return world->SetAgentDestination(*this, target);
    // Without a world the target is only remembered, and true says nothing about whether it can be
    // reached.
    _destination = target;
    _hasDestination = true;
    return true;
}

void NavMeshAgent::ResetPath()
{
    // Forgets the destination, unlike Stop(), which keeps it for Resume().
    _hasDestination = false;
    if (NavigationWorld* world = ExistingWorld())
        world->StopAgent(*this);
}

void NavMeshAgent::Stop()
{
    _stopped = true;
    if (NavigationWorld* world = ExistingWorld())
        world->StopAgent(*this);
}

void NavMeshAgent::Resume()
{
    // Without a preceding Stop() there is nothing to restart, and the world is not told of a
    // change.
    if (!_stopped)
        return;
    _stopped = false;
    if (NavigationWorld* world = ExistingWorld())
        world->AgentDestinationChanged(*this);
}

bool NavMeshAgent::Warp(glm::vec3 position)
{
    NavigationWorld* world = ExistingWorld();
    // Without a mesh the object still moves to the exact position given, so false does not mean
    // that it stayed put.
    if (!world || !world->HasMesh()) {
        GetTransform().SetPosition(position);
        return false;
    }
    return world->WarpAgent(*this, position);
}

glm::vec3 NavMeshAgent::Velocity() const
{
    const NavigationWorld* world = ExistingWorld();
    return world ? world->AgentVelocity(*this) : glm::vec3(0.0f);
}

float NavMeshAgent::RemainingDistance() const
{
    const NavigationWorld* world = ExistingWorld();
    return world ? world->AgentRemainingDistance(*this) : 0.0f;
}

bool NavMeshAgent::HasPath() const
{
    const NavigationWorld* world = ExistingWorld();
    return world && world->AgentHasPath(*this);
}

bool NavMeshAgent::PathPending() const
{
    const NavigationWorld* world = ExistingWorld();
    return world && world->AgentPathPending(*this);
}

}  // namespace platform
