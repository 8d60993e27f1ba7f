/*
 * Registers the library's components, and the enums and structs listed with them, under fixed
 * names in the platform's type registry. Everything happens in one call, and repeated calls return
 * at once.
 */
#include "core/core_types.h"

#include "core/camera/cameraman.h"
#include "core/debug/gl_drawer.h"
#include "core/gestures/gesture.h"
#include "core/movement/character_movement.h"
#include "core/threading/main_thread_dispatcher.h"
#include "core/ui/ui_manager.h"
#include "core/ui/ui_panel.h"
#include "platform/scene/type_registry.h"

namespace Pelmora::Core {

void RegisterCoreTypes()
{
    // Set before the registrations run, so each name is registered from here once however many
    // callers ask.
    static bool done = false;
    if (done)
        return;
    done = true;

    platform::RegisterComponent<Gesture>("Gesture");
    platform::RegisterComponent<GLDrawer>("GLDrawer");
    platform::RegisterComponent<Threading::MainThreadDispatcherRunner>("MainThreadDispatcherRunner");

    // The enum and the two structs are the types of Cameraman's own fields and go in ahead of it.
    // A new camera mode needs an entry here as well.
    platform::RegisterEnum<Cameraman::CameraMode>("CameraMode", {
        {"StandartFollow", Cameraman::CameraMode::StandartFollow},
        {"DeadZoneFollow", Cameraman::CameraMode::DeadZoneFollow},
        {"SmoothDampFollow", Cameraman::CameraMode::SmoothDampFollow},
        {"FramedFollow", Cameraman::CameraMode::FramedFollow},
    });
    platform::RegisterStruct<Cameraman::Constraints>("Constraints");
    platform::RegisterStruct<Cameraman::Boundaries>("Boundaries");
    platform::RegisterComponent<Cameraman>("Cameraman");

    platform::RegisterEnum<RotatingType>("RotatingType", {
        {"LookAt", RotatingType::LookAt},
        {"RotateBy", RotatingType::RotateBy},
        {"Rotate", RotatingType::Rotate},
    });
    platform::RegisterComponent<CharacterMovement>("CharacterMovement");

    platform::RegisterComponent<UIManager>("UIManager");
    platform::RegisterComponent<UIPanel>("UIPanel");
}

}  // namespace Pelmora::Core
