#include "platform/physics/physics_world.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <memory>

#include <glm/trigonometric.hpp>

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include "platform/physics/physics_world_impl.h"
#include "platform/base/log.h"
#include "platform/base/time.h"
#include "platform/scene/scene_object.h"

namespace platform {
namespace {

// The compound child filter of Bullet is a global function; it reads the matrix of the one running world.
const std::array<std::uint32_t, 32>* g_rows = nullptr;

bool ChildShapesMeet(const btCollisionShape* a, const btCollisionShape* b)
{
    const auto* ca = static_cast<const Collider::Internal*>(a->getUserPointer());
    const auto* cb = static_cast<const Collider::Internal*>(b->getUserPointer());
    if (!ca || !cb || !g_rows)
        return true;
    return ((*g_rows)[static_cast<std::size_t>(ca->layer)] >> cb->layer) & 1u;
}

constexpr float MIN_EXTENT = 1e-3f;

float Positive(float v, const char* what, const SceneObject& owner)
{
    if (std::isfinite(v) && v >= MIN_EXTENT)
        return v;
    Log::Warning("Collider on '" + owner.Name() + "' has a " + what + " that is not positive; using " +
        std::to_string(MIN_EXTENT));
    return MIN_EXTENT;
}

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
        const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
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
        const glm::vec3 half = glm::abs(p.size) * s * 0.5f;
        return std::make_unique<btBoxShape>(btVector3(std::max(half.x, MIN_EXTENT), std::max(half.y, MIN_EXTENT),
            std::max(half.z, MIN_EXTENT)));
    }
    }
    return nullptr;
}

btTransform PoseOf(const Transform& t) { return btTransform(ToBt(t.Rotation()), ToBt(t.Position())); }

// Where the collider's centre stands in the world, turned as its object.
btTransform ColliderPose(const Collider& c)
{
    const Transform& t = c.GetTransform();
    return btTransform(ToBt(t.Rotation()), ToBt(t.TransformPoint(c.Center)));
}

bool NearlyEqual(const btTransform& a, const btTransform& b)
{
    constexpr float EPS = 1e-5f;
    if ((a.getOrigin() - b.getOrigin()).length2() > EPS * EPS)
        return false;
    for (int r = 0; r < 3; ++r)
        if ((a.getBasis()[r] - b.getBasis()[r]).length2() > EPS * EPS)
            return false;
    return true;
}

Collider* ResolveCollider(const Collider::Internal& c)
{
    return c.alive ? static_cast<Collider*>(Object::Resolve(c.id)) : nullptr;
}

Rigidbody* ResolveBody(const Rigidbody::Internal& b)
{
    return b.alive ? static_cast<Rigidbody*>(Object::Resolve(b.id)) : nullptr;
}

btVector3 Factors(bool x, bool y, bool z) { return {x ? 0.0f : 1.0f, y ? 0.0f : 1.0f, z ? 0.0f : 1.0f}; }

}  // namespace

// --- LayerFilter ------------------------------------------------------------------------------------------

bool LayerFilter::needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const
{
    const PhysicsHandle* h0 = HandleOf(static_cast<const btCollisionObject*>(proxy0->m_clientObject));
    const PhysicsHandle* h1 = HandleOf(static_cast<const btCollisionObject*>(proxy1->m_clientObject));
    if (!h0 || !h1 || h0->isShell || h1->isShell)
        return false;
    if (!h0->body && !h1->body)
        return false;  // static with static never meets, even when code moves them into each other
    if (h0->body == h1->body)
        return false;
    return (h0->meets & h1->layerBits) != 0 && (h1->meets & h0->layerBits) != 0;
}

// --- Impl: set-up -----------------------------------------------------------------------------------------

PhysicsWorld::Impl::Impl()
{
    rows.fill(0xffffffffu);
    world.getPairCache()->setOverlapFilterCallback(&filter);
    // Gravity and drag are ours (they follow each body's settings); Bullet only integrates and solves.
    world.setGravity(btVector3(0, 0, 0));
    // Static colliders are sleeping objects whose bounds we update ourselves when code moves them.
    world.setForceUpdateAllAabbs(false);
    g_rows = &rows;
    gCompoundChildShapePairCallback = &ChildShapesMeet;
    gCompoundCompoundChildShapePairCallback = &ChildShapesMeet;
}

