// Following the scene: before a step or a query the Bullet world takes the poses, world scales, shape fields and
// layers the scene has now; after a step the bodies write their poses back.

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/physics/physics_world_impl.h"
#include "platform/base/time.h"
#include "platform/scene/scene_object.h"

namespace platform {
namespace {

void Prefetch(const Rigidbody::Internal& b)
{
    if (!b.alive || !b.inWorld)
        return;
    __builtin_prefetch(b.component);
    __builtin_prefetch(b.transform);
}

void Prefetch(const Collider::Internal& c)
{
    if (!c.alive || c.place == Collider::Internal::Place::None)
        return;
    __builtin_prefetch(c.component);
    __builtin_prefetch(c.owner);
    __builtin_prefetch(c.transform);
}

// The passes over bodies and colliders read several scattered objects for each record; the records eight places
// ahead, and what those four places ahead point to, are fetched into the cache meanwhile.
template <class Record>
void PrefetchAhead(const std::vector<std::unique_ptr<Record>>& records, std::size_t i)
{
    constexpr std::size_t AHEAD = 4;
    if (i + 2 * AHEAD < records.size())
        __builtin_prefetch(records[i + 2 * AHEAD].get());
    if (i + AHEAD < records.size())
        Prefetch(*records[i + AHEAD]);
}

// Whether the world matrix's axes stand at right angles: only a parent scaled unevenly under a turn shears.
bool Unsheared(const Transform& t)
{
    const glm::mat4& m = t.LocalToWorldMatrix();
    const glm::vec3 x(m[0]), y(m[1]), z(m[2]);
    constexpr float TOLERANCE = 1e-6f;
    auto square = [](float v) { return v * v; };
    return square(glm::dot(x, y)) <= TOLERANCE * glm::dot(x, x) * glm::dot(y, y) &&
           square(glm::dot(x, z)) <= TOLERANCE * glm::dot(x, x) * glm::dot(z, z) &&
           square(glm::dot(y, z)) <= TOLERANCE * glm::dot(y, y) * glm::dot(z, z);
}

}  // namespace

btTransform PhysicsWorld::Impl::BodyPose(const Rigidbody::Internal& b) const
{
    if (const Rigidbody* rb = ResolveBody(b))
        return PoseOf(rb->GetTransform());
    return b.rigid->getWorldTransform();
}

void PhysicsWorld::Impl::Sync(bool step)
{
    FlushPending();
    if (matrixChanged) {
        matrixChanged = false;
        for (auto& c : colliders)
            if (c->place == Collider::Internal::Place::Own) {
                SetHandleLayers(*c, 1u << c->layer);
                RemoveOwnObject(*c);
                AddOwnObject(*c);
            }
        for (auto& b : bodies)
            if (b->inWorld) {
                SetHandleLayers(*b, b->layerBits);
                RefreshBody(*b);
            }
    }
    // The bodies left to finish (a compound to rebuild, triggers to place) are noted as the poses are taken, so
    // that the pass that finishes them, in the bodies' order as ever, need not visit the bodies that stood still.
    // A collider's change may leave its body to finish as well; then every body is looked at.
    bodiesToFinish.clear();
    collidersChangedBodies = false;
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        PrefetchAhead(bodies, i);
        Rigidbody::Internal& b = *bodies[i];
        if (b.inWorld)
            SyncBody(b, step);
        if (b.compoundDirty || (b.triggersStale && !b.triggers.empty()))
            bodiesToFinish.push_back(i);
    }
    for (std::size_t i = 0; i < colliders.size(); ++i) {
        PrefetchAhead(colliders, i);
        if (colliders[i]->place != Collider::Internal::Place::None)
            SyncCollider(*colliders[i]);
    }
    if (collidersChangedBodies) {
        bodiesToFinish.resize(bodies.size());
        for (std::size_t i = 0; i < bodies.size(); ++i)
            bodiesToFinish[i] = i;
    }
    for (std::size_t i : bodiesToFinish) {
        Rigidbody::Internal& b = *bodies[i];
        if (b.compoundDirty)
            RebuildCompound(b);
        if (b.triggers.empty() || !b.triggersStale)
            continue;
        b.triggersStale = false;
        const btTransform pose = b.rigid->getWorldTransform();
        for (Collider::Internal* c : b.triggers) {
            c->object->setWorldTransform(TriggerPose(*c, pose));
            if (!step)
                world.updateSingleAabb(c->object.get());
        }
    }
    retiredShapes.clear();
    retiredCompounds.clear();
    // An IsTrigger switched by code changes where the collider lives.
    FlushPending();
    SyncJoints();
    syncedChanges = Transform::PhysicsChangeCount();
    syncedAll = Transform::ChangeCount();
}

