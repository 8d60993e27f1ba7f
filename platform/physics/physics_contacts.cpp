// Contact events: the pairs touching after a step, diffed against the last step's.
//
// Requirements:
// - Pairs are keyed by the colliders (their ids name them, their serials order them: ids reuse freed slots,
//   serials count first enablings) and whether the pair is a trigger pair, and sorted, so the events of a
//   step come in the same order in every run.
// - Exits go before enters. Each side's behaviours are those of the collider's object and, when the collider
//   sits on a child, of its body's object; each is told once per pair.
// - A callback may deactivate or destroy anything: before every call both colliders and the behaviour are
//   looked up again, and the Bullet world is left alone until the dispatch is over (changes are queued).
// - A trigger pair only asks whether the two touch. Bullet works a pair out in full every step (a level's zone
//   boxes hold dead bodies by the dozen); a box trigger holding the bounds of a one-shape body it touched at
//   the last step is left as it stands, which is the answer the full test would give.

#include <algorithm>
#include <cmath>

#include "platform/physics/physics_world.h"
#include "platform/physics/physics_world_impl.h"
#include "platform/scene/scene_object.h"

namespace platform {
namespace {

// Bullet keeps points a little apart from each other in a manifold; those are near, not touching.
constexpr float TOUCH_DISTANCE = 1e-3f;

void BehavioursOf(const SceneObject& object, std::vector<ObjectId>& out)
{
    for (const auto& c : object.Components())
        if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && !dynamic_cast<Collider*>(b))
            if (std::find(out.begin(), out.end(), b->Id()) == out.end())
                out.push_back(b->Id());
}

Collider* Live(ObjectId id) { return static_cast<Collider*>(Object::Resolve(id)); }

// The box of `box` at `pose`, its rounded margin left out, holds the world bounds [lo, hi].
bool BoxHolds(const btBoxShape& box, const btTransform& pose, const btVector3& lo, const btVector3& hi)
{
    const btVector3 half = box.getHalfExtentsWithoutMargin();
    const btMatrix3x3& basis = pose.getBasis();
    // The bounds in the box's frame: their centre taken in, their extent spread over the box's axes.
    const btVector3 center = ((lo + hi) * 0.5f - pose.getOrigin()) * basis;
    const btVector3 extent = (hi - lo) * 0.5f;
    for (int axis = 0; axis < 3; ++axis) {
        const btVector3 column = basis.getColumn(axis).absolute();
        if (std::abs(center[axis]) + column.dot(extent) >= half[axis])
            return false;
    }
    return true;
}

bool HasTouchingPoint(btCollisionAlgorithm& algorithm)
{
    static btManifoldArray manifolds;  // Bullet steps on one thread; kept to keep its storage
    manifolds.resize(0);
    algorithm.getAllContactManifolds(manifolds);
    for (int i = 0; i < manifolds.size(); ++i)
        for (int j = 0; j < manifolds[i]->getNumContacts(); ++j)
            if (manifolds[i]->getContactPoint(j).getDistance() <= TOUCH_DISTANCE)
                return true;
    return false;
}

// A pair whose outcome is known without Bullet's narrowphase: a trigger box that already touches a body of one
// shape still touches it while the body's bounds stay inside the box, so its points are left as they stand.
bool StaysInTriggerBox(const btBroadphasePair& pair)
{
    const auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    const PhysicsHandle* h0 = HandleOf(o0);
    const PhysicsHandle* h1 = HandleOf(o1);
    if (!h0 || !h1)
        return false;
    const bool boxIs0 = h0->isTrigger && !h0->isBody && o0->getCollisionShape()->getShapeType() == BOX_SHAPE_PROXYTYPE;
    const bool boxIs1 = !boxIs0 && h1->isTrigger && !h1->isBody &&
        o1->getCollisionShape()->getShapeType() == BOX_SHAPE_PROXYTYPE;
    if (!boxIs0 && !boxIs1)
        return false;
    const btCollisionObject* box = boxIs0 ? o0 : o1;
    const btCollisionObject* other = boxIs0 ? o1 : o0;
    const btBroadphaseProxy* otherProxy = boxIs0 ? pair.m_pProxy1 : pair.m_pProxy0;
    // Each child of a compound is a pair of its own with the box: one manifold would not speak for all.
    const btCollisionShape* shape = other->getCollisionShape();
    if (shape->isCompound() && static_cast<const btCompoundShape*>(shape)->getNumChildShapes() != 1)
        return false;
    return BoxHolds(*static_cast<const btBoxShape*>(box->getCollisionShape()), box->getWorldTransform(),
               otherProxy->m_aabbMin, otherProxy->m_aabbMax) &&
        HasTouchingPoint(*pair.m_algorithm);
}

}  // namespace

