#include "platform/animation/animator.h"
#include "platform/scene/type_registry.h"
#include "platform/graphics/particle_system.h"
#include "platform/platform_types.h"

namespace platform {

void RegisterAnimationTypes()
{
    RegisterComponent<Animator>("Animator");
    RegisterEnum<ParticleShape>("ParticleShape",
        {{"Point", ParticleShape::Point}, {"Sphere", ParticleShape::Sphere}, {"Cone", ParticleShape::Cone}});
    RegisterEnum<ParticleSpace>("ParticleSpace", {{"Local", ParticleSpace::Local}, {"World", ParticleSpace::World}});
    RegisterStruct<ParticleBurst>("ParticleBurst");
    RegisterComponent<ParticleSystem>("ParticleSystem");
}

}  // namespace platform