void PhysicsWorld::Impl::SyncBody(Rigidbody::Internal& b, bool step)
{
    Rigidbody* rb = ResolveBody(b);
    if (!rb)
        return;
    ApplySettings(b, *rb);
    if (!b.inWorld)
        return;
    Transform& t = *b.transform;
    t.MarkPhysicsFollowed();  // in case it was made before its object joined its parent
    if (b.hasMovePosition || b.hasMoveRotation) {
        t.SetPositionAndRotation(b.hasMovePosition ? b.movePosition : t.Position(),
            b.hasMoveRotation ? b.moveRotation : t.Rotation());
        b.hasMovePosition = b.hasMoveRotation = false;
    }
    if (t.Version() != b.version) {
        b.version = t.Version();
        const btTransform pose = PoseOf(t);
        b.rigid->setWorldTransform(pose);
        b.triggersStale = true;
        if (!step && b.inBullet)
            world.updateSingleAabb(b.rigid.get());  // a step updates the bounds of what is awake itself
        if (!b.kinematic) {
            // Moved by code: a teleport, drawn where it is rather than swept from where it was.
            b.rigid->setInterpolationWorldTransform(pose);
            b.rigid->activate(true);
            b.previousPosition = b.currentPosition = t.Position();
            b.previousRotation = b.currentRotation = t.Rotation();
        }
    }
    if (!step)
        return;
    const float dt = Time::FixedDeltaTime();
    if (b.kinematic) {
        const glm::vec3 position = t.Position();
        b.stepVelocity = dt > 0.0f ? (position - b.currentPosition) / dt : glm::vec3(0.0f);
        b.previousPosition = b.currentPosition = position;
        b.previousRotation = b.currentRotation = t.Rotation();
        b.linearChange = b.angularChange = glm::vec3(0.0f);
        return;
    }
    const bool pushed = b.linearChange != glm::vec3(0.0f) || b.angularChange != glm::vec3(0.0f);
    if (pushed)
        b.rigid->activate(true);
    if (b.rigid->getActivationState() != ISLAND_SLEEPING) {
        glm::vec3 v = ToGlm(b.rigid->getLinearVelocity()) + b.linearChange;
        if (rb->_useGravity)
            v += gravity * dt;
        v /= 1.0f + std::max(rb->_drag, 0.0f) * dt;
        v *= ToGlm(b.rigid->getLinearFactor());
        glm::vec3 w = ToGlm(b.rigid->getAngularVelocity()) + b.angularChange;
        w /= 1.0f + std::max(rb->_angularDrag, 0.0f) * dt;
        w *= ToGlm(b.rigid->getAngularFactor());
        b.rigid->setLinearVelocity(ToBt(v));
        b.rigid->setAngularVelocity(ToBt(w));
    }
    b.linearChange = b.angularChange = glm::vec3(0.0f);
    b.stepVelocity = ToGlm(b.rigid->getLinearVelocity());
}

void PhysicsWorld::Impl::SyncCollider(Collider::Internal& c)
{
    Collider* collider = ResolveCollider(c);
    if (!collider) {
        MarkPending(c);
        return;
    }
    if (collider->IsTrigger != c.isTrigger) {
        MarkPending(c);
        return;
    }
    const int layer = c.owner->Layer();
    if (layer != c.layer) {
        c.layer = layer;
        SetHandleLayers(c, 1u << layer);
        if (c.place == Collider::Internal::Place::Own) {
            RemoveOwnObject(c);
            AddOwnObject(c);
        } else {
            c.body->compoundDirty = true;  // the body's layers are its children's
            collidersChangedBodies = true;
        }
    }
    Transform& t = *c.transform;
    t.MarkPhysicsFollowed();  // in case it was made before its object joined its parent
    const bool moved = t.Version() != c.version;
    ShapeParams params = ReadParams(*collider, c.params.scale);
    if (moved) {
        c.version = t.Version();
        params.scale = glm::abs(t.LossyScale());
    }
    const bool reshaped = !(params == c.params);
    if (reshaped) {
        c.params = params;
        RebuildShape(c);
    }
    if (!moved)
        return;
    // A trigger on its body's own object, with the same shape fields, keeps its place on the body wherever the
    // object goes (a chaser's capsule moves with it every frame), unless the world matrix shears. A solid is
    // measured again: where it sits in its body's compound is what Bullet simulates.
    if (c.body && c.place == Collider::Internal::Place::Own && !reshaped)
        if (c.body->alive && c.body->transform == &t && Unsheared(t))
            return;
    const btTransform pose = ColliderPose(*collider);
    if (!c.body) {
        c.object->setWorldTransform(pose);
        world.updateSingleAabb(c.object.get());
        return;
    }
    const btTransform local = BodyPose(*c.body).inverse() * pose;
    if (NearlyEqual(local, c.localToBody))
        return;
    c.localToBody = local;
    c.body->triggersStale = true;
    collidersChangedBodies = true;
    if (c.place != Collider::Internal::Place::Compound || c.body->compoundDirty)
        return;
    if (c.body->direct || !c.body->compound) {
        c.body->compoundDirty = true;  // it no longer sits at the body's origin
    } else {
        c.body->compound->updateChildTransform(c.childIndex, local, true);
        c.body->rigid->activate(true);
    }
}

