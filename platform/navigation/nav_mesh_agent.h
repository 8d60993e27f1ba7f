#pragma once

#include <glm/vec3.hpp>

#include "platform/scene/behaviour.h"

namespace platform {

// Walks its object over the navigation mesh as a member of the one crowd of the NavigationWorld. The object
// follows the agent every frame (after OnFrame) and turns about its vertical axis toward its motion.
//
// Requirements:
// - Enabled on: the agent joins the crowd at the nearest point of the mesh under its object. Enabled off, or
//   the object deactivated or destroyed: it leaves the crowd at once (it halts where it is) and forgets its
//   destination. Nothing keeps a crowd slot of an agent that has left.
// - Fields may be changed at any time; the crowd takes them before its next update.
// - An agent that finds no mesh near it, or no room in the crowd, logs why and stays put; it joins when a mesh
//   is built or room is made.
// - Arriving: within StoppingDistance of the destination (less the distance it needs to brake), or on
//   touching an agent that has already arrived at the same place, or on gaining
//   little ground in a second while such an agent is in sight. Agents sent to one
//   point stand in a cluster instead of circling it for ever; a destination that moves on wakes them.
class NavMeshAgent final : public Behaviour {
public:
    float Speed = 3.5f;             // authored: top speed, units per second
    float Acceleration = 8.0f;      // authored: units per second squared
    float AngularSpeed = 360.0f;    // authored: degrees per second the object turns toward its motion
    float Radius = 0.5f;            // authored
    float Height = 2.0f;            // authored
    float StoppingDistance = 0.0f;  // authored: it stops this far short of its destination

    NavMeshAgent() = default;
    // A copy (Instantiate) takes the settings, not the original's place in the crowd or its destination.
    NavMeshAgent(const NavMeshAgent& other);
    ~NavMeshAgent() override;

    static void Reflect(TypeBuilder<NavMeshAgent>& t);

    // Asks for a path to the point of the mesh nearest `target`. False if no mesh lies near the target; the
    // agent then keeps what it was doing. Cheap to call every frame with a moving target.
    bool SetDestination(glm::vec3 target);
    glm::vec3 Destination() const { return _destination; }
    void ResetPath();

    // Stop halts the agent at once and keeps its destination; Resume walks on toward it.
    void Stop();
    void Resume();
    bool IsStopped() const { return _stopped; }

    // Moves the agent to the mesh point nearest `position` at once, without walking.
    bool Warp(glm::vec3 position);

    // In the crowd now (enabled, and on a mesh).
    bool IsOnNavMesh() const { return _crowdIndex >= 0; }
    glm::vec3 Velocity() const;
    // Along the path when one is known; the straight distance while a path is still being looked for.
    float RemainingDistance() const;
    bool HasPath() const;
    bool PathPending() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class NavigationWorld;

    glm::vec3 _destination{0.0f};
    glm::vec3 _plannedFor{0.0f};    // the destination the crowd last planned a whole path to
    bool _hasDestination = false;
    bool _destinationSent = false;  // the crowd has been asked for the current destination
    bool _stopped = false;
    bool _arrived = false;          // standing at its destination until the destination moves away
    glm::vec3 _arrivedFor{0.0f};    // the (mesh) destination it arrived at
    float _closest = 0.0f;          // the remaining distance when the current window of progress began
    float _noProgressTime = -1.0f;  // time into that window; negative: none begun
    bool _registered = false;
    bool _waitingForRoom = false;   // the crowd was full when it tried to join
    bool _offMeshLogged = false;
    int _crowdIndex = -1;
    float _sentParams[6] = {};      // what the crowd was last given
};

}  // namespace platform