PhysicsWorld::Impl::~Impl()
{
    for (auto& j : joints)
        ReleaseJoint(*j);
    btCollisionObjectArray& objects = world.getCollisionObjectArray();
    while (objects.size() > 0) {
        btCollisionObject* o = objects[objects.size() - 1];
        if (btRigidBody* rb = btRigidBody::upcast(o))
            world.removeRigidBody(rb);
        else
            world.removeCollisionObject(o);
    }
    if (g_rows == &rows) {
        g_rows = nullptr;
        gCompoundChildShapePairCallback = nullptr;
        gCompoundCompoundChildShapePairCallback = nullptr;
    }
}

std::uint32_t PhysicsWorld::Impl::Meets(std::uint32_t layerBits) const
{
    std::uint32_t meets = 0;
    for (std::uint32_t bits = layerBits; bits; bits &= bits - 1)
        meets |= rows[static_cast<std::size_t>(std::countr_zero(bits))];
    return meets;
}

void PhysicsWorld::Impl::SetHandleLayers(PhysicsHandle& h, std::uint32_t layerBits)
{
    h.layerBits = layerBits;
    h.meets = Meets(layerBits);
}

Collider::Internal& PhysicsWorld::Impl::ColliderOf(Collider& collider)
{
    if (!collider._internal) {
        auto made = std::make_unique<Collider::Internal>();
        made->id = collider.Id();
        made->serial = nextSerial++;
        collider._internal = made.get();
        colliders.push_back(std::move(made));
    }
    return *collider._internal;
}

Rigidbody::Internal& PhysicsWorld::Impl::BodyOf(Rigidbody& rb)
{
    if (!rb._internal) {
        auto made = std::make_unique<Rigidbody::Internal>();
        Rigidbody::Internal& b = *made;
        b.id = rb.Id();
        b.isBody = true;
        b.isShell = true;
        b.body = &b;
        btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &b.empty, btVector3(1, 1, 1));
        info.m_linearDamping = 0.0f;
        info.m_angularDamping = 0.0f;
        b.rigid = std::make_unique<btRigidBody>(info);
        b.rigid->setUserPointer(static_cast<PhysicsHandle*>(&b));
        b.rigid->setFlags(b.rigid->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        const Transform& t = rb.GetTransform();
        b.rigid->setWorldTransform(PoseOf(t));
        b.rigid->setInterpolationWorldTransform(b.rigid->getWorldTransform());
        b.previousPosition = b.currentPosition = t.Position();
        b.previousRotation = b.currentRotation = t.Rotation();
        b.version = t.Version();
        rb._internal = &b;
        bodies.push_back(std::move(made));
        ApplySettings(b, rb);
    }
    return *rb._internal;
}

void PhysicsWorld::Impl::MarkPending(Collider::Internal& c)
{
    if (!c.pending) {
        c.pending = true;
        pendingColliders.push_back(&c);
    }
}

void PhysicsWorld::Impl::Touch(Rigidbody::Internal& b)
{
    if (!b.touched) {
        b.touched = true;
        touchedBodies.push_back(&b);
    }
}

void PhysicsWorld::Impl::MarkPending(Rigidbody::Internal& b)
{
    if (!b.pending) {
        b.pending = true;
        pendingBodies.push_back(&b);
    }
}

// --- Impl: structure --------------------------------------------------------------------------------------

