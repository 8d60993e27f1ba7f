/*
 * Works out a collider's world-space shape from its transform and authored fields, and answers
 * bounds and closest-point queries from it. Both queries measure afresh on each call, so they
 * follow the current pose and need no physics step first. Enabling, disabling and destruction are
 * passed on to the physics world, which holds the bookkeeping behind _internal.
 */
#include "platform/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/scene_object.h"

namespace platform {
namespace {

// The shape in world units: what the Bullet shape is made from, worked out without Bullet so that it also
// holds for a collider that is not in the world.
struct WorldShape {
    glm::vec3 center{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    float radius = 0.0f;
    glm::vec3 axis{0.0f, 1.0f, 0.0f};  // capsule
    float halfSegment = 0.0f;          // capsule: from the centre to a cap's centre
    glm::vec3 half{0.0f};              // box
};

WorldShape Measure(const Collider& c)
{
    const Transform& t = c.GetTransform();
    // Absolute scale, so a mirrored object keeps positive sizes.
    const glm::vec3 s = glm::abs(t.LossyScale());
    WorldShape w;
    w.center = t.TransformPoint(c.Center);
    w.rotation = t.Rotation();
    switch (c.Shape()) {
    case ColliderShape::Sphere:
        w.radius = static_cast<const SphereCollider&>(c).Radius * std::max({s.x, s.y, s.z});
        break;
    case ColliderShape::Capsule: {
        const auto& cap = static_cast<const CapsuleCollider&>(c);
        const int axis = std::clamp(cap.Direction, 0, 2);
        // The thickness follows the larger scale of the two axes across the capsule: for axis 1
        // (y) these are z and x.
        w.radius = cap.Radius * std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
        glm::vec3 local(0.0f);
        local[axis] = 1.0f;
        w.axis = w.rotation * local;
        // Height includes the caps: height 2 and radius 0.5 at scale 1 leave 0.5 either side of
        // the centre. A capsule shorter than its two caps gets 0 and acts as a sphere.
        w.halfSegment = std::max(cap.Height * s[axis] * 0.5f - w.radius, 0.0f);
        break;
    }
    case ColliderShape::Box:
        w.half = glm::abs(static_cast<const BoxCollider&>(c).Size) * s * 0.5f;
        break;
    }
    w.radius = std::max(w.radius, 0.0f);
    return w;
}

PhysicsWorld* WorldIfRunning()
{
    return Runtime::Exists() ? Runtime::Current().FindService<PhysicsWorld>() : nullptr;
}

}  // namespace

Collider::~Collider()
{
    // A collider can outlive the runtime, so the world is looked up with a check here instead of
    // through Current().
    if (_internal)
        if (PhysicsWorld* world = WorldIfRunning())
            world->ColliderGone(*_internal);
}

void Collider::Reflect(TypeBuilder<Collider>& t)
{
    t.Field("IsTrigger", &Collider::IsTrigger);
    t.Field("Center", &Collider::Center);
}

void SphereCollider::Reflect(TypeBuilder<SphereCollider>& t)
{
    t.Base<Collider>();
    t.Field("Radius", &SphereCollider::Radius);
}

void CapsuleCollider::Reflect(TypeBuilder<CapsuleCollider>& t)
{
    t.Base<Collider>();
    t.Field("Radius", &CapsuleCollider::Radius);
    t.Field("Height", &CapsuleCollider::Height);
    t.Field("Direction", &CapsuleCollider::Direction);
}

void BoxCollider::Reflect(TypeBuilder<BoxCollider>& t)
{
    t.Base<Collider>();
    t.Field("Size", &BoxCollider::Size);
}

void Collider::OnEnable() { PhysicsWorld::Current().ColliderChanged(*this); }
void Collider::OnDisable() { PhysicsWorld::Current().ColliderChanged(*this); }
void Collider::OnDestroy() {}

Rigidbody* Collider::AttachedRigidbody() const
{
    // Starts at the collider's own object. A disabled or inactive body is passed over, and the
    // search goes on to the parents.
    for (const Transform* t = &GetTransform(); t; t = t->Parent())
        if (Rigidbody* rb = t->Owner().GetComponent<Rigidbody>(); rb && rb->IsActiveAndEnabled())
            return rb;
    return nullptr;
}

void Collider::WorldBounds(glm::vec3& min, glm::vec3& max) const
{
    const WorldShape w = Measure(*this);
    glm::vec3 extent(w.radius);
    switch (Shape()) {
    case ColliderShape::Sphere:
        break;
    case ColliderShape::Capsule:
        extent = glm::abs(w.axis) * w.halfSegment + glm::vec3(w.radius);
        break;
    case ColliderShape::Box: {
        const glm::mat3 r = glm::mat3_cast(w.rotation);
        // The columns of r are the box's axes in the world; adding their absolute reach gives the
        // tightest axis-aligned box. Half sizes of 0.5 turned 45 degrees about y reach about 0.707
        // in x and z.
        extent = glm::abs(r[0]) * w.half.x + glm::abs(r[1]) * w.half.y + glm::abs(r[2]) * w.half.z;
        break;
    }
    }
    min = w.center - extent;
    max = w.center + extent;
}

glm::vec3 Collider::ClosestPoint(glm::vec3 point) const
{
    // A point inside the shape is its own closest point.
    const WorldShape w = Measure(*this);
    auto outToRadius = [&](glm::vec3 core) {
        const glm::vec3 d = point - core;
        const float len = glm::length(d);
        // Measure keeps the radius at zero or more, so the division is reached only with a length
        // above zero.
        return len <= w.radius ? point : core + d / len * w.radius;
    };
    switch (Shape()) {
    case ColliderShape::Sphere:
        return outToRadius(w.center);
    case ColliderShape::Capsule: {
        // Nearest point on the segment between the cap centres; from there the capsule is handled
        // like a sphere.
        const float along = std::clamp(glm::dot(point - w.center, w.axis), -w.halfSegment, w.halfSegment);
        return outToRadius(w.center + w.axis * along);
    }
    case ColliderShape::Box: {
        // In the box's own frame the closest point is a clamp per axis, which leaves a point
        // inside unchanged.
        const glm::vec3 local = glm::inverse(w.rotation) * (point - w.center);
        return w.center + w.rotation * glm::clamp(local, -w.half, w.half);
    }
    }
    return point;
}

}  // namespace platform
