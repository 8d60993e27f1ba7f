/*
 * Runs the Bullet world in two stages: the step brings it up to date with the scene, advances it,
 * writes poses back and gathers touching pairs, and the contact stage dispatches them. Collider
 * and body changes reported by components make a record at first need and queue it for Sync. The
 * layer rows reach the broadphase filter through masks cached in each handle, while the compound
 * child filter reads them directly.
 */
#include "platform/physics/physics_world.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>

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

// A compound's handle carries the layers of all its children, so a pair the LayerFilter lets
// through can still hold children whose layers do not meet. One row is enough because the matrix
// is kept symmetric.
bool ChildShapesMeet(const btCollisionShape* a, const btCollisionShape* b)
{
    const auto* ca = static_cast<const Collider::Internal*>(a->getUserPointer());
    const auto* cb = static_cast<const Collider::Internal*>(b->getUserPointer());
    if (!ca || !cb || !g_rows)
        return true;
    return ((*g_rows)[static_cast<std::size_t>(ca->layer)] >> cb->layer) & 1u;
}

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
    // The masks are unions over layers. A body with children on layers 2 and 5 has layerBits 0x24;
    // an object whose row holds bit 5 alone passes here, and ChildShapesMeet then drops the child
    // on layer 2.
    return (h0->meets & h1->layerBits) != 0 && (h1->meets & h0->layerBits) != 0;
}

// --- Impl: set-up -----------------------------------------------------------------------------------------

PhysicsWorld::Impl::Impl()
{
    rows.fill(0xffffffffu);
    world.getPairCache()->setOverlapFilterCallback(&filter);
    dispatcher.setNearCallback(&Impl::NearCallback);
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
    // The records owning these objects are declared after the world and so are destroyed before
    // it; an object left in would have the world's destructor reading freed memory.
    while (objects.size() > 0) {
        btCollisionObject* o = objects[objects.size() - 1];
        if (btRigidBody* rb = btRigidBody::upcast(o))
            world.removeRigidBody(rb);
        else
            world.removeCollisionObject(o);
    }
    // Another world made since may have taken over the globals, so they are cleared only while
    // they still point at this one.
    if (g_rows == &rows) {
        g_rows = nullptr;
        gCompoundChildShapePairCallback = nullptr;
        gCompoundCompoundChildShapePairCallback = nullptr;
    }
}

// Joins the rows of the layers in the set, clearing the lowest bit each round: 0x24 visits row 2,
// leaves 0x20, visits row 5 and ends. No layers give 0, which meets nothing.
std::uint32_t PhysicsWorld::Impl::Meets(std::uint32_t layerBits) const
{
    std::uint32_t meets = 0;
    for (std::uint32_t bits = layerBits; bits; bits &= bits - 1)
        meets |= rows[static_cast<std::size_t>(std::countr_zero(bits))];
    return meets;
}

// The mask is a copy of the rows at this moment. Bullet asks the filter when it adds a pair, so an
// object already in the world must also be taken out and added again, as SyncCollider does.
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
        made->component = &collider;
        made->owner = &collider.Owner();
        made->transform = &collider.GetTransform();
        // Serials rise in order of first use and decide the order of contact pairs, so they must
        // not be reused.
        made->serial = nextSerial++;
        collider._internal = made.get();
        colliders.push_back(std::move(made));
    }
    collider.GetTransform().MarkPhysicsFollowed();
    return *collider._internal;
}

// A new body starts as a shell, which the LayerFilter pairs with nothing. The record lives on the
// heap, so pointers to it stay good as the list grows.
Rigidbody::Internal& PhysicsWorld::Impl::BodyOf(Rigidbody& rb)
{
    if (!rb._internal) {
        auto made = std::make_unique<Rigidbody::Internal>();
        Rigidbody::Internal& b = *made;
        b.id = rb.Id();
        b.component = &rb;
        b.transform = &rb.GetTransform();
        b.isBody = true;
        b.isShell = true;
        b.body = &b;
        btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &b.empty, btVector3(1, 1, 1));
        info.m_linearDamping = 0.0f;
        info.m_angularDamping = 0.0f;
        b.rigid = std::make_unique<btRigidBody>(info);
        // HandleOf reads this void pointer back as a PhysicsHandle, so it must be stored as one;
        // the address of the derived record may differ.
        b.rigid->setUserPointer(static_cast<PhysicsHandle*>(&b));
        b.rigid->setFlags(b.rigid->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        const Transform& t = rb.GetTransform();
        b.rigid->setWorldTransform(PoseOf(t));
        b.rigid->setInterpolationWorldTransform(b.rigid->getWorldTransform());
        // SyncBody takes a kinematic body's velocity from the change since the current position:
        // measured from the origin, one made at x = 10 would get 500 units a second in a 0.02 s
        // step.
        b.previousPosition = b.currentPosition = t.Position();
        b.previousRotation = b.currentRotation = t.Rotation();
        b.version = t.Version();
        rb._internal = &b;
        bodies.push_back(std::move(made));
        ApplySettings(b, rb);
    }
    rb.GetTransform().MarkPhysicsFollowed();
    return *rb._internal;
}

void PhysicsWorld::Impl::MarkPending(Collider::Internal& c)
{
    // The flag holds a record to one queue entry however often it changes between flushes.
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
    // A substep limit of zero makes Bullet advance by exactly dt. Under its defaults, one substep
    // of 1/60 s, a 0.02 s step would move the world 0.0167 s and carry the rest over.
    if (dt > 0.0f)
        m.world.stepSimulation(dt, 0);  // no substeps of its own: our clock already cuts fixed steps
    m.WriteBack();
    m.syncedAll = Transform::ChangeCount();
    m.syncedChanges = Transform::PhysicsChangeCount();  // the bodies' own moves: Bullet has them already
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
    // With alive cleared ResolveCollider returns null, so later passes leave the dying component's
    // pointer alone while the record waits in the queue.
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
// Takes effect in SyncBody at the next step, for awake bodies that use gravity; the change itself
// wakes no sleeping body.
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
    // Both rows are written to keep the matrix symmetric: layers 3 and 5 change bit 5 of row 3 and
    // bit 3 of row 5.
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
