/*
 * Registers the animator component, and a content check that runs the shared animation library
 * over a given directory and collects its errors.
 */
#include "platform/animation/animation_library.h"
#include "platform/animation/animator.h"
#include "platform/content/service_loader.h"
#include "platform/scene/type_registry.h"
#include "platform/platform_types.h"

namespace platform {

void RegisterAnimationTypes()
{
    RegisterComponent<Animator>("Animator");
    RegisterServiceLoader({.name = "animation",
        .install = {},
        .check =
            [](const std::string& directory, ContentErrors& errors) {
                AnimationLibrary& animations = AnimationLibrary::Instance();
                // CheckAll takes no directory, so the library has to be pointed at this one first.
                animations.SetContentDirectory(directory);
                for (ContentError& e : animations.CheckAll())
                    errors.push_back(std::move(e));
                animations.SetContentDirectory({});
            }});
}

}  // namespace platform
