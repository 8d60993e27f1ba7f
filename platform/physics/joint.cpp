/*
 * Carries a joint's authored settings and tells the physics world when the joint is switched on or
 * off or goes away. The constraint itself is kept in the world's record behind _internal, which
 * IsFormed reads.
 */
#include "platform/physics/joint.h"

#include "platform/scene/type_registry.h"
#include "platform/physics/physics_internal.h"
#include "platform/physics/physics_world.h"
#include "platform/runtime/runtime.h"

namespace platform {

// _internal is left out and stays null, so the copy never shares the original's constraint.
Joint::Joint(const Joint& other)
    : Behaviour(other),
      ConnectedBody(other.ConnectedBody),
      Kind(other.Kind),
      Anchor(other.Anchor),
      Axis(other.Axis),
      SwingLimit(other.SwingLimit),
      TwistLimit(other.TwistLimit),
      LowLimit(other.LowLimit),
      HighLimit(other.HighLimit),
      EnableCollision(other.EnableCollision)
{
}

Joint::~Joint()
{
    if (_internal && Runtime::Exists())
        if (PhysicsWorld* world = Runtime::Current().FindService<PhysicsWorld>())
            world->JointGone(*_internal);
}

void Joint::Reflect(TypeBuilder<Joint>& t)
{
    t.Field("ConnectedBody", &Joint::ConnectedBody)
        .Field("Kind", &Joint::Kind)
        .Field("Anchor", &Joint::Anchor)
        .Field("Axis", &Joint::Axis)
        .Field("SwingLimit", &Joint::SwingLimit)
        .Field("TwistLimit", &Joint::TwistLimit)
        .Field("LowLimit", &Joint::LowLimit)
        .Field("HighLimit", &Joint::HighLimit)
        .Field("EnableCollision", &Joint::EnableCollision);
}

// A record may exist without a constraint, so both are checked.
bool Joint::IsFormed() const { return _internal && _internal->constraint; }

void Joint::OnEnable() { PhysicsWorld::Current().JointChanged(*this); }

void Joint::OnDisable() { PhysicsWorld::Current().JointChanged(*this); }

void Joint::OnDestroy()
{
    if (_internal) {
        PhysicsWorld::Current().JointGone(*_internal);
        // Cleared so that the destructor does not report the same record a second time.
        _internal = nullptr;
    }
}

}  // namespace platform
