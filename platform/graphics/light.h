#pragma once

#include "platform/scene/value_types.h"
#include "platform/scene/behaviour.h"

namespace platform {

// The directional light of the scene, shining along its object's forward. The first enabled one lights and
// shadows the scene; shadows reach ShadowDistance in front of the camera.
class Light final : public Behaviour {
public:
    Color LightColor{1.0f, 0.97f, 0.92f, 1.0f};
    float Intensity = 1.0f;
    bool Shadows = true;
    float ShadowDistance = 40.0f;
    float ShadowStrength = 0.75f;  // 0 = no darkening, 1 = only ambient light in the shade

    static void Reflect(TypeBuilder<Light>& t);

    static Light* Main();

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace platform