void PhysicsWorld::Impl::NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
    const btDispatcherInfo& info)
{
    if (pair.m_algorithm && StaysInTriggerBox(pair))
        return;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

Collider::Internal* PhysicsWorld::Impl::ColliderAt(const btCollisionObject* object, int childIndex) const
{
    PhysicsHandle* h = HandleOf(object);
    if (!h)
        return nullptr;
    if (!h->isBody)
        return static_cast<Collider::Internal*>(h);
    auto* b = static_cast<Rigidbody::Internal*>(h);
    if (childIndex >= 0 && childIndex < static_cast<int>(b->solids.size()))
        return b->solids[static_cast<std::size_t>(childIndex)];
    return b->solids.size() == 1 ? b->solids.front() : nullptr;
}

void PhysicsWorld::Impl::GatherPairs()
{
    pairs.clear();
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int n = m->getNumContacts();
        for (int j = 0; j < n; ++j) {
            const btManifoldPoint& p = m->getContactPoint(j);
            if (p.getDistance() > TOUCH_DISTANCE)
                continue;
            Collider::Internal* c0 = ColliderAt(m->getBody0(), p.m_index0);
            Collider::Internal* c1 = ColliderAt(m->getBody1(), p.m_index1);
            if (!c0 || !c1 || c0 == c1)
                continue;
            const bool flip = c1->serial < c0->serial;
            Collider::Internal* a = flip ? c1 : c0;
            Collider::Internal* b = flip ? c0 : c1;
            const bool trigger = a->isTrigger || b->isTrigger;
            if (pairs.empty() || pairs.back().serialA != a->serial || pairs.back().serialB != b->serial) {
                ContactPair pair;
                pair.a = a->id;
                pair.b = b->id;
                pair.serialA = a->serial;
                pair.serialB = b->serial;
                pair.trigger = trigger;
                const glm::vec3 va = a->body ? a->body->stepVelocity : glm::vec3(0.0f);
                const glm::vec3 vb = b->body ? b->body->stepVelocity : glm::vec3(0.0f);
                pair.relativeVelocity = va - vb;
                pairs.push_back(std::move(pair));
            }
            if (!trigger) {
                // Bullet's normal points from body 1 toward body 0.
                const glm::vec3 normal = ToGlm(p.m_normalWorldOnB);
                const glm::vec3 point = (ToGlm(p.getPositionWorldOnA()) + ToGlm(p.getPositionWorldOnB())) * 0.5f;
                pairs.back().points.push_back({point, flip ? -normal : normal});
            }
        }
    }
    std::stable_sort(pairs.begin(), pairs.end(), [](const ContactPair& x, const ContactPair& y) { return x.KeyLess(y); });
    // One pair may come from several manifolds (a compound's children); keep one entry with all points.
    std::size_t out = 0;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (out > 0 && pairs[out - 1].SameKey(pairs[i])) {
            auto& pts = pairs[out - 1].points;
            pts.insert(pts.end(), pairs[i].points.begin(), pairs[i].points.end());
            continue;
        }
        if (out != i)
            pairs[out] = std::move(pairs[i]);
        ++out;
    }
    pairs.resize(out);
}

namespace {

// Tells one side of a pair; false once either collider is gone, which ends the pair's dispatch.
bool TellSide(const ContactPair& pair, bool sideA, bool enter)
{
    const ObjectId selfId = sideA ? pair.a : pair.b;
    const ObjectId otherId = sideA ? pair.b : pair.a;
    Collider* self = Live(selfId);
    Collider* other = Live(otherId);
    if (!self || !other)
        return false;

    std::vector<ObjectId> targets;
    BehavioursOf(self->Owner(), targets);
    if (Rigidbody* rb = self->AttachedRigidbody(); rb && &rb->Owner() != &self->Owner())
        BehavioursOf(rb->Owner(), targets);

    Contact contact;
    if (!pair.trigger) {
        contact.relativeVelocity = sideA ? pair.relativeVelocity : -pair.relativeVelocity;
        if (enter) {
            contact.points = pair.points;
            if (!sideA)
                for (ContactPoint& p : contact.points)
                    p.normal = -p.normal;
        }
    }
    for (ObjectId id : targets) {
        self = Live(selfId);
        other = Live(otherId);
        if (!self || !other)
            return false;
        auto* behaviour = static_cast<Behaviour*>(Object::Resolve(id));
        if (!behaviour || !behaviour->IsActiveAndEnabled())
            continue;
        if (pair.trigger) {
            if (enter)
                BehaviourHooks::TriggerEnter(*behaviour, *other);
            else
                BehaviourHooks::TriggerExit(*behaviour, *other);
            continue;
        }
        contact.collider = self;
        contact.other = other;
        contact.otherRigidbody = other->AttachedRigidbody();
        if (enter)
            BehaviourHooks::CollisionEnter(*behaviour, contact);
        else
            BehaviourHooks::CollisionExit(*behaviour, contact);
    }
    return true;
}

}  // namespace

void PhysicsWorld::DispatchContacts()
{
    Impl& m = *_impl;
    std::vector<const ContactPair*> exits;
    std::vector<const ContactPair*> enters;
    std::size_t i = 0, j = 0;
    while (i < m.previous.size() || j < m.pairs.size()) {
        if (j == m.pairs.size() || (i < m.previous.size() && m.previous[i].KeyLess(m.pairs[j]))) {
            exits.push_back(&m.previous[i++]);
        } else if (i == m.previous.size() || m.pairs[j].KeyLess(m.previous[i])) {
            enters.push_back(&m.pairs[j++]);
        } else {
            ++i;
            ++j;
        }
    }
    m.dispatching = true;
    for (const ContactPair* pair : exits)
        if (TellSide(*pair, true, false))
            TellSide(*pair, false, false);
    for (const ContactPair* pair : enters)
        if (TellSide(*pair, true, true))
            TellSide(*pair, false, true);
    m.dispatching = false;
    m.previous.swap(m.pairs);
    m.pairs.clear();
    m.FlushPending();
}

}  // namespace platform
