/*
 * Keeps each transform's local pose and derives its world matrix, rotation and scale from the
 * parent chain only when asked. Local setters store their values and go through MarkDirty, which
 * counts the change and marks the subtree; the next world query runs UpdateWorld, which brings the
 * parents up to date first. World setters convert into the parent's space and then use the local
 * ones. A dirty transform must have only dirty descendants, and the shortcuts in the marking rest
 * on that rule.
 */
#include "platform/scene/transform.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "platform/scene/scene_object.h"

namespace platform {

Transform::Transform(const Transform& other)
    : Component(other),
      _localPosition(other._localPosition),
      _localRotation(other._localRotation),
      _localScale(other._localScale)
{
}

glm::quat Transform::EulerToQuat(glm::vec3 degrees)
{
    const glm::vec3 r = glm::radians(degrees);
    const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    // Read from the right: z turns first, then x, then y. Degrees (90, 0, 0) turn forward (0, 0,
    // 1) to (0, -1, 0), so a positive x looks down.
    return qy * qx * qz;
}

glm::vec3 Transform::QuatToEuler(glm::quat rotation)
{
    // m = Ry * Rx * Rz; m[col][row].
    const glm::mat3 m = glm::mat3_cast(glm::normalize(rotation));
    // The third column of m is (sin y cos x, -sin x, cos y cos x), which gives x and y. Rounding
    // can push the sine just past 1, where asin returns NaN, hence the clamp.
    const float sinX = glm::clamp(-m[2][1], -1.0f, 1.0f);
    float x = std::asin(sinX), y, z;
    // Within about 0.8 degrees of vertical, cos x is too small for the atan2 pairs to be reliable.
    if (std::abs(sinX) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Looking straight up or down: only y + z is defined, so z takes 0.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    glm::vec3 deg = glm::degrees(glm::vec3(x, y, z));
    for (int i = 0; i < 3; ++i)
        if (deg[i] < 0.0f)
            deg[i] += 360.0f;
    // An angle of -0.0001 has just become 359.9999; it is reported as 0, so that noise below zero
    // does not read as a full turn.
    for (int i = 0; i < 3; ++i)
        if (deg[i] >= 359.9995f)
            deg[i] = 0.0f;
    return deg;
}

glm::vec3 Transform::LocalEulerAngles() const { return QuatToEuler(_localRotation); }

void Transform::SetLocalPosition(glm::vec3 position)
{
    _localPosition = position;
    MarkDirty();
}

void Transform::SetLocalRotation(glm::quat rotation)
{
    _localRotation = glm::normalize(rotation);
    MarkDirty();
}

void Transform::SetLocalScale(glm::vec3 scale)
{
    _localScale = scale;
    MarkDirty();
}

void Transform::SetLocalEulerAngles(glm::vec3 degrees) { SetLocalRotation(EulerToQuat(degrees)); }

void Transform::SetLocalPose(const glm::vec3* position, const glm::quat* rotation, const glm::vec3* scale)
{
    if (position)
        _localPosition = *position;
    if (rotation) {
        const float lengthSquared = glm::dot(*rotation, *rotation);
        // A rotation already of unit length within rounding is stored bit for bit, since
        // normalizing could shift its last digits.
        _localRotation = std::abs(lengthSquared - 1.0f) <= 4.0f * std::numeric_limits<float>::epsilon()
                             ? *rotation
                             : glm::normalize(*rotation);
    }
    if (scale)
        _localScale = *scale;
    if (position || rotation || scale)
        MarkDirty();
}

namespace {
std::uint64_t g_changeCount = 0;
std::uint64_t g_physicsChangeCount = 0;
}

std::uint64_t Transform::ChangeCount() { return g_changeCount; }

std::uint64_t Transform::PhysicsChangeCount() { return g_physicsChangeCount; }

void Transform::MarkPhysicsFollowed()
{
    // Every ancestor of a marked transform is marked, so the walk stops at the first one found.
    for (Transform* t = this; t && !t->_carriesPhysics; t = t->_parent)
        t->_carriesPhysics = true;
}

void Transform::NoteLinked()
{
    if (!_carriesPhysics || !_parent)
        return;
    // The new ancestors need the mark as well, or their moves would go uncounted for physics.
    _parent->MarkPhysicsFollowed();
    ++g_physicsChangeCount;  // the world poses below moved with the new parent
}

void Transform::MarkDirty()
{
    // Counts and version move on at every call, even when the transform is already dirty and the
    // marking below stops at once.
    ++g_changeCount;
    if (_carriesPhysics)
        ++g_physicsChangeCount;
    ++_version;
    MarkSubtreeDirty();
}

void Transform::MarkSubtreeDirty()
{
    if (_dirty)
        return;  // a dirty transform's subtree is dirty already
    _dirty = true;
    _inverseStale = true;
    // The flag means that every child is still dirty from an earlier marking, so none needs a
    // visit.
    if (_childrenDirty)
        return;
    for (Transform* child : _children)
        child->MarkSubtreeDirty();
    _childrenDirty = true;
}

void Transform::AdoptChild(Transform& child)
{
    _children.push_back(&child);
    // A clean child breaks what the flag promises; left set, the next marking would skip the
    // child.
    if (!child._dirty)
        _childrenDirty = false;
}

void Transform::UpdateWorld() const
{
    if (!_dirty)
        return;
    // translate * rotate * scale, written out: the rotation's columns scaled, the position as the last column.
    // Every world matrix is affine (its bottom row 0 0 0 1), so the product with the parent's leaves out the
    // terms that would only add zeros; the sums keep the order of a full product, and so its exact values.
    const glm::mat3 rotation = glm::mat3_cast(_localRotation);
    const glm::vec3 x = rotation[0] * _localScale.x, y = rotation[1] * _localScale.y, z = rotation[2] * _localScale.z;
    if (_parent) {
        // This updates the parent first, and so the whole chain above. With an unrotated parent at
        // x 10 and scale 2, a child at local x 1 ends at 1 * 2 + 10 = 12.
        const glm::mat4& p = _parent->LocalToWorldMatrix();
        _world[0] = p[0] * x.x + p[1] * x.y + p[2] * x.z;
        _world[1] = p[0] * y.x + p[1] * y.y + p[2] * y.z;
        _world[2] = p[0] * z.x + p[1] * z.y + p[2] * z.z;
        _world[3] = p[0] * _localPosition.x + p[1] * _localPosition.y + p[2] * _localPosition.z + p[3];
        _worldRotation = glm::normalize(_parent->Rotation() * _localRotation);
        _lossyScale = _parent->LossyScale() * _localScale;
    } else {
        _world = glm::mat4(glm::vec4(x, 0.0f), glm::vec4(y, 0.0f), glm::vec4(z, 0.0f), glm::vec4(_localPosition, 1.0f));
        _worldRotation = _localRotation;
        _lossyScale = _localScale;
    }
    _dirty = false;
    // One child is clean now, so the parent's next marking has to visit its children again;
    // otherwise this matrix would stay stale.
    if (_parent)
        _parent->_childrenDirty = false;
}

const glm::mat4& Transform::LocalToWorldMatrix() const
{
    UpdateWorld();
    return _world;
}

glm::mat4 Transform::WorldToLocalMatrix() const
{
    const glm::mat4& world = LocalToWorldMatrix();
    if (!_worldInverse)
        _worldInverse = std::make_unique<glm::mat4>();
    // The inverse has its own flag, since UpdateWorld clears _dirty without computing it.
    if (_inverseStale) {
        *_worldInverse = glm::inverse(world);
        _inverseStale = false;
    }
    return *_worldInverse;
}

glm::vec3 Transform::Position() const { return glm::vec3(LocalToWorldMatrix()[3]); }

glm::quat Transform::Rotation() const
{
    UpdateWorld();
    return _worldRotation;
}

glm::vec3 Transform::EulerAngles() const { return QuatToEuler(Rotation()); }

glm::vec3 Transform::LossyScale() const
{
    UpdateWorld();
    return _lossyScale;
}

void Transform::SetPosition(glm::vec3 position)
{
    SetLocalPosition(_parent ? glm::vec3(_parent->WorldToLocalMatrix() * glm::vec4(position, 1.0f)) : position);
}

void Transform::SetRotation(glm::quat rotation)
{
    // World rotation is parent * local, so local is inverse(parent) * world: under a parent turned
    // 90 degrees about y, a world turn of 30 is stored as -60.
    SetLocalRotation(_parent ? glm::inverse(_parent->Rotation()) * rotation : rotation);
}

void Transform::SetEulerAngles(glm::vec3 degrees) { SetRotation(EulerToQuat(degrees)); }

void Transform::SetPositionAndRotation(glm::vec3 position, glm::quat rotation)
{
    SetPosition(position);
    SetRotation(rotation);
}

glm::vec3 Transform::Forward() const { return Rotation() * glm::vec3(0, 0, 1); }
glm::vec3 Transform::Right() const { return Rotation() * glm::vec3(1, 0, 0); }
glm::vec3 Transform::Up() const { return Rotation() * glm::vec3(0, 1, 0); }

void Transform::SetForward(glm::vec3 forward)
{
    if (glm::dot(forward, forward) < 1e-12f)
        return;
    LookAt(Position() + forward);
}

void Transform::Translate(glm::vec3 offset, Space space)
{
    // Rotation turns a Self offset but scale does not stretch it: one unit is one world unit on a
    // scaled object too.
    SetPosition(Position() + (space == Space::Self ? Rotation() * offset : offset));
}

void Transform::Rotate(glm::vec3 eulerDegrees, Space space)
{
    const glm::quat turn = EulerToQuat(eulerDegrees);
    // Multiplied on the right, the turn is about the object's own axes; on the left, about the
    // world's.
    if (space == Space::Self)
        SetLocalRotation(_localRotation * turn);
    else
        SetRotation(turn * Rotation());
}

void Transform::Rotate(glm::vec3 axis, float degrees, Space space)
{
    if (glm::dot(axis, axis) < 1e-12f)
        return;
    const glm::quat turn = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
    if (space == Space::Self)
        SetLocalRotation(_localRotation * turn);
    else
        SetRotation(turn * Rotation());
}

void Transform::LookAt(glm::vec3 worldTarget, glm::vec3 worldUp)
{
    glm::vec3 direction = worldTarget - Position();
    if (glm::dot(direction, direction) < 1e-12f)
        return;
    direction = glm::normalize(direction);
    // With x right, y up and z forward the basis is left-handed: right = up x forward.
    glm::vec3 right = glm::cross(worldUp, direction);
    // A view along worldUp leaves no right vector. The y axis steps in, or the x axis when the
    // view is itself nearly vertical.
    if (glm::dot(right, right) < 1e-12f)
        right = glm::cross(glm::abs(direction.y) < 0.99f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0), direction);
    right = glm::normalize(right);
    const glm::vec3 up = glm::cross(direction, right);
    SetRotation(glm::quat_cast(glm::mat3(right, up, direction)));
}

glm::vec3 Transform::TransformPoint(glm::vec3 p) const { return glm::vec3(LocalToWorldMatrix() * glm::vec4(p, 1.0f)); }
glm::vec3 Transform::InverseTransformPoint(glm::vec3 p) const { return glm::vec3(WorldToLocalMatrix() * glm::vec4(p, 1.0f)); }
glm::vec3 Transform::TransformDirection(glm::vec3 d) const { return Rotation() * d; }
glm::vec3 Transform::InverseTransformDirection(glm::vec3 d) const { return glm::inverse(Rotation()) * d; }

void Transform::SetParent(Transform* parent, bool keepWorld)
{
    // Hanging a transform under itself or a descendant would close a loop that the walks up the
    // chain never leave, so the call is ignored.
    if (parent == _parent || parent == this || (parent && parent->IsChildOf(*this)))
        return;
    const glm::vec3 position = Position();
    const glm::quat rotation = Rotation();
    const glm::vec3 scale = LossyScale();
    // The version must still move on when the new parent's chain has seen fewer changes than the old one's.
    _version = Version() + 1;
    SceneObject::StructureChanged();
    if (_parent)
        std::erase(_parent->_children, this);
    _parent = parent;
    NoteLinked();
    _dirty = false;  // so the marking reaches the children
    MarkSubtreeDirty();
    if (parent)
        parent->AdoptChild(*this);
    if (keepWorld) {
        SetPosition(position);
        SetRotation(rotation);
        // World scale 6 under a parent of scale 2 is stored as 3. Under a zero scale there is
        // nothing to divide by, and the world value becomes the local one.
        const glm::vec3 parentScale = parent ? parent->LossyScale() : glm::vec3(1.0f);
        SetLocalScale(glm::vec3(parentScale.x != 0 ? scale.x / parentScale.x : scale.x,
            parentScale.y != 0 ? scale.y / parentScale.y : scale.y,
            parentScale.z != 0 ? scale.z / parentScale.z : scale.z));
    }
    // Last, because it may run hooks, which then see the finished links and pose.
    Owner().OnParentChanged();
}

int Transform::SiblingIndex() const
{
    if (!_parent)
        return 0;
    const auto& siblings = _parent->_children;
    return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void Transform::SetSiblingIndex(int index)
{
    if (!_parent)
        return;
    SceneObject::StructureChanged();
    auto& siblings = _parent->_children;
    std::erase(siblings, this);
    // Clamped after the removal, so the index is the final place: among four children, 9 puts it
    // at 3, the end.
    index = std::clamp(index, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + index, this);
}

Transform* Transform::Find(std::string_view path) const
{
    const Transform* current = this;
    while (!path.empty() && current) {
        // For "Arm/Hand" this takes the first child named Arm, then looks for Hand under it alone,
        // without going back to a second Arm. An empty path gives this transform itself.
        const std::size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        const Transform* next = nullptr;
        for (const Transform* child : current->_children)
            if (child->Owner().Name() == name) {
                next = child;
                break;
            }
        current = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(current);
}

bool Transform::IsChildOf(const Transform& ancestor) const
{
    // The walk starts at this transform, so it counts as a child of itself; SetParent relies on
    // the walk to find loops.
    for (const Transform* t = this; t; t = t->_parent)
        if (t == &ancestor)
            return true;
    return false;
}

Transform& Transform::Root()
{
    Transform* t = this;
    while (t->_parent)
        t = t->_parent;
    return *t;
}

}  // namespace platform
