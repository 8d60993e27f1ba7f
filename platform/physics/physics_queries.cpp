// Ray casts and overlap tests against the physics world, and the static Physics calls that reach it.
//
// Requirements:
// - A query sees the world as it stands: pending additions and removals are applied first, and when any
//   transform has changed since the world last followed the scene, it follows it again (poses, world scale,
//   shape fields, layers). During a contact dispatch the world is
//   not changed; colliders disabled or destroyed by a callback are skipped instead.
// - Layer masks test the layer of the collider hit (a body's colliders may sit on different layers).

#include <algorithm>
#include <cmath>

#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/physics_world_impl.h"
#include "platform/scene/scene_object.h"

namespace platform {
namespace {

// Limits the reach of a query, so that an infinite maxDistance still gives a finite end point for
// Bullet.
constexpr float LONGEST_RAY = 1e5f;

// A mask of -1 becomes 32 set bits, and later shifts work on an unsigned value.
std::uint32_t MaskBits(int layerMask) { return static_cast<std::uint32_t>(layerMask); }

// The collider, if it may be reported: alive, active and enabled, on the mask.
Collider* Reportable(const Collider::Internal* c, std::uint32_t mask)
{
    // The cheap tests come before the component is resolved. For layer 3 and mask 8, 8 >> 3 is 1,
    // so the collider passes.
    if (!c || !c->alive || !((mask >> c->layer) & 1u))
        return nullptr;
    Collider* collider = ResolveCollider(*c);
    return collider && collider->IsActiveAndEnabled() ? collider : nullptr;
}

// A first cut made on the proxy alone. A body's bits are the union of its colliders' layers, so
// passing here does not settle the matter: with colliders on layers 0 and 3 the bits are 9, and
// mask 8 lets the body through, yet a hit on the layer 0 collider must still be refused by
// Reportable.
bool ProxyWanted(const btBroadphaseProxy* proxy, std::uint32_t mask, bool hitTriggers)
{
    const int flags = proxy->m_collisionFilterMask;
    if ((flags & PROXY_SHELL) || ((flags & PROXY_TRIGGER) && !hitTriggers))
        return false;
    return (static_cast<std::uint32_t>(proxy->m_collisionFilterGroup) & mask) != 0;
}

// Keeps the nearest hit whose collider may be reported, together with the fraction, point and
// normal that the base class stores.
struct RayCallback final : btCollisionWorld::ClosestRayResultCallback {
    RayCallback(const btVector3& from, const btVector3& to, const PhysicsWorld::Impl& world, std::uint32_t mask,
        bool hitTriggers)
        : ClosestRayResultCallback(from, to), world(world), mask(mask), hitTriggers(hitTriggers)
    {
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override { return ProxyWanted(proxy, mask, hitTriggers); }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override
    {
        // For a compound, Bullet passes the child's index in m_triangleIndex; without local shape
        // info there is no child to name, and -1 stands for that.
        const int child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = Reportable(world.ColliderAt(result.m_collisionObject, child), mask);
        // Returning the fraction unchanged leaves the ray at its present length, so a refused
        // collider does not hide what lies behind it.
        if (!c)
            return m_closestHitFraction;
        // Set together with the base class's record, so that the collider and the stored point
        // belong to the same hit.
        hit = c;
        return ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
    }

    const PhysicsWorld::Impl& world;
    std::uint32_t mask;
    bool hitTriggers;
    Collider* hit = nullptr;
};

// Gathers each reportable collider once, however many contact points it has with the probe.
struct OverlapCallback final : btCollisionWorld::ContactResultCallback {
    OverlapCallback(const btCollisionObject& probe, const PhysicsWorld::Impl& world, std::uint32_t mask,
        bool hitTriggers)
        : probe(probe), world(world), mask(mask), hitTriggers(hitTriggers)
    {
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override { return ProxyWanted(proxy, mask, hitTriggers); }

    btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper* w0, int, int index0,
        const btCollisionObjectWrapper* w1, int, int index1) override
    {
        // Bullet may hand over the probe on either side, and the child index must be taken from
        // the same side as the other object.
        const bool probeFirst = w0->getCollisionObject() == &probe;
        const btCollisionObject* other = probeFirst ? w1->getCollisionObject() : w0->getCollisionObject();
        if (Collider* c = Reportable(world.ColliderAt(other, probeFirst ? index1 : index0), mask))
            if (std::find(found.begin(), found.end(), c) == found.end())
                found.push_back(c);
        return 0;
    }

