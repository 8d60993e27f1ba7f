#include "platform/scene/type_registry.h"
#include "platform/graphics/camera.h"
#include "platform/graphics/light.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/graphics/render_settings.h"
#include "platform/platform_types.h"

namespace platform {

void RegisterGraphicsTypes()
{
    RegisterComponent<MeshRenderer>("MeshRenderer");
    RegisterComponent<Camera>("Camera");
    RegisterComponent<Light>("Light");
    RegisterComponent<RenderSettings>("RenderSettings");
}

}  // namespace platform
