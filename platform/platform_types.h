#pragma once

namespace platform {

// Registers every platform component and value type with the type registry. Each service folder has its
// own function; RegisterPlatformTypes calls them all, in this order.
void RegisterSceneTypes();
void RegisterPhysicsTypes();
void RegisterNavigationTypes();
void RegisterGraphicsTypes();
void RegisterAnimationTypes();
void RegisterUiTypes();
void RegisterAudioTypes();
void RegisterTweenTypes();
void RegisterServicesTypes();

void RegisterPlatformTypes();

}  // namespace platform
