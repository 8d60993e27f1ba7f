#include "platform/platform_types.h"

namespace platform {

void RegisterUiTypes() {}

}  // namespace platform
