/*
 * Enters the UI's enums and component classes into the type registry under text names, from a
 * single function that keeps no state of its own.
 */
#include "platform/scene/type_registry.h"
#include "platform/platform_types.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/on_screen_joystick.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace platform {

void RegisterUiTypes()
{
    // The pairs are written by hand: an enumerator added to ImageType has no registered name until
    // a pair for it joins this list.
    RegisterEnum<ImageType>("ImageType",
        {{"Simple", ImageType::Simple}, {"Sliced", ImageType::Sliced}, {"Filled", ImageType::Filled}});
    RegisterEnum<FillMethod>("FillMethod",
        {{"Horizontal", FillMethod::Horizontal}, {"Vertical", FillMethod::Vertical}, {"Radial360", FillMethod::Radial360}});
    RegisterEnum<TextAlignment>("TextAlignment",
        {{"UpperLeft", TextAlignment::UpperLeft}, {"UpperCenter", TextAlignment::UpperCenter},
            {"UpperRight", TextAlignment::UpperRight}, {"MiddleLeft", TextAlignment::MiddleLeft},
            {"MiddleCenter", TextAlignment::MiddleCenter}, {"MiddleRight", TextAlignment::MiddleRight},
            {"LowerLeft", TextAlignment::LowerLeft}, {"LowerCenter", TextAlignment::LowerCenter},
            {"LowerRight", TextAlignment::LowerRight}});

    // The string is given apart from the class, so renaming the C++ type leaves the registered
    // name as it was.
    RegisterComponent<Canvas>("Canvas");
    RegisterComponent<RectTransform>("RectTransform");
    RegisterComponent<CanvasGroup>("CanvasGroup");
    RegisterComponent<Graphic>("Graphic");
    RegisterComponent<Image>("Image");
    RegisterComponent<Text>("Text");
    RegisterComponent<Button>("Button");
    RegisterComponent<OnScreenJoystick>("OnScreenJoystick");
}

}  // namespace platform
