#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/scene/behaviour.h"

namespace platform {

enum class ForceMode { Force, Impulse, VelocityChange, Acceleration };

// Which axes a body may not move or turn along (bits combine).
enum RigidbodyConstraints : int {
    FreezeNone = 0,
    FreezePositionX = 1 << 1,
    FreezePositionY = 1 << 2,
    FreezePositionZ = 1 << 3,
    FreezeRotationX = 1 << 4,
    FreezeRotationY = 1 << 5,
    FreezeRotationZ = 1 << 6,
    FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
    FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
    FreezeAll = FreezePosition | FreezeRotation,
};

// A body moved by the physics world. Its colliders are those on its object and on children without a body
// of their own. Dynamic bodies write their transforms back after every step; kinematic bodies follow their
// transforms. Drag slows a body as v <- v / (1 + drag * dt) every step.
class Rigidbody final : public Behaviour {
public:
    Rigidbody() = default;
    // A copy (Instantiate) takes the settings, not the original's place, speed or pose.
    Rigidbody(const Rigidbody& other);
    ~Rigidbody() override;

    static void Reflect(TypeBuilder<Rigidbody>& t);

    float Mass() const { return _mass; }
    void SetMass(float mass);
    float Drag() const { return _drag; }
    void SetDrag(float drag);
    float AngularDrag() const { return _angularDrag; }
    void SetAngularDrag(float drag);
    bool UseGravity() const { return _useGravity; }
    void SetUseGravity(bool useGravity);
    bool IsKinematic() const { return _isKinematic; }
    void SetKinematic(bool kinematic);
    int Constraints() const { return _constraints; }
    void SetConstraints(int constraints);

    glm::vec3 Velocity() const;
    void SetVelocity(glm::vec3 velocity);
    glm::vec3 AngularVelocity() const;  // radians per second
    void SetAngularVelocity(glm::vec3 velocity);
    float Speed() const;

    // Teleports: the body is there at once, without sweeping through what lies between.
    glm::vec3 Position() const;
    void SetPosition(glm::vec3 position);
    glm::quat Rotation() const;
    void SetRotation(glm::quat rotation);
    // Kinematic bodies: moves to the pose during the next step, meeting what lies on the way.
    void MovePosition(glm::vec3 position);
    void MoveRotation(glm::quat rotation);

    void AddForce(glm::vec3 force, ForceMode mode = ForceMode::Force);
    void AddTorque(glm::vec3 torque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(glm::vec3 force, glm::vec3 position, ForceMode mode = ForceMode::Force);
    void Sleep();
    void WakeUp();

    // The pose of the last two steps, for drawing between them.
    glm::vec3 InterpolatedPosition(float fraction) const;
    glm::quat InterpolatedRotation(float fraction) const;

    struct Internal;
    Internal* GetInternal() const { return _internal; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    float _mass = 1.0f;
    float _drag = 0.0f;
    float _angularDrag = 0.05f;
    bool _useGravity = true;
    bool _isKinematic = false;
    int _constraints = FreezeNone;
    Internal* _internal = nullptr;
};

}  // namespace platform
