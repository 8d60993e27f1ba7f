/*
 * Makes Transform known to the type registry, so it has a registered name.
 */
#include "platform/scene/type_registry.h"
#include "platform/platform_types.h"
#include "platform/scene/transform.h"

namespace platform {

void RegisterSceneTypes() { RegisterComponent<Transform>("Transform"); }

}  // namespace platform
