/*
 * Registers the graphics components, and the enums and struct that go with particles, under fixed
 * names in the type registry.
 */
#include "platform/scene/type_registry.h"
#include "platform/graphics/camera.h"
#include "platform/graphics/light.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/graphics/particle_system.h"
#include "platform/graphics/render_settings.h"
#include "platform/platform_types.h"

namespace platform {

void RegisterGraphicsTypes()
{
    RegisterComponent<MeshRenderer>("MeshRenderer");
    RegisterComponent<Camera>("Camera");
    RegisterComponent<Light>("Light");
    RegisterComponent<RenderSettings>("RenderSettings");
    // The particle enums and the burst struct are registered ahead of ParticleSystem. Their value
    // names are listed by hand, so a new enum value needs its own pair here.
    RegisterEnum<ParticleShape>("ParticleShape",
        {{"Point", ParticleShape::Point}, {"Sphere", ParticleShape::Sphere}, {"Cone", ParticleShape::Cone}});
    RegisterEnum<ParticleSpace>("ParticleSpace", {{"Local", ParticleSpace::Local}, {"World", ParticleSpace::World}});
    RegisterStruct<ParticleBurst>("ParticleBurst");
    RegisterComponent<ParticleSystem>("ParticleSystem");
}

}  // namespace platform