void PhysicsWorld::Impl::FlushPending()
{
    if (dispatching || (pendingBodies.empty() && pendingColliders.empty()))
        return;
    while (!pendingBodies.empty() || !pendingColliders.empty()) {
        std::vector<Rigidbody::Internal*> bodiesNow;
        bodiesNow.swap(pendingBodies);
        for (Rigidbody::Internal* b : bodiesNow) {
            b->pending = false;
            Rigidbody* rb = ResolveBody(*b);
            const bool wanted = rb && rb->IsActiveAndEnabled();
            if (!wanted && b->inWorld)
                RemoveBody(*b);
            // Its colliders, and those under it that belong to something else now, may change hands.
            for (Collider::Internal* c : b->solids)
                MarkPending(*c);
            for (Collider::Internal* c : b->triggers)
                MarkPending(*c);
            if (rb)
                for (Collider* c : rb->Owner().GetComponentsInChildren<Collider>(true))
                    if (c->_internal)
                        MarkPending(*c->_internal);
            Touch(*b);
        }
        std::vector<Collider::Internal*> collidersNow;
        collidersNow.swap(pendingColliders);
        for (Collider::Internal* c : collidersNow) {
            c->pending = false;
            Resolve(*c);
        }
    }
    // In the order they were touched: the order bodies enter Bullet decides how it solves them.
    std::vector<Rigidbody::Internal*> touched;
    touched.swap(touchedBodies);
    for (Rigidbody::Internal* b : touched) {
        b->touched = false;
        Rigidbody* rb = ResolveBody(*b);
        const bool wanted = rb && rb->IsActiveAndEnabled();
        if (b->compoundDirty)
            RebuildCompound(*b);
        if (wanted && !b->inWorld)
            AddBody(*b);
    }
    retiredShapes.clear();
    retiredCompounds.clear();
    FreeDead();
}

void PhysicsWorld::Impl::Resolve(Collider::Internal& c)
{
    Collider* collider = ResolveCollider(c);
    const bool wanted = collider && collider->IsActiveAndEnabled();
    Rigidbody::Internal* body = nullptr;
    if (wanted)
        if (Rigidbody* rb = collider->AttachedRigidbody())
            body = &BodyOf(*rb);
    const bool trigger = wanted && collider->IsTrigger;
    using Place = Collider::Internal::Place;
    const Place place = !wanted ? Place::None : (body && !trigger ? Place::Compound : Place::Own);
    if (place == c.place && body == c.body && trigger == c.isTrigger)
        return;

    Detach(c);
    if (place == Place::None)
        return;

    const Transform& t = collider->GetTransform();
    c.body = body;
    c.isTrigger = trigger;
    c.layer = collider->Owner().Layer();
    SetHandleLayers(c, 1u << c.layer);
    c.params = ReadParams(*collider, glm::abs(t.LossyScale()));
    c.version = t.Version();
    c.shape = MakeShape(c.params, collider->Owner());
    c.shape->setUserPointer(&c);
    const btTransform pose = ColliderPose(*collider);
    if (body)
        c.localToBody = BodyPose(*body).inverse() * pose;
    c.place = place;
    if (place == Place::Compound) {
        body->solids.push_back(&c);
        body->compoundDirty = true;
        Touch(*body);
        return;
    }
    c.object = std::make_unique<btCollisionObject>();
    c.object->setCollisionShape(c.shape.get());
    c.object->setUserPointer(static_cast<PhysicsHandle*>(&c));
    int flags = body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (trigger)
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    c.object->setCollisionFlags(flags);
    c.object->setWorldTransform(body ? BodyPose(*body) * c.localToBody : pose);
    if (body)
        body->triggers.push_back(&c);
    AddOwnObject(c);
}

