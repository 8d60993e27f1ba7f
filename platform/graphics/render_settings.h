#pragma once

#include "platform/scene/value_types.h"
#include "platform/scene/behaviour.h"

namespace platform {

// What the renderer needs of the ambient light and the fog.
struct Environment {
    Color skyColor{0.62f, 0.70f, 0.82f, 1.0f};
    Color groundColor{0.42f, 0.42f, 0.48f, 1.0f};
    float ambientIntensity = 1.0f;
    bool fog = true;
    Color fogColor{0.80f, 0.86f, 0.93f, 1.0f};
    float fogStart = 30.0f;
    float fogEnd = 110.0f;
};

// Sky and ground ambient light and distance fog of the scene. The first enabled one is used; without one the
// defaults of Environment hold (a pale winter sky).
class RenderSettings final : public Behaviour {
public:
    Color SkyColor = Environment{}.skyColor;
    Color GroundColor = Environment{}.groundColor;
    float AmbientIntensity = Environment{}.ambientIntensity;
    bool Fog = Environment{}.fog;
    Color FogColor = Environment{}.fogColor;
    float FogStart = Environment{}.fogStart;
    float FogEnd = Environment{}.fogEnd;

    static void Reflect(TypeBuilder<RenderSettings>& t);

    static Environment Current();

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace platform
