/*
 * Builds tweens of a renderer's colour and a camera's field of view by handing To a getter and a
 * setter, which capture a Ref by value because they run after the factory has returned.
 */
#include "platform/graphics/camera.h"
#include "platform/graphics/material.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/scene/ref.h"
#include "platform/tween/tween.h"

namespace platform {

Tween Tween::Color(MeshRenderer& renderer, platform::Color to, float duration)
{
    Ref<MeshRenderer> ref(renderer);
    return To(renderer, [ref] { return ref->MaterialInstance().GetColor(); },
        [ref](platform::Color c) { ref->MaterialInstance().SetColor(c); }, to, duration);
}

Tween Tween::FieldOfView(Camera& camera, float to, float duration)
{
    Ref<Camera> ref(camera);
    return To<float>(camera, [ref] { return ref->FieldOfView; }, [ref](float v) { ref->FieldOfView = v; }, to,
        duration);
}

}  // namespace platform
