#include "platform/platform_types.h"

namespace platform {

void RegisterAudioTypes() {}

}  // namespace platform
