/*
 * Keeps a body's settings in plain fields and passes motion requests to the Internal record that
 * the physics world hands out for it. While _internal is null, velocity reads give zero, poses
 * come from the transform, and changed settings stay in the fields. Velocity writes go straight to
 * the Bullet body, whereas forces and torques add up in linearChange and angularChange without
 * touching its velocity at once. Teleports go through the transform, which the next step follows.
 */
#include "platform/physics/rigidbody.h"

#include <algorithm>

#include "platform/physics/physics_internal.h"
#include "platform/physics/physics_world.h"
#include "platform/base/time.h"
#include "platform/scene/scene_object.h"

namespace platform {
namespace {

// Null when no runtime exists and also when no physics world was made yet: FindService looks the
// service up without creating it, so a destructor can't bring one to life.
PhysicsWorld* WorldIfRunning()
{
    return Runtime::Exists() ? Runtime::Current().FindService<PhysicsWorld>() : nullptr;
}

}  // namespace

// _internal is left out of the list and starts null, so two components never share a body and
// destroying the copy can't report the original's.
Rigidbody::Rigidbody(const Rigidbody& other)
    : Behaviour(other), _mass(other._mass), _drag(other._drag), _angularDrag(other._angularDrag),
      _useGravity(other._useGravity), _isKinematic(other._isKinematic), _constraints(other._constraints)
{
}

Rigidbody::~Rigidbody()
{
    if (_internal)
        if (PhysicsWorld* world = WorldIfRunning())
            world->BodyGone(*_internal);
}

void Rigidbody::Reflect(TypeBuilder<Rigidbody>& t)
{
    // The fields themselves: content writes them before the body enables, and each step re-reads them.
    t.Field("Mass", &Rigidbody::_mass);
    t.Field("Drag", &Rigidbody::_drag);
    t.Field("AngularDrag", &Rigidbody::_angularDrag);
    t.Field("UseGravity", &Rigidbody::_useGravity);
    t.Field("IsKinematic", &Rigidbody::_isKinematic);
    t.Field("Constraints", &Rigidbody::_constraints);
    t.Method("Sleep", &Rigidbody::Sleep);
    t.Method("WakeUp", &Rigidbody::WakeUp);
}

// Enabling and disabling make the same call, so the world has to tell from the component itself
// which of the two happened.
void Rigidbody::OnEnable() { PhysicsWorld::Current().BodyChanged(*this); }
void Rigidbody::OnDisable() { PhysicsWorld::Current().BodyChanged(*this); }
void Rigidbody::OnDestroy() {}

void Rigidbody::SetMass(float mass)
{
    _mass = mass;
    // Without a body the field is enough. With one, the field must be written first, because
    // ApplyBodySettings gets no value, just the component.
    if (_internal)
        PhysicsWorld::Current().ApplyBodySettings(*this);
}

// No push to the world here: the step re-reads these fields. With drag 0.5 and a step of 0.02, a
// speed of 10 becomes 10 / 1.01, about 9.9.
void Rigidbody::SetDrag(float drag) { _drag = drag; }
void Rigidbody::SetAngularDrag(float drag) { _angularDrag = drag; }
void Rigidbody::SetUseGravity(bool useGravity) { _useGravity = useGravity; }

void Rigidbody::SetKinematic(bool kinematic)
{
    _isKinematic = kinematic;
    if (_internal)
        PhysicsWorld::Current().ApplyBodySettings(*this);
}

void Rigidbody::SetConstraints(int constraints)
{
    _constraints = constraints;
    if (_internal)
        PhysicsWorld::Current().ApplyBodySettings(*this);
}

glm::vec3 Rigidbody::Velocity() const
{
    if (!_internal)
        return glm::vec3(0.0f);
    // A kinematic body's speed is how far its transform went in the last step.
    return _isKinematic ? _internal->stepVelocity : ToGlm(_internal->rigid->getLinearVelocity());
}

void Rigidbody::SetVelocity(glm::vec3 velocity)
{
    btRigidBody& rb = *PhysicsWorld::Current().BodyOf(*this).rigid;
    if (_isKinematic)
        return;  // a kinematic body goes where its transform goes
    rb.setLinearVelocity(ToBt(velocity));
    // Setting a velocity doesn't wake a sleeping Bullet body, so without this it would stay where
    // it is.
    rb.activate(true);
}

glm::vec3 Rigidbody::AngularVelocity() const
{
    return _internal ? ToGlm(_internal->rigid->getAngularVelocity()) : glm::vec3(0.0f);
}

void Rigidbody::SetAngularVelocity(glm::vec3 velocity)
{
    btRigidBody& rb = *PhysicsWorld::Current().BodyOf(*this).rigid;
    if (_isKinematic)
        return;
    rb.setAngularVelocity(ToBt(velocity));
    rb.activate(true);
}

float Rigidbody::Speed() const { return glm::length(Velocity()); }

glm::vec3 Rigidbody::Position() const { return GetTransform().Position(); }
glm::quat Rigidbody::Rotation() const { return GetTransform().Rotation(); }

void Rigidbody::SetPosition(glm::vec3 position)
{
    // The step sees the transform's new version and puts the body there without sweeping.
    GetTransform().SetPosition(position);
    // Both ends of the interpolation move, or drawing would slide across the gap: going from 0 to
    // 10 with just the current end moved, fraction 0.5 would draw the body at 5.
    if (_internal)
        _internal->previousPosition = _internal->currentPosition = position;
}

void Rigidbody::SetRotation(glm::quat rotation)
{
    GetTransform().SetRotation(rotation);
    if (_internal)
        _internal->previousRotation = _internal->currentRotation = rotation;
}

void Rigidbody::MovePosition(glm::vec3 position)
{
    // A dynamic body has no target to follow and teleports. A kinematic one stores the target and
    // leaves its transform alone for now; a second call before the step replaces the first.
    if (!_isKinematic) {
        SetPosition(position);
        return;
    }
    Internal& b = PhysicsWorld::Current().BodyOf(*this);
    b.hasMovePosition = true;
    b.movePosition = position;
}

void Rigidbody::MoveRotation(glm::quat rotation)
{
    if (!_isKinematic) {
        SetRotation(rotation);
        return;
    }
    Internal& b = PhysicsWorld::Current().BodyOf(*this);
    b.hasMoveRotation = true;
    b.moveRotation = rotation;
}

void Rigidbody::AddForce(glm::vec3 force, ForceMode mode)
{
    if (_isKinematic)
        return;
    Internal& b = PhysicsWorld::Current().BodyOf(*this);
    // The floor keeps a zero or negative mass from dividing by zero or turning the force round.
    const float mass = std::max(_mass, 1e-4f);
    const float dt = Time::FixedDeltaTime();
    switch (mode) {
    // With mass 2 and a step of 0.02, a value of 10 adds 0.1 as Force, 0.2 as Acceleration, 5 as
    // Impulse and 10 as VelocityChange. Calls add up, so several forces in one step combine.
    case ForceMode::Force: b.linearChange += force / mass * dt; break;
    case ForceMode::Acceleration: b.linearChange += force * dt; break;
    case ForceMode::Impulse: b.linearChange += force / mass; break;
    case ForceMode::VelocityChange: b.linearChange += force; break;
    }
}

void Rigidbody::AddTorque(glm::vec3 torque, ForceMode mode)
{
    if (_isKinematic)
        return;
    Internal& b = PhysicsWorld::Current().BodyOf(*this);
    const float dt = Time::FixedDeltaTime();
    // Force and impulse turn through the inertia; acceleration and velocity change do not.
    const bool throughInertia = mode == ForceMode::Force || mode == ForceMode::Impulse;
    const bool overTime = mode == ForceMode::Force || mode == ForceMode::Acceleration;
    glm::vec3 change = overTime ? torque * dt : torque;
    if (throughInertia) {
        // The world-space inverse inertia depends on how the body is turned, so it is rebuilt from
        // the current rotation before use. An axis whose inverse inertia is zero gets no turn.
        b.rigid->updateInertiaTensor();
        change = ToGlm(b.rigid->getInvInertiaTensorWorld() * ToBt(change));
    }
    b.angularChange += change;
}

void Rigidbody::AddForceAtPosition(glm::vec3 force, glm::vec3 position, ForceMode mode)
{
    AddForce(force, mode);
    // The arm runs from Position(), so a force aimed through that point adds no turn. A force of
    // (0, 10, 0) applied 2 units along x gives a torque of (0, 0, 20).
    AddTorque(glm::cross(position - Position(), force), mode);
}

void Rigidbody::Sleep()
{
    btRigidBody& rb = *PhysicsWorld::Current().BodyOf(*this).rigid;
    if (_isKinematic)
        return;
    // Cleared before sleeping, so the body reads as still and doesn't resume its old motion when
    // woken.
    rb.setLinearVelocity(btVector3(0, 0, 0));
    rb.setAngularVelocity(btVector3(0, 0, 0));
    rb.setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp()
{
    if (!_isKinematic)
        PhysicsWorld::Current().BodyOf(*this).rigid->activate(true);
}

glm::vec3 Rigidbody::InterpolatedPosition(float fraction) const
{
    // A kinematic body is drawn where its transform is, and a body outside the world has no recent
    // steps to blend. The clamp below keeps a fraction such as 1.2 from running past the last
    // step.
    if (!_internal || !_internal->inWorld || _isKinematic)
        return Position();
    return glm::mix(_internal->previousPosition, _internal->currentPosition, std::clamp(fraction, 0.0f, 1.0f));
}

glm::quat Rigidbody::InterpolatedRotation(float fraction) const
{
    if (!_internal || !_internal->inWorld || _isKinematic)
        return Rotation();
    return glm::slerp(_internal->previousRotation, _internal->currentRotation, std::clamp(fraction, 0.0f, 1.0f));
}

}  // namespace platform
