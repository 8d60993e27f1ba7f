#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "platform/scene/component.h"

namespace platform {

enum class Space { Self, World };

// Position, rotation and scale of a scene object relative to its parent.
//
// Axes: x right, y up, z forward. Euler angles are degrees applied z, then x, then y (q = qy * qx * qz);
// a positive turn about +y takes +z to +x. World values are cached and recomputed when this transform or an
// ancestor changes; Version() moves on with every such change so that services (physics) can tell that code,
// a tween or an agent moved an object.
class Transform final : public Component {
public:
    Transform() = default;
    Transform(const Transform& other);

    // Local values.
    glm::vec3 LocalPosition() const { return _localPosition; }
    glm::quat LocalRotation() const { return _localRotation; }
    glm::vec3 LocalScale() const { return _localScale; }
    glm::vec3 LocalEulerAngles() const;
    void SetLocalPosition(glm::vec3 position);
    void SetLocalRotation(glm::quat rotation);
    void SetLocalScale(glm::vec3 scale);
    void SetLocalEulerAngles(glm::vec3 degrees);
    // Sets whichever of the three local values are given and marks the hierarchy moved once: a pose written
    // part by part costs one marking per part. A rotation of unit length to float precision is kept as given
    // (normalising it again could move its last bits, so that a caller comparing it with LocalRotation would
    // see a change every time); any other is normalised.
    void SetLocalPose(const glm::vec3* position, const glm::quat* rotation, const glm::vec3* scale);
    // Hints to the processor that the local values are about to be written; it changes nothing.
    void PrefetchLocalPose() const
    {
        // The marking's fields and the local values: from _parent to the end of _localScale.
        const auto first = reinterpret_cast<std::uintptr_t>(&_parent);
        const auto last = reinterpret_cast<std::uintptr_t>(&_localScale + 1) - 1;
        __builtin_prefetch(&_parent, 1);
        if ((first >> 6) != (last >> 6))
            __builtin_prefetch(reinterpret_cast<const char*>(&_parent) + (last - first), 1);
    }

    // World values.
    glm::vec3 Position() const;
    glm::quat Rotation() const;
    glm::vec3 EulerAngles() const;
    // The product of the scales up the hierarchy (rotation's skew ignored).
    glm::vec3 LossyScale() const;
    void SetPosition(glm::vec3 position);
    void SetRotation(glm::quat rotation);
    void SetEulerAngles(glm::vec3 degrees);
    void SetPositionAndRotation(glm::vec3 position, glm::quat rotation);
    const glm::mat4& LocalToWorldMatrix() const;
    glm::mat4 WorldToLocalMatrix() const;

    glm::vec3 Forward() const;
    glm::vec3 Right() const;
    glm::vec3 Up() const;
    void SetForward(glm::vec3 forward);

    void Translate(glm::vec3 offset, Space space = Space::Self);
    void Rotate(glm::vec3 eulerDegrees, Space space = Space::Self);
    void Rotate(glm::vec3 axis, float degrees, Space space = Space::Self);
    void LookAt(glm::vec3 worldTarget, glm::vec3 worldUp = {0, 1, 0});

    glm::vec3 TransformPoint(glm::vec3 localPoint) const;
    glm::vec3 InverseTransformPoint(glm::vec3 worldPoint) const;
    glm::vec3 TransformDirection(glm::vec3 localDirection) const;
    glm::vec3 InverseTransformDirection(glm::vec3 worldDirection) const;

    // Hierarchy. Children are kept in the order they were attached.
    Transform* Parent() const { return _parent; }
    void SetParent(Transform* parent, bool keepWorld = true);
    int ChildCount() const { return static_cast<int>(_children.size()); }
    Transform* GetChild(int index) const { return _children[static_cast<std::size_t>(index)]; }
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    // A child by name, or a path of names separated by '/' ("Body/Head").
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& ancestor) const;
    Transform& Root();

    // Moves on with every change of this transform or of an ancestor: the sum of the changes up the chain.
    std::uint64_t Version() const { return _version + (_parent ? _parent->Version() : 0); }
    // Moves on with every change of any transform, so that a service can skip its scan when nothing moved.
    static std::uint64_t ChangeCount();
    // Moves on with every change of a transform that carries, or has below it, a component physics follows:
    // the world poses physics reads can only have moved when this has.
    static std::uint64_t PhysicsChangeCount();
    // Physics follows a component on this transform: it and its ancestors count their changes from now on.
    // The mark stays (a transform that no longer carries physics only costs a needless sync).
    void MarkPhysicsFollowed();
    bool CarriesPhysics() const { return _carriesPhysics; }

    // Euler conversions with this runtime's order.
    static glm::quat EulerToQuat(glm::vec3 degrees);
    static glm::vec3 QuatToEuler(glm::quat rotation);

private:
    friend class SceneObject;
    friend class World;
    friend struct ObjectBuilder;
    void MarkDirty();
    void MarkSubtreeDirty();
    // Links `child` as the last child (its _parent is set by the caller).
    void AdoptChild(Transform& child);
    void UpdateWorld() const;
    // After this transform was linked under a parent: the parent's chain learns about the physics below.
    void NoteLinked();

    // What a pass over many transforms reads (the physics sync's poll, Version()) comes first, in one cache line
    // with the component's own fields.
    Transform* _parent = nullptr;
    std::uint64_t _version = 0;
    mutable bool _dirty = true;
    // Every child is known dirty, so a move of this one need not visit them: set by the marking, cleared when
    // a child's world matrix is brought up to date. An agent moved each frame under which nothing reads its
    // model's world matrices then touches only its own transform.
    mutable bool _childrenDirty = false;
    bool _carriesPhysics = false;  // set on it and every ancestor of a transform physics follows
    // WorldToLocalMatrix's inverse of _world, kept while the world matrix holds: children placed in world
    // space (an agent's chaser under its pool) read it every move. Made on first use, so that the many
    // transforms nobody asks it of stay small; marked stale wherever _dirty is set.
    mutable bool _inverseStale = true;

    glm::vec3 _localPosition{0.0f};
    glm::quat _localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 _localScale{1.0f};
    std::vector<Transform*> _children;

    mutable glm::mat4 _world{1.0f};
    mutable glm::quat _worldRotation{1.0f, 0.0f, 0.0f, 0.0f};
    mutable glm::vec3 _lossyScale{1.0f};
    mutable std::unique_ptr<glm::mat4> _worldInverse;
};

}  // namespace platform
