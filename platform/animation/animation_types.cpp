#include "platform/platform_types.h"

namespace platform {

void RegisterAnimationTypes() {}

}  // namespace platform
