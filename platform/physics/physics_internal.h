#pragma once

// What the physics world keeps for each collider and body on the Bullet side. Only the physics folder's .cpp
// files include this; game code sees the opaque Internal pointers of the components.
//
// Requirements:
// - The world owns every Internal. A component that goes away only marks its Internal as gone; the world
//   takes the Bullet objects out and frees it when it is not dispatching contacts.
// - Every Bullet collision object's user pointer is a PhysicsHandle, which is what the broadphase filter,
//   the compound child filter, the contact gathering and the queries read.
// - A body's solid colliders are the children of its compound shape, in the order of `solids` (a single one
//   sitting at the body's origin is the body's shape itself); its trigger colliders are collision objects of
//   their own that follow it. A collider without a body is a static
//   collision object of its own.

#include <cstdint>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/physics/collider.h"
#include "platform/physics/joint.h"
#include "platform/physics/rigidbody.h"
#include "platform/base/object.h"

namespace platform {

struct PhysicsHandle {
    Rigidbody::Internal* body = nullptr;  // the body this object moves with (a body's own handle names itself)
    std::uint32_t layerBits = 0;          // the layers of what this object holds
    std::uint32_t meets = 0;              // the layers that any of them meets
    bool isBody = false;
    bool isTrigger = false;
    bool isShell = false;                 // a body without solid colliders: moves, meets nothing itself
};

// The authored values that shape a collider, kept to notice changes made by code.
struct ShapeParams {
    ColliderShape shape = ColliderShape::Sphere;
    glm::vec3 center{0.0f};
    glm::vec3 scale{1.0f};
    glm::vec3 size{1.0f};
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;
    friend bool operator==(const ShapeParams&, const ShapeParams&) = default;
};

struct Collider::Internal : PhysicsHandle {
    enum class Place { None, Own, Compound };

    ObjectId id;
    // The component itself while `alive`: it tells the world when it goes, so the world follows it without
    // looking its id up on every pass.
    Collider* component = nullptr;
    // Its object and transform, which never change for a component: a pass over many colliders reads them
    // without going through the component.
    SceneObject* owner = nullptr;
    Transform* transform = nullptr;
    bool alive = true;     // the component exists
    bool pending = false;  // in the world's list of colliders to resolve
    Place place = Place::None;
    int layer = 0;
    int childIndex = -1;   // in the body's compound
    std::uint64_t version = ~0ull;
    // What every sync reads ends with the shape fields; then what it reads of a collider that moved.
    ShapeParams params;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;  // when the collider has an object of its own
    btTransform localToBody = btTransform::getIdentity();
    // Order of first enabling in this world: unlike ids, whose slots are reused, it repeats from run to run.
    std::uint64_t serial = 0;
};

struct Rigidbody::Internal : PhysicsHandle {
    ObjectId id;
    Rigidbody* component = nullptr;  // as a collider's: valid while `alive`
    Transform* transform = nullptr;  // its object's, as a collider's
    bool alive = true;
    bool pending = false;
    bool inWorld = false;    // taking part: enabled on an active object
    bool inBullet = false;   // in the Bullet world (a kinematic body with triggers only need not be)
    bool direct = false;     // its one solid collider's shape is its shape, without a compound
    bool compoundDirty = false;
    bool touched = false;    // in the world's list of bodies to finish after a flush
    bool kinematic = false;  // as the Bullet body stands
    // Its trigger colliders' objects no longer stand where the body does (it moved, or they did on it).
    bool triggersStale = true;
    // A pose asked for by MovePosition / MoveRotation.
    bool hasMovePosition = false;
    bool hasMoveRotation = false;
    int appliedConstraints = -1;  // the freeze flags as Bullet has them
    std::uint64_t version = ~0ull;
    // What every sync reads ends here, in the first cache line; what it reads of a body that moved follows.
    std::unique_ptr<btRigidBody> rigid;
    std::vector<Collider::Internal*> triggers;
    std::vector<Collider::Internal*> solids;
    std::unique_ptr<btCompoundShape> compound;

    // Velocity changes asked for since the last step, from forces and impulses.
    glm::vec3 linearChange{0.0f};
    glm::vec3 angularChange{0.0f};
    glm::vec3 movePosition{0.0f};
    glm::quat moveRotation{1.0f, 0.0f, 0.0f, 0.0f};

    // The poses after the last two steps, and the velocity this step began with.
    glm::vec3 previousPosition{0.0f};
    glm::vec3 currentPosition{0.0f};
    glm::quat previousRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::quat currentRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 stepVelocity{0.0f};
    btEmptyShape empty;  // the shape of a body without solid colliders
};

struct Joint::Internal {
    ObjectId id;
    bool alive = true;  // the component exists
    // The bodies it holds together while formed; never kept once either leaves Bullet.
    Rigidbody::Internal* bodyA = nullptr;
    Rigidbody::Internal* bodyB = nullptr;
    std::unique_ptr<btTypedConstraint> constraint;
    // The rest pose, in each body's frame, fixed when the joint first forms.
    bool framed = false;
    btTransform frameA = btTransform::getIdentity();
    btTransform frameB = btTransform::getIdentity();
};

// What a query's broadphase filter needs of an object, kept on its broadphase proxy (whose group and mask
// Bullet leaves to us: our own filter decides the pairs) so that a ray reads no more than the proxy it
// passes: the group holds the handle's layer bits, the mask these flags. Set as the object enters the
// world; everything that changes a handle's layers or flags takes the object out and puts it back.
enum ProxyFlags : int { PROXY_SHELL = 1, PROXY_TRIGGER = 2 };

inline int ProxyGroup(const PhysicsHandle& h) { return static_cast<int>(h.layerBits); }
inline int ProxyMask(const PhysicsHandle& h) { return (h.isShell ? PROXY_SHELL : 0) | (h.isTrigger ? PROXY_TRIGGER : 0); }

inline btVector3 ToBt(glm::vec3 v) { return {v.x, v.y, v.z}; }
inline glm::vec3 ToGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(glm::quat q) { return {q.x, q.y, q.z, q.w}; }
inline glm::quat ToGlm(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }

}  // namespace platform
