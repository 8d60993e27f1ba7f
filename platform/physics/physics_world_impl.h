#pragma once

// The inside of PhysicsWorld, shared by its .cpp files: the world and its stepping (physics_world.cpp), what is in
// the Bullet world and where (physics_structure.cpp), following the scene (physics_sync.cpp), collider shapes
// (physics_shapes.cpp), joints (physics_joints.cpp), contacts (physics_contacts.cpp) and queries (physics_queries.cpp).

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/physics/physics_internal.h"
#include "platform/physics/physics_world.h"
#include "platform/scene/transform.h"

namespace platform {

// Layers meet by the collision matrix; static objects never meet each other; a body never meets itself
// (its own triggers included); a body without solid colliders meets nothing.
struct LayerFilter final : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override;
};

// A pair of colliders touching after a step, named by their ids, ordered by their serials (a's is lower).
struct ContactPair {
    ObjectId a;
    ObjectId b;
    std::uint64_t serialA = 0;
    std::uint64_t serialB = 0;
    bool trigger = false;
    glm::vec3 relativeVelocity{0.0f};  // a's minus b's
    std::vector<ContactPoint> points;  // seen from a; solid pairs only

    bool SameKey(const ContactPair& o) const
    {
        return serialA == o.serialA && serialB == o.serialB && trigger == o.trigger;
    }
    bool KeyLess(const ContactPair& o) const
    {
        if (serialA != o.serialA)
            return serialA < o.serialA;
        if (serialB != o.serialB)
            return serialB < o.serialB;
        return trigger < o.trigger;
    }
};

struct PhysicsWorld::Impl {
    Impl();
    ~Impl();

    // Structure: what is in the Bullet world and where.
    Collider::Internal& ColliderOf(Collider& collider);
    Rigidbody::Internal& BodyOf(Rigidbody& body);
    void MarkPending(Collider::Internal& c);
    void MarkPending(Rigidbody::Internal& b);
    void Touch(Rigidbody::Internal& b);
    void FlushPending();
    void Resolve(Collider::Internal& c);
    void Detach(Collider::Internal& c);
    void AddOwnObject(Collider::Internal& c);
    void RemoveOwnObject(Collider::Internal& c);
    void RebuildCompound(Rigidbody::Internal& b);
    void AddBody(Rigidbody::Internal& b);
    void RemoveBody(Rigidbody::Internal& b);
    void RefreshBody(Rigidbody::Internal& b);
    void ApplySettings(Rigidbody::Internal& b, Rigidbody& rb);
    void UpdateMass(Rigidbody::Internal& b, Rigidbody& rb);
    void WakeTouching(const btCollisionObject& object);
    void FreeDead();
    // Joints form when both their bodies are in Bullet and let go before either leaves.
    void SyncJoints();
    void ReleaseJointsOf(const Rigidbody::Internal& b);
    void ReleaseJoint(Joint::Internal& j);

    // Following the scene.
    void Sync(bool step);
    void SyncBody(Rigidbody::Internal& b, bool step);
    void SyncCollider(Collider::Internal& c);
    void RebuildShape(Collider::Internal& c);
    btTransform BodyPose(const Rigidbody::Internal& b) const;
    void PrepareQuery();
    bool StaleBesidesPoses();