void PhysicsWorld::Impl::RebuildShape(Collider::Internal& c)
{
    Collider* collider = ResolveCollider(c);
    if (c.params.shape == ColliderShape::Sphere && c.shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
        // A growing ball changes every step; Bullet reads a sphere's radius as it goes, so it grows in place
        // and keeps its pairs and their contact points.
        static_cast<btSphereShape*>(c.shape.get())->setUnscaledRadius(SphereRadius(c.params, collider->Owner()));
        if (c.place == Collider::Internal::Place::Own) {
            world.updateSingleAabb(c.object.get());
            return;
        }
        Rigidbody::Internal& b = *c.body;
        if (b.compound && !b.compoundDirty)
            b.compound->updateChildTransform(c.childIndex, c.localToBody, true);
        if (Rigidbody* rb = ResolveBody(b))
            UpdateMass(b, *rb);
        if (b.inBullet)
            world.updateSingleAabb(b.rigid.get());
        return;
    }
    auto shape = MakeShape(c.params, collider->Owner());
    shape->setUserPointer(&c);
    retiredShapes.push_back(std::move(c.shape));
    c.shape = std::move(shape);
    if (c.place == Collider::Internal::Place::Compound) {
        c.body->compoundDirty = true;
        collidersChangedBodies = true;
        return;
    }
    c.object->setCollisionShape(c.shape.get());
    // The pair's cached algorithms know the old shape; the pairs themselves stay.
    broadphase.getOverlappingPairCache()->cleanProxyFromPairs(c.object->getBroadphaseHandle(), &dispatcher);
    world.updateSingleAabb(c.object.get());
}

void PhysicsWorld::Impl::PrepareQuery()
{
    if (dispatching)
        return;  // the world stands as the step left it until the dispatch is over
    if (!pendingBodies.empty() || !pendingColliders.empty() || syncedChanges != Transform::PhysicsChangeCount()) {
        Sync(false);
        return;
    }
    // Only transforms physics does not follow moved. What code set on the components themselves (a layer, a
    // radius, a pending MovePosition) or a step left behind (the poses of triggers on bodies) is taken along
    // as before; a poll of the fields alone is much cheaper than the world poses.
    if (syncedAll == Transform::ChangeCount())
        return;
    syncedAll = Transform::ChangeCount();
    if (StaleBesidesPoses())
        Sync(false);
}

bool PhysicsWorld::Impl::StaleBesidesPoses()
{
    if (matrixChanged || jointsDirty)
        return true;
    for (const auto& owned : bodies) {
        const Rigidbody::Internal& b = *owned;
        if (!b.inWorld)
            continue;
        if (b.hasMovePosition || b.hasMoveRotation || b.compoundDirty || (b.triggersStale && !b.triggers.empty()))
            return true;
        const Rigidbody* rb = ResolveBody(b);
        if (rb && (rb->_constraints != b.appliedConstraints || rb->_isKinematic != b.kinematic ||
                      (!b.kinematic && b.rigid->getMass() != std::max(rb->_mass, 1e-4f))))
            return true;
    }
    for (const auto& owned : colliders) {
        const Collider::Internal& c = *owned;
        if (c.place == Collider::Internal::Place::None)
            continue;
        const Collider* collider = ResolveCollider(c);
        if (!collider || collider->IsTrigger != c.isTrigger || c.owner->Layer() != c.layer ||
            !(ReadParams(*collider, c.params.scale) == c.params))
            return true;
    }
    return false;
}

void PhysicsWorld::Impl::WriteBack()
{
    for (auto& owned : bodies) {
        Rigidbody::Internal& b = *owned;
        if (!b.inWorld || b.kinematic)
            continue;
        Rigidbody* rb = ResolveBody(b);
        if (!rb)
            continue;
        b.previousPosition = b.currentPosition;
        b.previousRotation = b.currentRotation;
        b.triggersStale = true;  // the step may have moved it, even into its sleep
        if (b.rigid->getActivationState() == ISLAND_SLEEPING)
            continue;
        const btTransform& pose = b.rigid->getWorldTransform();
        b.currentPosition = ToGlm(pose.getOrigin());
        b.currentRotation = glm::normalize(ToGlm(pose.getRotation()));
        Transform& t = rb->GetTransform();
        t.SetPositionAndRotation(b.currentPosition, b.currentRotation);
        b.version = t.Version();
    }
}

}  // namespace platform
