/*
 * Exposes a light's fields to the registry and keeps the enabled lights in the order they were
 * enabled, the first being the main one.
 */
#include "platform/scene/type_registry.h"
#include "platform/graphics/light.h"

#include <vector>

namespace platform {
namespace {

std::vector<Light*>& EnabledLights()
{
    static std::vector<Light*> list;
    return list;
}

}  // namespace

void Light::Reflect(TypeBuilder<Light>& t)
{
    t.Field("Color", &Light::LightColor);
    t.Field("Intensity", &Light::Intensity);
    t.Field("Shadows", &Light::Shadows);
    t.Field("ShadowDistance", &Light::ShadowDistance);
    t.Field("ShadowStrength", &Light::ShadowStrength);
}

void Light::OnEnable() { EnabledLights().push_back(this); }
// Order is kept, so the next oldest light takes over; one enabled again goes to the back.
void Light::OnDisable() { std::erase(EnabledLights(), this); }
Light* Light::Main() { return EnabledLights().empty() ? nullptr : EnabledLights().front(); }

}  // namespace platform
