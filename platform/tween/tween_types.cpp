/*
 * Defines a registration function for tweens that registers nothing.
 */
#include "platform/platform_types.h"

namespace platform {

void RegisterTweenTypes() {}

}  // namespace platform
