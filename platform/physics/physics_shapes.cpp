/*
 * Turns a collider's authored fields and world scale into a Bullet shape. ReadParams takes a
 * snapshot, and MakeShape builds from that snapshot, using the owner only to name it in warnings,
 * so equal snapshots give equal shapes. Scale is baked into the dimensions, and those that come
 * out too small are raised to a minimum. The centre is recorded but not applied here: placing the
 * shape is left to the caller.
 */
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "platform/base/log.h"
#include "platform/physics/physics_world_impl.h"
#include "platform/scene/scene_object.h"

namespace platform {
namespace {

constexpr float MIN_EXTENT = 1e-3f;

// Zero, negative, tiny, infinite and NaN values are all replaced by the minimum, with a warning
// that names the object.
float Positive(float v, const char* what, const SceneObject& owner)
{
    if (std::isfinite(v) && v >= MIN_EXTENT)
        return v;
    Log::Warning("Collider on '" + owner.Name() + "' has a " + what + " that is not positive; using " +
        std::to_string(MIN_EXTENT));
    return MIN_EXTENT;
}

}  // namespace

// Fields that the shape does not use keep their defaults, so they cannot make two snapshots
// differ. The casts rely on Shape() agreeing with the component's class.
ShapeParams ReadParams(const Collider& c, glm::vec3 scale)
{
    ShapeParams p;
    p.shape = c.Shape();
    p.center = c.Center;
    p.scale = scale;
    switch (p.shape) {
    case ColliderShape::Sphere:
        p.radius = static_cast<const SphereCollider&>(c).Radius;
        break;
    case ColliderShape::Capsule: {
        const auto& cap = static_cast<const CapsuleCollider&>(c);
        p.radius = cap.Radius;
        p.height = cap.Height;
        p.direction = cap.Direction;
        break;
    }
    case ColliderShape::Box:
        p.size = static_cast<const BoxCollider&>(c).Size;
        break;
    }
    return p;
}

float SphereRadius(const ShapeParams& p, const SceneObject& owner)
{
    const glm::vec3 s = glm::abs(p.scale);
    // A sphere cannot be stretched, so the largest axis wins: radius 0.5 at scale (1, -3, 2) gives
    // 1.5.
    return Positive(p.radius * std::max({s.x, s.y, s.z}), "radius", owner);
}

std::unique_ptr<btCollisionShape> MakeShape(const ShapeParams& p, const SceneObject& owner)
{
    const glm::vec3 s = glm::abs(p.scale);
    switch (p.shape) {
    case ColliderShape::Sphere:
        return std::make_unique<btSphereShape>(SphereRadius(p, owner));
    case ColliderShape::Capsule: {
        const int axis = std::clamp(p.direction, 0, 2);
        // The other two axes set the radius; for direction 1 these are z and x.
        const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
        // Bullet's capsule height leaves out the caps: height 2 and radius 0.5 at unit scale leave
        // a straight part of 1.
        const float radius = Positive(p.radius * across, "radius", owner);
        // Height counts the caps; a capsule shorter than its diameter is a sphere.
        const float straight = std::max(p.height * s[axis] - 2.0f * radius, 0.0f);
        if (axis == 0)
            return std::make_unique<btCapsuleShapeX>(radius, straight);
        if (axis == 2)
            return std::make_unique<btCapsuleShapeZ>(radius, straight);
        return std::make_unique<btCapsuleShape>(radius, straight);
    }
    case ColliderShape::Box: {
        // Bullet takes half extents, so size 2 at scale 3 gives 3. A flat box is thickened to the
        // minimum without a warning.
        const glm::vec3 half = glm::abs(p.size) * s * 0.5f;
        return std::make_unique<btBoxShape>(btVector3(std::max(half.x, MIN_EXTENT), std::max(half.y, MIN_EXTENT),
            std::max(half.z, MIN_EXTENT)));
    }
    }
    return nullptr;
}

}  // namespace platform
