/*
 * Makes the physics components and joint kinds known by name to the type registry, and hooks in a
 * loader that copies a project's collision rows into the layer matrix.
 */
#include "platform/content/service_loader.h"
#include "platform/scene/type_registry.h"
#include "platform/physics/collider.h"
#include "platform/physics/joint.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/platform_types.h"

namespace platform {

void RegisterPhysicsTypes()
{
    RegisterComponent<Rigidbody>("Rigidbody");
    RegisterComponent<Collider>("Collider");
    RegisterComponent<SphereCollider>("SphereCollider");
    RegisterComponent<CapsuleCollider>("CapsuleCollider");
    RegisterComponent<BoxCollider>("BoxCollider");
    RegisterEnum<JointKind>("JointKind", {{"ConeTwist", JointKind::ConeTwist}, {"Hinge", JointKind::Hinge}});
    RegisterComponent<Joint>("Joint");
    RegisterServiceLoader({.name = "physics",
        .install =
            [](const ProjectSettings& project) {
                // Each pair is read once, from the lower layer's row: for layers 3 and 5, bit 5 of
                // row 3 decides and bit 3 of row 5 is ignored.
                for (int a = 0; a < 32; ++a)
                    for (int b = a; b < 32; ++b)
                        Physics::SetLayersCollide(a, b, (project.collisions[static_cast<std::size_t>(a)] >> b) & 1u);
            },
        .check = {}});
}

}  // namespace platform
