#include "platform/scene/type_registry.h"
#include "platform/physics/collider.h"
#include "platform/physics/joint.h"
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
}

}  // namespace platform
