// What is in the Bullet world and where: colliders resolved to their bodies, compound shapes, bodies added,
// removed and refreshed, mass and settings.

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/physics/physics_world_impl.h"
#include "platform/scene/scene_object.h"

namespace platform {
namespace {

// Bullet multiplies motion by these factors, so a frozen axis gets 0 and a free one 1.
btVector3 Factors(bool x, bool y, bool z) { return {x ? 0.0f : 1.0f, y ? 0.0f : 1.0f, z ? 0.0f : 1.0f}; }

}  // namespace

// Settles everything queued, in three stages: bodies, then colliders, then the bodies those two
// touched. Bodies go first because one that comes or goes changes which body its colliders belong
// to. Nothing is done during a contact dispatch, and the queues wait for a later call.
void PhysicsWorld::Impl::FlushPending()
{
    if (dispatching || (pendingBodies.empty() && pendingColliders.empty()))
        return;
    while (!pendingBodies.empty() || !pendingColliders.empty()) {
        // Each list is swapped out before it is walked, so items marked on the way go into a fresh
        // list and the outer loop picks them up.
        std::vector<Rigidbody::Internal*> bodiesNow;
        bodiesNow.swap(pendingBodies);
        for (Rigidbody::Internal* b : bodiesNow) {
            b->pending = false;
            Rigidbody* rb = ResolveBody(*b);
            const bool wanted = rb && rb->IsActiveAndEnabled();
            // Removal happens at once, while adding waits for the last stage, when the body's
            // colliders are known.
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
    // Bodies are finished once here, so ten colliders joining one body cause a single rebuild.
    touched.swap(touchedBodies);
    for (Rigidbody::Internal* b : touched) {
        b->touched = false;
        Rigidbody* rb = ResolveBody(*b);
        const bool wanted = rb && rb->IsActiveAndEnabled();
        // The rebuild comes before AddBody, so that the body enters with its final shape, layers
        // and mass.
        if (b->compoundDirty)
            RebuildCompound(*b);
        if (wanted && !b->inWorld)
            AddBody(*b);
    }
    // Retired shapes could still be referred to by a body or a compound until the rebuilds above
    // replaced them, so they are freed only now.
    retiredShapes.clear();
    retiredCompounds.clear();
    FreeDead();
}

// Works out where the collider belongs and, if that differs from where it is, takes it out and
// builds it anew. Place, body and trigger flag are what is compared; a marked collider that kept
// all three returns early with its shape untouched.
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

    // Has to run before the fields below are overwritten, since it uses the old body and place to
    // undo the old state.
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
    // The collider's pose as seen from the body: with an unrotated body at x = 5 and a collider at
    // x = 7 the offset is x = 2.
    if (body)
        c.localToBody = BodyPose(*body).inverse() * pose;
    c.place = place;
    // A solid gets no collision object; the touched body takes its shape up when FlushPending
    // rebuilds it.
    if (place == Place::Compound) {
        body->solids.push_back(&c);
        body->compoundDirty = true;
        Touch(*body);
        return;
    }
    c.object = std::make_unique<btCollisionObject>();
    c.object->setCollisionShape(c.shape.get());
    // The cast matters: the pointer is stored as void* and read back as a PhysicsHandle*, so it
    // must be the address of that base.
    c.object->setUserPointer(static_cast<PhysicsHandle*>(&c));
    // A trigger on a body is moved by code along with it, which makes it kinematic to Bullet; a
    // collider without a body is static.
    int flags = body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    // Contacts are still found for a trigger, but the solver does not push anything apart because
    // of them.
    if (trigger)
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    c.object->setCollisionFlags(flags);
    c.object->setWorldTransform(body ? TriggerPose(c, BodyPose(*body)) : pose);
    if (body) {
        body->triggers.push_back(&c);
        body->triggersStale = true;
    }
    AddOwnObject(c);
}

void PhysicsWorld::Impl::AddOwnObject(Collider::Internal& c)
{
    world.addCollisionObject(c.object.get(), ProxyGroup(c), ProxyMask(c));
    // A trigger that follows a body stays awake so that it meets static colliders, which sleep.
    c.object->forceActivationState(c.body ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    world.updateSingleAabb(c.object.get());
}

void PhysicsWorld::Impl::RemoveOwnObject(Collider::Internal& c)
{
    // Comes before the removal, which destroys the contact manifolds that WakeTouching searches.
    WakeTouching(*c.object);
    world.removeCollisionObject(c.object.get());
}

// Undoes what Resolve set up and leaves the collider with no place, body or shape. On a collider
// that has no place it takes nothing out of the world.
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
    // The body's compound, or the body itself, may still point to this shape until the next
    // rebuild, so it is set aside instead of freed.
    if (c.shape)
        retiredShapes.push_back(std::move(c.shape));
    c.place = Place::None;
    c.body = nullptr;
    c.childIndex = -1;
}

void PhysicsWorld::Impl::RebuildCompound(Rigidbody::Internal& b)
{
    // Cleared first, because AddBody below calls back into this method while the flag is set.
    b.compoundDirty = false;
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < b.solids.size(); ++i) {
        // Follows the order in which children are added to the compound, so a child index from
        // Bullet names the right entry of `solids`.
        b.solids[i]->childIndex = static_cast<int>(i);
        // Colliders on layers 0 and 3 give 1 | 8 = 9.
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
    // The body leaves while its shape changes and comes back afterwards, which also puts the new
    // layer bits and flags on its broadphase proxy.
    const bool wasIn = b.inWorld;
    if (wasIn)
        RemoveBody(b);
    btCollisionShape* shape = b.isShell ? &b.empty
        : b.direct                       ? b.solids[0]->shape.get()
                                         : static_cast<btCollisionShape*>(compound.get());
    // The rigid body is pointed at its new shape before the old compound is retired.
    b.rigid->setCollisionShape(shape);
    if (b.compound)
        retiredCompounds.push_back(std::move(b.compound));
    b.compound = std::move(compound);
    // Inertia depends on the shape, so it is worked out again here; a body whose component has
    // gone is skipped.
    if (Rigidbody* rb = ResolveBody(b))
        UpdateMass(b, *rb);
    if (wasIn)
        AddBody(b);
}

// inWorld says that the body takes part, inBullet that Bullet holds it. A kinematic shell ends
// with the first set and the second not, which RemoveBody allows for.
void PhysicsWorld::Impl::AddBody(Rigidbody::Internal& b)
{
    if (b.compoundDirty)
        RebuildCompound(b);
    b.inWorld = true;
    if (b.isShell && b.kinematic)
        return;  // nothing to integrate and nothing to meet: its triggers do the meeting
    world.addRigidBody(b.rigid.get(), ProxyGroup(b), ProxyMask(b));
    b.inBullet = true;
    // A joint may have been waiting for this body to enter Bullet.
    jointsDirty = true;
    // Code moves a kinematic body, so it is kept from falling asleep; a dynamic one is only woken
    // and may sleep again later.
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
    // The order counts: neighbours are woken while the manifolds still exist, and joints are
    // released while their rigid body is still in the world.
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

// Finds neighbours through the contact manifolds, so it works only while the object is still in
// the world. Static and kinematic neighbours are passed over, as they cannot fall.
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

// An Internal is freed only when no list or Bullet object can still point to it: a collider must
// have no place and not be queued, and a body must also have no colliders left in its lists.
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
    // Zero mass is Bullet's way of saying that forces cannot move a body.
    if (b.kinematic) {
        b.rigid->setMassProps(0.0f, btVector3(0, 0, 0));
    } else {
        // The floor keeps an authored mass of 0 from turning a dynamic body into an immovable one.
        const float mass = std::max(rb._mass, 1e-4f);
        btVector3 inertia(0, 0, 0);
        // The empty shape has no inertia to give, so that of a solid sphere of radius 0.5 is used:
        // 0.4 * mass * 0.25, which is 1 for mass 10.
        if (b.isShell)
            inertia = btVector3(1, 1, 1) * (0.4f * mass * 0.25f);
        else
            b.rigid->getCollisionShape()->calculateLocalInertia(mass, inertia);
        b.rigid->setMassProps(mass, inertia);
    }
    // Brings the world-space inertia in line with the new local values.
    b.rigid->updateInertiaTensor();
}

// Compares the component's settings with what Bullet was last given and passes on only the
// differences.
void PhysicsWorld::Impl::ApplySettings(Rigidbody::Internal& b, Rigidbody& rb)
{
    const int k = rb._constraints;
    // appliedConstraints starts at -1, so even a body with no freeze flags gets its factors set
    // the first time.
    if (k != b.appliedConstraints) {
        b.appliedConstraints = k;
        b.rigid->setLinearFactor(Factors(k & FreezePositionX, k & FreezePositionY, k & FreezePositionZ));
        b.rigid->setAngularFactor(Factors(k & FreezeRotationX, k & FreezeRotationY, k & FreezeRotationZ));
    }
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
        // Needs the new kinematic flag, and must come before AddBody so that the body enters with
        // the right mass.
        UpdateMass(b, rb);
        if (b.kinematic) {
            // Velocity left from its time as a dynamic body would otherwise stay on the kinematic
            // one.
            b.rigid->setLinearVelocity(btVector3(0, 0, 0));
            b.rigid->setAngularVelocity(btVector3(0, 0, 0));
        } else {
            // The state must be forced, because Bullet's ordinary setter does not leave
            // DISABLE_DEACTIVATION, which AddBody gave the body while it was kinematic.
            b.rigid->forceActivationState(ACTIVE_TAG);
        }
        if (wasIn)
            AddBody(b);
    } else if (!b.kinematic && b.rigid->getMass() != std::max(rb._mass, 1e-4f)) {
        // The test above uses the same floor as UpdateMass; otherwise a mass of 0 would differ
        // from the stored 1e-4 and be applied again on each call.
        UpdateMass(b, rb);
    }
}

}  // namespace platform