void PhysicsWorld::Impl::AddOwnObject(Collider::Internal& c)
{
    world.addCollisionObject(c.object.get(), -1, -1);
    // A trigger that follows a body stays awake so that it meets static colliders, which sleep.
    c.object->forceActivationState(c.body ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    world.updateSingleAabb(c.object.get());
}

void PhysicsWorld::Impl::RemoveOwnObject(Collider::Internal& c)
{
    WakeTouching(*c.object);
    world.removeCollisionObject(c.object.get());
}

void PhysicsWorld::Impl::Detach(Collider::Internal& c)
{
    using Place = Collider::Internal::Place;
    if (c.place == Place::Compound) {
        std::erase(c.body->solids, &c);
        c.body->compoundDirty = true;
        Touch(*c.body);
    } else if (c.place == Place::Own) {
        RemoveOwnObject(c);
        if (c.body)
            std::erase(c.body->triggers, &c);
        c.object.reset();
    }
    if (c.shape)
        retiredShapes.push_back(std::move(c.shape));
    c.place = Place::None;
    c.body = nullptr;
    c.childIndex = -1;
}

void PhysicsWorld::Impl::RebuildCompound(Rigidbody::Internal& b)
{
    b.compoundDirty = false;
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < b.solids.size(); ++i) {
        b.solids[i]->childIndex = static_cast<int>(i);
        bits |= 1u << b.solids[i]->layer;
    }
    SetHandleLayers(b, bits);
    b.isShell = b.solids.empty();
    // The common body of one collider at its origin goes without a compound: Bullet's compound paths cost.
    b.direct = b.solids.size() == 1 && NearlyEqual(b.solids[0]->localToBody, btTransform::getIdentity());
    std::unique_ptr<btCompoundShape> compound;
    if (!b.isShell && !b.direct) {
        compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.solids.size()));
        for (Collider::Internal* c : b.solids)
            compound->addChildShape(c->localToBody, c->shape.get());
    }
    const bool wasIn = b.inWorld;
    if (wasIn)
        RemoveBody(b);
    btCollisionShape* shape = b.isShell ? &b.empty
        : b.direct                       ? b.solids[0]->shape.get()
                                         : static_cast<btCollisionShape*>(compound.get());
    b.rigid->setCollisionShape(shape);
    if (b.compound)
        retiredCompounds.push_back(std::move(b.compound));
    b.compound = std::move(compound);
    if (Rigidbody* rb = ResolveBody(b))
        UpdateMass(b, *rb);
    if (wasIn)
        AddBody(b);
}

void PhysicsWorld::Impl::AddBody(Rigidbody::Internal& b)
{
    if (b.compoundDirty)
        RebuildCompound(b);
    b.inWorld = true;
    if (b.isShell && b.kinematic)
        return;  // nothing to integrate and nothing to meet: its triggers do the meeting
    world.addRigidBody(b.rigid.get(), -1, -1);
    b.inBullet = true;
    jointsDirty = true;
    if (b.kinematic)
        b.rigid->forceActivationState(DISABLE_DEACTIVATION);
    else
        b.rigid->activate(true);
}

void PhysicsWorld::Impl::RemoveBody(Rigidbody::Internal& b)
{
    if (!b.inWorld)
        return;
    b.inWorld = false;
    if (!b.inBullet)
        return;
    WakeTouching(*b.rigid);
    ReleaseJointsOf(b);
    world.removeRigidBody(b.rigid.get());
    b.inBullet = false;
}

void PhysicsWorld::Impl::RefreshBody(Rigidbody::Internal& b)
{
    // Taking it out and back in drops its pairs and asks the broadphase (and our filter) again.
    if (!b.inWorld)
        return;
    RemoveBody(b);
    AddBody(b);
}

void PhysicsWorld::Impl::WakeTouching(const btCollisionObject& object)
{
    // Bullet leaves a sleeping body resting on something that goes away hanging in the air.
    const int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const btCollisionObject* other = m->getBody0() == &object ? m->getBody1()
            : m->getBody1() == &object                             ? m->getBody0()
                                                                   : nullptr;
        if (other && !other->isStaticOrKinematicObject())
            const_cast<btCollisionObject*>(other)->activate(true);
    }
}

void PhysicsWorld::Impl::FreeDead()
{
    using Place = Collider::Internal::Place;
    std::erase_if(colliders, [](const std::unique_ptr<Collider::Internal>& c) {
        return !c->alive && c->place == Place::None && !c->pending;
    });
    std::erase_if(bodies, [](const std::unique_ptr<Rigidbody::Internal>& b) {
        return !b->alive && !b->inWorld && !b->pending && b->solids.empty() && b->triggers.empty();
    });
}

void PhysicsWorld::Impl::UpdateMass(Rigidbody::Internal& b, Rigidbody& rb)
{
    if (b.kinematic) {
        b.rigid->setMassProps(0.0f, btVector3(0, 0, 0));
    } else {
        const float mass = std::max(rb._mass, 1e-4f);
        btVector3 inertia(0, 0, 0);
        if (b.isShell)
            inertia = btVector3(1, 1, 1) * (0.4f * mass * 0.25f);
        else
            b.rigid->getCollisionShape()->calculateLocalInertia(mass, inertia);
        b.rigid->setMassProps(mass, inertia);
    }
    b.rigid->updateInertiaTensor();
}

