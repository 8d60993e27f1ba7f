/*
 * Carries out movement orders over several frames. MoveTo and MoveBy only store a target and a
 * velocity; OnFrame then either takes a step and turns, or snaps onto the target and clears the
 * velocity. The direction is worked out once per order, so a new move speed counts from the next
 * order. Stepping, snapping and jumping use the physics body if physics is on and a body was
 * found, and otherwise the transform or the stored velocity.
 */
#include "core/movement/character_movement.h"

#include <cmath>
#include <numbers>

#include <glm/geometric.hpp>

#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/base/time.h"

namespace Pelmora::Core {
namespace {

// Dividing a zero vector by its length would give NaN; an order to the present position yields
// zero velocity instead.
glm::vec3 UnitOrZero(glm::vec3 v)
{
    const float length = glm::length(v);
    return length > 0.0f ? v / length : glm::vec3(0.0f);
}

// Degrees between two directions; 0 when either is zero.
float AngleBetween(glm::vec3 a, glm::vec3 b)
{
    const float denominator = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
    if (denominator < 1e-15f)
        return 0.0f;
    // Rounding can push the quotient just past 1 for parallel vectors, and acos would then return
    // NaN.
    const float cosine = std::clamp(glm::dot(a, b) / denominator, -1.0f, 1.0f);
    return std::acos(cosine) * 180.0f / std::numbers::pi_v<float>;
}

}  // namespace

void CharacterMovement::Reflect(platform::TypeBuilder<CharacterMovement>& t)
{
    t.Field("TargetObject", &CharacterMovement::TargetObject);
    t.Field("GroundTag", &CharacterMovement::GroundTag);
    t.Field("RotateType", &CharacterMovement::RotateType);
    t.Field("debugEnabled", &CharacterMovement::_debugEnabled);
    t.Field("moveSpeed", &CharacterMovement::_moveSpeed);
    t.Field("rotationSpeed", &CharacterMovement::_rotationSpeed);
    t.Field("jumpSpeed", &CharacterMovement::_jumpSpeed);
    t.Field("usePhysics", &CharacterMovement::_usePhysics);
    t.Method("Jump", &CharacterMovement::Jump);
    t.Method("LookAt", &CharacterMovement::LookAt);
    t.Method("ResetMovement", &CharacterMovement::ResetMovement);
}

void CharacterMovement::OnCreate()
{
    if (_usePhysics)
        _rigidBody = GetComponent<platform::Rigidbody>();
    // Starting with the target on the character itself keeps the first frame from heading for the
    // world origin.
    _targetPosition = GetTransform().Position();
    _characterState = CharacterStates::Staying;
}

void CharacterMovement::OnFrame()
{
    const glm::vec3 position = GetTransform().Position();
    const float d = glm::distance(_targetPosition, position);
    // The velocity is not re-aimed on the way, so the mover must stop before it passes the target.
    // At speed 5 and 0.02 s per frame a step is 0.1: at distance 0.25 it moves on, at 0.05 it
    // snaps.
    if (d - glm::length(_velocity) * platform::Time::DeltaTime() > 0.0001f) {
        MovingStep();
        switch (RotateType) {
        case RotatingType::LookAt:
            LookAt();
            break;
        case RotatingType::RotateBy:
            RotationAtAxis({_rotateAxis.x, _rotateAxis.y, 0.0f}, _rotateAngle);
            break;
        case RotatingType::Rotate:
            Rotate();
            break;
        }
        return;
    }
    _velocity = glm::vec3(0.0f);
    _characterState = CharacterStates::Staying;
    if (_usePhysics && _rigidBody) {
        _rigidBody->SetPosition(_targetPosition);
        _rigidBody->SetVelocity(glm::vec3(0.0f));
    } else {
        GetTransform().SetPosition(_targetPosition);
    }
}

void CharacterMovement::MovingStep()
{
    _characterState = CharacterStates::Moving;
    if (_usePhysics && _rigidBody) {
        // The body's own vertical speed is written back; using _velocity.y would wipe out gravity
        // and the jump impulse every frame.
        _rigidBody->SetVelocity({_velocity.x, _rigidBody->Velocity().y, _velocity.z});
        return;
    }
    platform::Transform& t = GetTransform();
    t.SetPosition(t.Position() + _velocity * platform::Time::DeltaTime());
}

void CharacterMovement::MoveTo(glm::vec3 targetPosition)
{
    const glm::vec3 position = GetTransform().Position();
    // From (0, 1, 0) while moving, a target of (3, 0, 4) becomes (3, 1, 4); at speed 5 the
    // velocity is (3, 0, 4).
    if (_characterState == CharacterStates::Moving)
        targetPosition.y = position.y;
    _targetPosition = targetPosition;
    _velocity = UnitOrZero(_targetPosition - position) * _moveSpeed;
    if (_characterState == CharacterStates::Staying)
        _characterState = CharacterStates::Moving;
}

void CharacterMovement::MoveBy(glm::vec3 deltaPosition, platform::Space space)
{
    platform::Transform& t = GetTransform();
    // An offset in own axes is turned into world axes first, because target and velocity are both
    // kept in world space.
    if (space == platform::Space::Self)
        deltaPosition = t.Rotation() * deltaPosition;
    _targetPosition = t.Position() + deltaPosition;
    _velocity = UnitOrZero(deltaPosition) * _moveSpeed;
    _characterState = CharacterStates::Moving;
}

void CharacterMovement::Jump()
{
    if (_characterState == CharacterStates::OnAir)
        return;
    _characterState = CharacterStates::OnAir;
    if (_usePhysics && _rigidBody)
        _rigidBody->AddForce({0.0f, _jumpSpeed, 0.0f}, platform::ForceMode::Impulse);
    else
        _velocity += glm::vec3(0.0f, _jumpSpeed, 0.0f);
}

void CharacterMovement::RotateBy(float rotateAngle, glm::vec3 rotateAxis)
{
    _rotateAngle = rotateAngle;
    _rotateAxis = {rotateAxis.x, rotateAxis.y};
    RotateType = RotatingType::RotateBy;
}

void CharacterMovement::LookAt()
{
    if (!TargetObject)
        return;
    const glm::vec3 d = TargetObject->GetTransform().Position() - GetTransform().Position();
    // atan2 counts from +x, while yaw counts from +z towards +x. A target along +z gives 90 - 90 =
    // 0, one along +x gives 90 - 0 = 90.
    const float yaw = 90.0f - std::atan2(d.z, d.x) * 180.0f / std::numbers::pi_v<float>;
    GetTransform().SetRotation(platform::Transform::EulerToQuat({0.0f, yaw, 0.0f}));
}

void CharacterMovement::Rotate()
{
    platform::Transform& t = GetTransform();
    const glm::vec3 v = _targetPosition - t.Position();
    const glm::vec3 f = t.Forward();
    // Radians per second become degrees for this frame: 2 rad/s over 0.02 s is about 2.29 degrees.
    // A smaller remaining angle is left alone, so the turn does not swing past the target.
    const float a = _rotationSpeed * 57.29578f * platform::Time::DeltaTime();
    if (AngleBetween(v, f) > a) {
        // The sign picks the turning side: facing +z with the target along +x, the cross product's
        // y is -1, so the turn is +a, towards +x.
        const float s = glm::cross(v, f).y < 0.0f ? -1.0f : 1.0f;
        t.Rotate({0, 1, 0}, -a * s, platform::Space::Self);
    }
}

void CharacterMovement::RotationAtAxis(glm::vec3 rotateAxis, float rotateAngle)
{
    // A zero axis turns nothing (the transform ignores it).
    GetTransform().Rotate(rotateAxis, rotateAngle, platform::Space::Self);
}

void CharacterMovement::ResetMovement()
{
    // A mover made without a body has nothing to stop but its own target.
    if (_rigidBody)
        _rigidBody->SetVelocity(glm::vec3(0.0f));
    // The stored velocity stays set here; the next OnFrame finds no distance left and clears it.
    _targetPosition = GetTransform().Position();
    _characterState = CharacterStates::Staying;
}

void CharacterMovement::OnCollisionEnter(const platform::Contact& contact)
{
    if (!contact.other || GroundTag.empty() || !contact.other->Owner().CompareTag(GroundTag))
        return;
    _characterState = CharacterStates::Moving;
    // With the target on the spot and no velocity, the next OnFrame changes Moving to Staying,
    // provided the character has not shifted since.
    _targetPosition = GetTransform().Position();
    _velocity = glm::vec3(0.0f);
}

}  // namespace Pelmora::Core
