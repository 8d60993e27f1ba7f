/*
 * Fills the type registry area by area, behind a flag that makes repeat calls do nothing.
 */
#include "platform/platform_types.h"

namespace platform {

void RegisterPlatformTypes()
{
    static bool done = false;
    if (done)
        return;
    // Set before the calls, so a registration that calls back here returns at once.
    done = true;
    RegisterSceneTypes();
    RegisterPhysicsTypes();
    RegisterNavigationTypes();
    RegisterGraphicsTypes();
    RegisterAnimationTypes();
    RegisterUiTypes();
    RegisterAudioTypes();
    RegisterTweenTypes();
    RegisterServicesTypes();
}

}  // namespace platform
