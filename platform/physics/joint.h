#pragma once

#include <glm/vec3.hpp>

#include "platform/physics/rigidbody.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace platform {

enum class JointKind {
    ConeTwist,  // a ball-and-socket with a cone of swing about Axis and a twist about it (shoulders, hips, neck)
    Hinge,      // turns about Axis only, between LowLimit and HighLimit (knees, elbows, doors)
};

// Joins the body on its object to ConnectedBody at Anchor. The pose the two bodies have when the joint first
// forms is its rest pose; limits are measured from it.
//
// Requirements:
// - The joint acts while it is enabled on an active object and both bodies are in the physics world; when
//   either leaves (deactivated, disabled, destroyed) the joint lets go at once, and forms again, with the
//   same rest pose, when both are back. Nothing of a joint outlives the bodies it joins.
// - The two bodies it joins do not collide with each other unless EnableCollision is set.
class Joint final : public Behaviour {
public:
    Ref<Rigidbody> ConnectedBody;      // authored: the other body; a joint without one does nothing
    JointKind Kind = JointKind::ConeTwist;
    glm::vec3 Anchor{0.0f};            // authored: in this object's local space
    glm::vec3 Axis{0.0f, 1.0f, 0.0f};  // authored: twist axis (cone twist) or turning axis (hinge), local
    float SwingLimit = 40.0f;          // degrees of swing away from Axis (cone twist)
    float TwistLimit = 20.0f;          // degrees of twist either way about Axis (cone twist)
    float LowLimit = -90.0f;           // degrees (hinge)
    float HighLimit = 0.0f;            // degrees (hinge)
    bool EnableCollision = false;

    Joint() = default;
    // A copy (Instantiate) takes the settings; it forms with the copies' rest pose.
    Joint(const Joint& other);
    ~Joint() override;

    static void Reflect(TypeBuilder<Joint>& t);

    // Holding the two bodies together now.
    bool IsFormed() const;

    struct Internal;
    Internal* GetInternal() const { return _internal; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    Internal* _internal = nullptr;
};

}  // namespace platform