    const btCollisionObject& probe;
    const PhysicsWorld::Impl& world;
    std::uint32_t mask;
    bool hitTriggers;
    std::vector<Collider*> found;
};

}  // namespace

bool PhysicsWorld::Raycast(glm::vec3 origin, glm::vec3 direction, RaycastHit* hit, float maxDistance,
    int layerMask, bool hitTriggers)
{
    const float length = glm::length(direction);
    // The comparisons are negated so that NaN fails them too; an infinite direction is caught by
    // isfinite.
    if (!(length > 1e-8f) || !(maxDistance > 0.0f) || !std::isfinite(length))
        return false;
    const float reach = std::min(maxDistance, LONGEST_RAY);
    Impl& m = *_impl;
    // Has to come before the ray test, as it brings the Bullet world up to date with the scene.
    m.PrepareQuery();
    const btVector3 from = ToBt(origin);
    // The direction is normalised first, so its length does not stretch the ray: direction (0, 0,
    // 4) with maxDistance 10 ends 10 units away, not 40.
    const btVector3 to = ToBt(origin + direction / length * reach);
    RayCallback cb(from, to, m, MaskBits(layerMask), hitTriggers);
    m.world.rayTest(from, to, cb);
    if (!cb.hasHit() || !cb.hit)
        return false;
    // The caller may pass null when only the yes or no matters.
    if (hit) {
        hit->collider = cb.hit;
        hit->rigidbody = cb.hit->AttachedRigidbody();
        hit->point = ToGlm(cb.m_hitPointWorld);
        hit->normal = glm::normalize(ToGlm(cb.m_hitNormalWorld));
        // The fraction is of the clamped reach, not of maxDistance: with an infinite maxDistance,
        // a fraction of 0.0001 means 10 units.
        hit->distance = cb.m_closestHitFraction * reach;
    }
    return true;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(glm::vec3 center, float radius, int layerMask, bool hitTriggers)
{
    // A NaN radius fails this test as well and gives an empty result.
    if (!(radius > 0.0f))
        return {};
    Impl& m = *_impl;
    m.PrepareQuery();
    btSphereShape shape(radius);
    // The probe is never added to the world; contactTest uses its shape and transform only during
    // the call, so both can live on the stack.
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    OverlapCallback cb(probe, m, MaskBits(layerMask), hitTriggers);
    m.world.contactTest(&probe, cb);
    // Contacts arrive in whatever order Bullet finds them; sorting by serial makes the result
    // repeat from run to run.
    std::sort(cb.found.begin(), cb.found.end(),
        [](Collider* a, Collider* b) { return a->GetInternal()->serial < b->GetInternal()->serial; });
    // `found` is a member of a local, which is not moved on return by itself; without the move the
    // vector would be copied.
    return std::move(cb.found);
}

// --- Physics ----------------------------------------------------------------------------------------------

bool Physics::Raycast(glm::vec3 origin, glm::vec3 direction, RaycastHit& hit, float maxDistance, int layerMask,
    bool hitTriggers)
{
    // The current world is asked for at each call, so nothing here holds on to a world.
    return PhysicsWorld::Current().Raycast(origin, direction, &hit, maxDistance, layerMask, hitTriggers);
}

bool Physics::Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance, int layerMask)
{
    // This shorter form passes false for hitTriggers and so sees solid colliders only.
    return PhysicsWorld::Current().Raycast(origin, direction, nullptr, maxDistance, layerMask, false);
}

std::vector<Collider*> Physics::OverlapSphere(glm::vec3 center, float radius, int layerMask, bool hitTriggers)
{
    return PhysicsWorld::Current().OverlapSphere(center, radius, layerMask, hitTriggers);
}

glm::vec3 Physics::Gravity() { return PhysicsWorld::Current().Gravity(); }
void Physics::SetGravity(glm::vec3 gravity) { PhysicsWorld::Current().SetGravity(gravity); }
bool Physics::LayersCollide(int a, int b) { return PhysicsWorld::Current().LayersCollide(a, b); }
void Physics::SetLayersCollide(int a, int b, bool collide) { PhysicsWorld::Current().SetLayersCollide(a, b, collide); }
void Physics::SetCollisionMatrix(const std::array<std::uint32_t, 32>& rows)
{
    PhysicsWorld::Current().SetCollisionMatrix(rows);
}

}  // namespace platform
