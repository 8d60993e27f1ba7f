/*
 * Keeps a process-wide list of the enabled settings objects, in the order they were enabled, and
 * hands out a copy of the front one's values as an Environment.
 */
#include "platform/scene/type_registry.h"
#include "platform/graphics/render_settings.h"

#include <vector>

namespace platform {
namespace {

std::vector<RenderSettings*>& EnabledSettings()
{
    // Built at the first call, so it is ready whatever order other static objects are built in.
    static std::vector<RenderSettings*> list;
    return list;
}

}  // namespace

void RenderSettings::Reflect(TypeBuilder<RenderSettings>& t)
{
    t.Field("SkyColor", &RenderSettings::SkyColor);
    t.Field("GroundColor", &RenderSettings::GroundColor);
    t.Field("AmbientIntensity", &RenderSettings::AmbientIntensity);
    t.Field("Fog", &RenderSettings::Fog);
    t.Field("FogColor", &RenderSettings::FogColor);
    t.Field("FogStart", &RenderSettings::FogStart);
    t.Field("FogEnd", &RenderSettings::FogEnd);
}

void RenderSettings::OnEnable() { EnabledSettings().push_back(this); }
void RenderSettings::OnDisable() { std::erase(EnabledSettings(), this); }

Environment RenderSettings::Current()
{
    if (EnabledSettings().empty())
        return {};
    // When the front one is disabled, the next in the list takes over.
    const RenderSettings& s = *EnabledSettings().front();
    return {s.SkyColor, s.GroundColor, s.AmbientIntensity, s.Fog, s.FogColor, s.FogStart, s.FogEnd};
}

}  // namespace platform
