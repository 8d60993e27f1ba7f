/*
 * Gives callers a registration function with an empty body, which changes nothing.
 */
#include "platform/platform_types.h"

namespace platform {

void RegisterServicesTypes() {}

}  // namespace platform
