#pragma once

#include <string>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "core/patterns/tag_selector_attribute.h"
#include "platform/scene/type_registry.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/transform.h"

namespace Pelmora::Core {

enum class CharacterStates { Moving = 0, OnAir = 1, Staying = 2 };

enum class RotatingType { LookAt = 0, RotateBy = 1, Rotate = 2 };

// Moves a character towards a target point at a fixed speed (through its physics body's horizontal velocity,
// or by moving the object), turns it by one of three rules while it moves, and snaps it onto the point once it
// is within one frame's step. It can jump; a contact that begins with ground ends the jump.
//
// Requirements:
// - With physics, the vertical velocity belongs to the simulation: the mover sets only x and z while moving.
// - A mover whose velocity is zero but that stands away from its target runs the moving step every frame
//   (setting a zero horizontal velocity with physics) until the target is reached or reset.
// - Without a physics body nothing pulls a jump back down: the jump's vertical speed lasts until the character
//   arrives or touches ground.
class CharacterMovement final : public platform::Behaviour {
public:
    // Authored.
    platform::Ref<platform::SceneObject> TargetObject;
    std::string GroundTag;  // a tag (TagSelectorAttribute)
    RotatingType RotateType = RotatingType::LookAt;

    static void Reflect(platform::TypeBuilder<CharacterMovement>& t);

    float MoveSpeed() const { return _moveSpeed; }
    void SetMoveSpeed(float speed) { _moveSpeed = speed; }
    float RotationSpeed() const { return _rotationSpeed; }  // radians per second
    void SetRotationSpeed(float speed) { _rotationSpeed = speed; }
    float JumpSpeed() const { return _jumpSpeed; }
    void SetJumpSpeed(float speed) { _jumpSpeed = speed; }
    bool UsePhysics() const { return _usePhysics; }
    // Changing it after creation does not fetch the body.
    void SetUsePhysics(bool usePhysics) { _usePhysics = usePhysics; }
    glm::vec3 Velocity() const { return _velocity; }
    void SetVelocity(glm::vec3 velocity) { _velocity = velocity; }

    CharacterStates CharacterState() const { return _characterState; }
    glm::vec3 TargetPosition() const { return _targetPosition; }

    // While moving, the target keeps the character's height.
    void MoveTo(glm::vec3 targetPosition);
    void MoveBy(glm::vec3 deltaPosition, platform::Space space = platform::Space::World);
    void Jump();
    // Turns by `rotateAngle` degrees per moving frame about (axis.x, axis.y, 0) in own axes.
    void RotateBy(float rotateAngle, glm::vec3 rotateAxis);
    // Faces TargetObject at once, turning only about the vertical.
    void LookAt();
    // One frame of turning towards the target point, at most RotationSpeed.
    void Rotate();
    void RotationAtAxis(glm::vec3 rotateAxis, float rotateAngle);
    // Stops where it stands.
    void ResetMovement();

protected:
    void OnCreate() override;
    void OnFrame() override;
    void OnCollisionEnter(const platform::Contact& contact) override;

private:
    void MovingStep();

    platform::Ref<platform::Rigidbody> _rigidBody;
    glm::vec3 _targetPosition{0.0f};
    glm::vec2 _rotateAxis{0.0f};
    CharacterStates _characterState = CharacterStates::Moving;
    float _rotateAngle = 0.0f;
    bool _debugEnabled = false;
    float _moveSpeed = 0.0f;
    float _rotationSpeed = 0.0f;
    float _jumpSpeed = 0.0f;
    bool _usePhysics = false;
    glm::vec3 _velocity{0.0f};
};

}  // namespace Pelmora::Core
