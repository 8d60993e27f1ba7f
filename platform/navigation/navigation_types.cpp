#include "platform/platform_types.h"

namespace platform {

void RegisterNavigationTypes() {}

}  // namespace platform
