/*
 * Makes AudioSource known to the type registry under its own name.
 */
#include "platform/audio/audio_source.h"
#include "platform/scene/type_registry.h"
#include "platform/platform_types.h"

namespace platform {

void RegisterAudioTypes() { RegisterComponent<AudioSource>("AudioSource"); }

}  // namespace platform
