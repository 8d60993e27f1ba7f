/*
 * Each physics step turns the stick's axes into horizontal velocity and a heading, then hands over
 * to Character::Move, which may trim that velocity. The working speed and turning rate start from
 * the authored values, shrink through SlowDown and return through ResetSpeed, which Character also
 * calls after a launch and during a fall.
 */
#include "game/player/dynamic_joystick_movement.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>
#include <glm/trigonometric.hpp>

#include "game/player/character.h"
#include "platform/physics/rigidbody.h"
#include "platform/base/time.h"
#include "platform/scene/world.h"
#include "platform/ui/on_screen_joystick.h"

namespace Pelmora::Rolvand {

void DynamicJoystickMovement::Reflect(platform::TypeBuilder<DynamicJoystickMovement>& t)
{
    t.Field("InitialSpeed", &DynamicJoystickMovement::InitialSpeed)
        .Field("InitialLerpSpeed", &DynamicJoystickMovement::InitialLerpSpeed)
        .Method("ResetSpeed", &DynamicJoystickMovement::ResetSpeed)
        .Method("SlowDown", &DynamicJoystickMovement::SlowDown)
        .Method("IncreaseSpeed", &DynamicJoystickMovement::IncreaseSpeed);
}

void DynamicJoystickMovement::OnCreate()
{
    _character = GetComponent<::Rolvand::Scripts::Character::Character>();
    _rb = GetComponent<platform::Rigidbody>();
}

void DynamicJoystickMovement::OnStart()
{
    _joystick = platform::FindObjectOfType<platform::OnScreenJoystick>();
    ResetSpeed();
}

void DynamicJoystickMovement::ResetSpeed()
{
    _speed = InitialSpeed;
    _lerpSpeed = InitialLerpSpeed;
}

void DynamicJoystickMovement::SlowDown(float slowDownCounter)
{
    // Factors compound: two calls with 0.5 take a speed of 8 to 4, then 2.
    _speed *= slowDownCounter;
    _lerpSpeed *= slowDownCounter;
}

void DynamicJoystickMovement::IncreaseSpeed()
{
    // The base values themselves change, so later resets keep the boost: 8 becomes 32, and a
    // second call makes it 128.
    InitialSpeed *= 4.0f;
    InitialLerpSpeed *= 4.0f;
    ResetSpeed();
}

void DynamicJoystickMovement::OnPhysicsStep()
{
    ::Rolvand::Scripts::Character::Character* character = _character.Get();
    platform::OnScreenJoystick* joystick = _joystick.Get();
    platform::Rigidbody* rb = _rb.Get();
    if (!character || !character->IsPlayerControlled() || !joystick || !rb)
        return;
    const float h = joystick->Horizontal();
    const float v = joystick->Vertical();
    // World forward is +z and world right is +x.
    const glm::vec3 direction(h, 0.0f, v);
    rb->SetVelocity({direction.x * _speed, rb->Velocity().y, direction.z * _speed});

    // With x first, the angle is measured from +z: h = 1, v = 0 gives a yaw of 90 degrees.
    const glm::quat heading = glm::angleAxis(std::atan2(h, v), glm::vec3(0.0f, 1.0f, 0.0f));
    // Capped at 1 so a high rate cannot turn past the heading.
    const float t = std::min(platform::Time::FixedDeltaTime() * _lerpSpeed, 1.0f);
    rb->SetRotation(glm::slerp(GetTransform().Rotation(), heading, t));
    // Must follow SetVelocity, because Move reads the new velocity to make balls and stop at
    // edges.
    character->Move();
}

}  // namespace Pelmora::Rolvand
