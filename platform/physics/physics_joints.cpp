// Joints: formed when both their bodies are in Bullet, let go before either leaves.

#include <algorithm>
#include <memory>

#include <glm/trigonometric.hpp>

#include "platform/physics/physics_world_impl.h"
#include "platform/scene/scene_object.h"

namespace platform {
namespace {

// A frame at `origin` whose `axisOf` axis (0 = x, 2 = z) points along `axis`.
btTransform AxisFrame(glm::vec3 origin, glm::vec3 axis, int axisOf)
{
    // The two-vector quaternion constructor gives the shortest turn from `from` onto the axis, so
    // only the axis direction is fixed by the caller; the roll about it follows from that turn. An
    // axis too short to normalise leaves the frame unturned instead of dividing by nearly zero.
    const glm::vec3 from = axisOf == 0 ? glm::vec3(1, 0, 0) : glm::vec3(0, 0, 1);
    const float length = glm::length(axis);
    const glm::quat turn = length > 1e-6f ? glm::quat(from, axis / length) : glm::quat(1, 0, 0, 0);
    return btTransform(ToBt(turn), ToBt(origin));
}

// A joint marked as gone gives null without its id being looked up.
Joint* ResolveJoint(const Joint::Internal& j)
{
    return j.alive ? static_cast<Joint*>(Object::Resolve(j.id)) : nullptr;
}

}  // namespace

// The constraint leaves the world before it is freed, because Bullet holds a bare pointer to it.
// The rest frames stay, so a joint formed again later returns to the same rest pose. Setting
// jointsDirty makes the next SyncJoints try it again.
void PhysicsWorld::Impl::ReleaseJoint(Joint::Internal& j)
{
    if (!j.constraint)
        return;
    world.removeConstraint(j.constraint.get());
    j.constraint.reset();
    j.bodyA = j.bodyB = nullptr;
    jointsDirty = true;
}

// RemoveBody calls this while the body is still in Bullet, since a constraint refers to both of
// its rigid bodies.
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
        // Two kinematic bodies are refused because a constraint could move neither of them.
        const bool wanted = joint && joint->IsActiveAndEnabled() && a && b && a != b && a->inBullet && b->inBullet &&
            (!a->kinematic || !b->kinematic);
        if (j.constraint && (!wanted || j.bodyA != a || j.bodyB != b)) {
            ReleaseJoint(j);
            // ReleaseJoint has just raised the flag again, but this same pass goes on to form the
            // joint anew if it is wanted, so another pass would find nothing to do.
            jointsDirty = false;
        }
        if (!wanted || j.constraint)
            continue;
        // Bullet's hinge turns about the z axis of its frames, and its cone twist twists about x.
        const int axisOf = joint->Kind == JointKind::Hinge ? 2 : 0;
        // One world anchor is written in both body frames. With unrotated bodies at x = 0 and x =
        // 2 and the anchor at x = 1, the frames sit at x = 1 and x = -1.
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
        // Bullet's second argument turns collisions between the linked bodies off, hence the
        // negation.
        world.addConstraint(j.constraint.get(), !joint->EnableCollision);
        j.bodyA = a;
        j.bodyB = b;
        // A sleeping body would not answer to the new constraint until something else woke it.
        a->rigid->activate(true);
        b->rigid->activate(true);
    }
    // A dead joint is never wanted, so the loop above has already released its constraint by now.
    std::erase_if(joints, [](const std::unique_ptr<Joint::Internal>& j) { return !j->alive && !j->constraint; });
}

}  // namespace platform
