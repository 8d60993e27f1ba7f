#include "platform/content/type_registry.h"
#include "platform/physics/collider.h"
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
}

}  // namespace platform