    // After the step.
    void WriteBack();
    void GatherPairs();
    Collider::Internal* ColliderAt(const btCollisionObject* object, int childIndex) const;
    // Bullet's narrowphase for each pair of the step, save for pairs whose outcome is known without it.
    static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info);

    std::uint32_t Meets(std::uint32_t layerBits) const;
    void SetHandleLayers(PhysicsHandle& h, std::uint32_t layerBits);

    // Bullet's pools hold 4096 contact manifolds and as many pair algorithms by default (4.4 MB, all touched when
    // the world is made); a level meets far fewer pairs, and past a pool Bullet allocates each one on its own.
    static btDefaultCollisionConstructionInfo Pools()
    {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 256;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
        return info;
    }
    btDefaultCollisionConfiguration config{Pools()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    LayerFilter filter;

    std::array<std::uint32_t, 32> rows{};
    bool matrixChanged = false;
    glm::vec3 gravity{0.0f, -9.81f, 0.0f};

    // In the order they were first enabled, so that stepping and dispatch repeat from run to run.
    std::vector<std::unique_ptr<Collider::Internal>> colliders;
    std::vector<std::unique_ptr<Rigidbody::Internal>> bodies;
    std::vector<Collider::Internal*> pendingColliders;
    std::vector<Rigidbody::Internal*> pendingBodies;
    std::vector<Rigidbody::Internal*> touchedBodies;
    // In a sync: the bodies to finish after the colliders, and whether a collider left one more to finish.
    std::vector<std::size_t> bodiesToFinish;
    bool collidersChangedBodies = false;
    // Shapes replaced while a compound may still point at them; freed once the compounds are rebuilt.
    std::vector<std::unique_ptr<btCollisionShape>> retiredShapes;
    std::vector<std::unique_ptr<btCompoundShape>> retiredCompounds;

    std::vector<std::unique_ptr<Joint::Internal>> joints;
    bool jointsDirty = false;

    std::uint64_t nextSerial = 1;
    bool dispatching = false;
    std::uint64_t syncedAll = ~0ull;  // Transform::ChangeCount() then
    std::uint64_t syncedChanges = ~0ull;  // Transform::PhysicsChangeCount() when the world last followed the scene
    std::vector<ContactPair> pairs;
    std::vector<ContactPair> previous;
};

inline PhysicsHandle* HandleOf(const btCollisionObject* object)
{
    return object ? static_cast<PhysicsHandle*>(object->getUserPointer()) : nullptr;
}

inline btTransform PoseOf(const Transform& t) { return btTransform(ToBt(t.Rotation()), ToBt(t.Position())); }

// Where the collider's centre stands in the world, turned as its object.
inline btTransform ColliderPose(const Collider& c)
{
    const Transform& t = c.GetTransform();
    return btTransform(ToBt(t.Rotation()), ToBt(t.TransformPoint(c.Center)));
}

// Where a trigger on a body stands. A sphere, or a capsule along its y axis standing upright, looks the same
// however it is turned about the vertical; it goes unturned, because Bullet bounds a turned shape by its turned
// box, and a chaser's capsule turned 45 degrees would be bounded 40% wider.
inline btTransform TriggerPose(const Collider::Internal& c, const btTransform& bodyPose)
{
    btTransform pose = bodyPose * c.localToBody;
    const btMatrix3x3& basis = pose.getBasis();
    constexpr float UPRIGHT = 1e-6f;
    const bool upright = std::abs(basis[0][1]) <= UPRIGHT && std::abs(basis[2][1]) <= UPRIGHT &&
                         std::abs(basis[1][0]) <= UPRIGHT && std::abs(basis[1][2]) <= UPRIGHT;
    if (c.params.shape == ColliderShape::Sphere ||
        (c.params.shape == ColliderShape::Capsule && c.params.direction == 1 && upright))
        pose.setBasis(btMatrix3x3::getIdentity());
    return pose;
}

inline bool NearlyEqual(const btTransform& a, const btTransform& b)
{
    constexpr float EPS = 1e-5f;
    if ((a.getOrigin() - b.getOrigin()).length2() > EPS * EPS)
        return false;
    for (int r = 0; r < 3; ++r)
        if ((a.getBasis()[r] - b.getBasis()[r]).length2() > EPS * EPS)
            return false;
    return true;
}

inline Collider* ResolveCollider(const Collider::Internal& c)
{
    return c.alive ? c.component : nullptr;
}

inline Rigidbody* ResolveBody(const Rigidbody::Internal& b)
{
    return b.alive ? b.component : nullptr;
}

// Collider shapes (physics_shapes.cpp): the authored values of a collider at a world scale, and the Bullet shape
// they make. Extents that are not positive are warned about, naming the object, and made the smallest allowed.
ShapeParams ReadParams(const Collider& c, glm::vec3 scale);
float SphereRadius(const ShapeParams& p, const SceneObject& owner);
std::unique_ptr<btCollisionShape> MakeShape(const ShapeParams& p, const SceneObject& owner);

}  // namespace platform
