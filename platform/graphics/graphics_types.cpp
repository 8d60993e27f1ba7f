#include "platform/platform_types.h"

namespace platform {

void RegisterGraphicsTypes() {}

}  // namespace platform