void PhysicsWorld::Impl::ApplySettings(Rigidbody::Internal& b, Rigidbody& rb)
{
    const int k = rb._constraints;
    b.rigid->setLinearFactor(Factors(k & FreezePositionX, k & FreezePositionY, k & FreezePositionZ));
    b.rigid->setAngularFactor(Factors(k & FreezeRotationX, k & FreezeRotationY, k & FreezeRotationZ));
    if (rb._isKinematic != b.kinematic) {
        // Bullet asks for a body to leave the world while it changes between kinematic and dynamic.
        const bool wasIn = b.inWorld;
        if (wasIn)
            RemoveBody(b);
        b.kinematic = rb._isKinematic;
        int flags = b.rigid->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT |
            btCollisionObject::CF_STATIC_OBJECT);
        if (b.kinematic)
            flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        b.rigid->setCollisionFlags(flags);
        UpdateMass(b, rb);
        if (b.kinematic) {
            b.rigid->setLinearVelocity(btVector3(0, 0, 0));
            b.rigid->setAngularVelocity(btVector3(0, 0, 0));
        } else {
            b.rigid->forceActivationState(ACTIVE_TAG);
        }
        if (wasIn)
            AddBody(b);
    } else if (!b.kinematic && b.rigid->getMass() != std::max(rb._mass, 1e-4f)) {
        UpdateMass(b, rb);
    }
}

// --- Impl: following the scene ----------------------------------------------------------------------------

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
    for (std::size_t i = 0; i < bodies.size(); ++i)
        if (bodies[i]->inWorld)
            SyncBody(*bodies[i], step);
    for (std::size_t i = 0; i < colliders.size(); ++i)
        if (colliders[i]->place != Collider::Internal::Place::None)
            SyncCollider(*colliders[i]);
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        Rigidbody::Internal& b = *bodies[i];
        if (b.compoundDirty)
            RebuildCompound(b);
        if (b.triggers.empty())
            continue;
        const btTransform pose = b.rigid->getWorldTransform();
        for (Collider::Internal* c : b.triggers) {
            c->object->setWorldTransform(pose * c->localToBody);
            if (!step)
                world.updateSingleAabb(c->object.get());
        }
    }
    retiredShapes.clear();
    retiredCompounds.clear();
    // An IsTrigger switched by code changes where the collider lives.
    FlushPending();
    SyncJoints();
    syncedChanges = Transform::ChangeCount();
}

