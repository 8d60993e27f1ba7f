#include "platform/platform_types.h"

namespace platform {

void RegisterPhysicsTypes() {}

}  // namespace platform