void PhysicsWorld::Impl::SyncBody(Rigidbody::Internal& b, bool step)
{
    Rigidbody* rb = ResolveBody(b);
    if (!rb)
        return;
    ApplySettings(b, *rb);
    if (!b.inWorld)
        return;
    Transform& t = rb->GetTransform();
    if (b.hasMovePosition || b.hasMoveRotation) {
        t.SetPositionAndRotation(b.hasMovePosition ? b.movePosition : t.Position(),
            b.hasMoveRotation ? b.moveRotation : t.Rotation());
        b.hasMovePosition = b.hasMoveRotation = false;
    }
    if (t.Version() != b.version) {
        b.version = t.Version();
        const btTransform pose = PoseOf(t);
        b.rigid->setWorldTransform(pose);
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
    const int layer = collider->Owner().Layer();
    if (layer != c.layer) {
        c.layer = layer;
        SetHandleLayers(c, 1u << layer);
        if (c.place == Collider::Internal::Place::Own) {
            RemoveOwnObject(c);
            AddOwnObject(c);
        } else {
            c.body->compoundDirty = true;  // the body's layers are its children's
        }
    }
    const Transform& t = collider->GetTransform();
    const bool moved = t.Version() != c.version;
    ShapeParams params = ReadParams(*collider, c.params.scale);
    if (moved) {
        c.version = t.Version();
        params.scale = glm::abs(t.LossyScale());
    }
    if (!(params == c.params)) {
        c.params = params;
        RebuildShape(c);
    }
    if (!moved)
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
    if (!pendingBodies.empty() || !pendingColliders.empty() || syncedChanges != Transform::ChangeCount())
        Sync(false);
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

// --- Joints -----------------------------------------------------------------------------------------------

namespace {

// A frame at `origin` whose `axisOf` axis (0 = x, 2 = z) points along `axis`.
btTransform AxisFrame(glm::vec3 origin, glm::vec3 axis, int axisOf)
{
    const glm::vec3 from = axisOf == 0 ? glm::vec3(1, 0, 0) : glm::vec3(0, 0, 1);
    const float length = glm::length(axis);
    const glm::quat turn = length > 1e-6f ? glm::quat(from, axis / length) : glm::quat(1, 0, 0, 0);
    return btTransform(ToBt(turn), ToBt(origin));
}

Joint* ResolveJoint(const Joint::Internal& j)
{
    return j.alive ? static_cast<Joint*>(Object::Resolve(j.id)) : nullptr;
}

}  // namespace

void PhysicsWorld::Impl::ReleaseJoint(Joint::Internal& j)
{
    if (!j.constraint)
        return;
    world.removeConstraint(j.constraint.get());
    j.constraint.reset();
    j.bodyA = j.bodyB = nullptr;
    jointsDirty = true;
}

void PhysicsWorld::Impl::ReleaseJointsOf(const Rigidbody::Internal& b)
{
    for (auto& j : joints)
        if (j->bodyA == &b || j->bodyB == &b)
            ReleaseJoint(*j);
}

void PhysicsWorld::Impl::SyncJoints()
{
    if (!jointsDirty)
        return;
    jointsDirty = false;
    for (auto& owned : joints) {
        Joint::Internal& j = *owned;
        Joint* joint = ResolveJoint(j);
        Rigidbody* own = joint ? joint->Owner().GetComponent<Rigidbody>() : nullptr;
        Rigidbody* other = joint ? joint->ConnectedBody.Get() : nullptr;
        Rigidbody::Internal* a = own ? own->_internal : nullptr;
        Rigidbody::Internal* b = other ? other->_internal : nullptr;
        const bool wanted = joint && joint->IsActiveAndEnabled() && a && b && a != b && a->inBullet && b->inBullet &&
            (!a->kinematic || !b->kinematic);
        if (j.constraint && (!wanted || j.bodyA != a || j.bodyB != b)) {
            ReleaseJoint(j);
            jointsDirty = false;
        }
        if (!wanted || j.constraint)
            continue;
        const int axisOf = joint->Kind == JointKind::Hinge ? 2 : 0;
        if (!j.framed) {
            const Transform& t = joint->GetTransform();
            const btTransform anchor = AxisFrame(t.TransformPoint(joint->Anchor), t.TransformDirection(joint->Axis), axisOf);
            j.frameA = PoseOf(own->GetTransform()).inverse() * anchor;
            j.frameB = PoseOf(other->GetTransform()).inverse() * anchor;
            j.framed = true;
        }
        if (joint->Kind == JointKind::Hinge) {
            auto hinge = std::make_unique<btHingeConstraint>(*a->rigid, *b->rigid, j.frameA, j.frameB);
            hinge->setLimit(glm::radians(joint->LowLimit), glm::radians(joint->HighLimit));
            j.constraint = std::move(hinge);
        } else {
            auto cone = std::make_unique<btConeTwistConstraint>(*a->rigid, *b->rigid, j.frameA, j.frameB);
            const float swing = glm::radians(joint->SwingLimit);
            cone->setLimit(swing, swing, glm::radians(joint->TwistLimit));
            j.constraint = std::move(cone);
        }
        world.addConstraint(j.constraint.get(), !joint->EnableCollision);
        j.bodyA = a;
        j.bodyB = b;
        a->rigid->activate(true);
        b->rigid->activate(true);
    }
    std::erase_if(joints, [](const std::unique_ptr<Joint::Internal>& j) { return !j->alive && !j->constraint; });
}

// --- PhysicsWorld -----------------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Runtime& runtime) : _impl(std::make_unique<Impl>())
{
    runtime.Attach(FrameStage::PhysicsStep, *this);
    runtime.Attach(FrameStage::PhysicsContacts, *this);
}

PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::Current() { return Runtime::Current().Service<PhysicsWorld>(); }

void PhysicsWorld::RunStage(FrameStage stage)
{
    if (stage == FrameStage::PhysicsStep)
        Step();
    else if (stage == FrameStage::PhysicsContacts)
        DispatchContacts();
}

void PhysicsWorld::Step()
{
    Impl& m = *_impl;
    m.Sync(true);
    const float dt = Time::FixedDeltaTime();
    if (dt > 0.0f)
        m.world.stepSimulation(dt, 0);  // no substeps of its own: our clock already cuts fixed steps
    m.WriteBack();
    m.syncedChanges = Transform::ChangeCount();  // the bodies' own moves: Bullet has them already
    m.GatherPairs();
}

void PhysicsWorld::JointChanged(Joint& joint)
{
    Impl& m = *_impl;
    if (!joint._internal) {
        auto owned = std::make_unique<Joint::Internal>();
        owned->id = joint.Id();
        joint._internal = owned.get();
        m.joints.push_back(std::move(owned));
    }
    // A joint that lets go does so before its bodies can be stepped apart or freed.
    if (!joint.IsActiveAndEnabled() && !m.dispatching)
        m.ReleaseJoint(*joint._internal);
    m.jointsDirty = true;
}

void PhysicsWorld::JointGone(Joint::Internal& internal)
{
    internal.alive = false;
    if (!_impl->dispatching)
        _impl->ReleaseJoint(internal);
    _impl->jointsDirty = true;
}

void PhysicsWorld::ColliderChanged(Collider& collider) { _impl->MarkPending(_impl->ColliderOf(collider)); }

void PhysicsWorld::ColliderGone(Collider::Internal& internal)
{
    internal.alive = false;
    _impl->MarkPending(internal);
}

Rigidbody::Internal& PhysicsWorld::BodyOf(Rigidbody& body) { return _impl->BodyOf(body); }

void PhysicsWorld::BodyChanged(Rigidbody& body) { _impl->MarkPending(_impl->BodyOf(body)); }

void PhysicsWorld::BodyGone(Rigidbody::Internal& internal)
{
    internal.alive = false;
    _impl->MarkPending(internal);
}

void PhysicsWorld::ApplyBodySettings(Rigidbody& body)
{
    if (_impl->dispatching)
        return;  // picked up by the next step
    _impl->ApplySettings(_impl->BodyOf(body), body);
}

glm::vec3 PhysicsWorld::Gravity() const { return _impl->gravity; }
void PhysicsWorld::SetGravity(glm::vec3 gravity) { _impl->gravity = gravity; }

bool PhysicsWorld::LayersCollide(int a, int b) const
{
    if (a < 0 || a > 31 || b < 0 || b > 31)
        return false;
    return (_impl->rows[static_cast<std::size_t>(a)] >> b) & 1u;
}

void PhysicsWorld::SetLayersCollide(int a, int b, bool collide)
{
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        Log::Warning("Physics layers are 0 to 31; cannot set " + std::to_string(a) + " with " + std::to_string(b));
        return;
    }
    auto set = [&](int row, int bit) {
        auto& r = _impl->rows[static_cast<std::size_t>(row)];
        r = collide ? r | (1u << bit) : r & ~(1u << bit);
    };
    set(a, b);
    set(b, a);
    _impl->matrixChanged = true;
}

void PhysicsWorld::SetCollisionMatrix(const std::array<std::uint32_t, 32>& rows)
{
    // Kept symmetric: a pair meets only if both rows say so.
    for (int a = 0; a < 32; ++a)
        for (int b = 0; b < 32; ++b) {
            const bool meet = ((rows[static_cast<std::size_t>(a)] >> b) & 1u) &&
                ((rows[static_cast<std::size_t>(b)] >> a) & 1u);
            auto& r = _impl->rows[static_cast<std::size_t>(a)];
            r = meet ? r | (1u << b) : r & ~(1u << b);
        }
    _impl->matrixChanged = true;
}

std::size_t PhysicsWorld::PairCount() const { return _impl->previous.size(); }

}  // namespace platform
