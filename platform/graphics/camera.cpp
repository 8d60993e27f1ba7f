/*
 * Keeps the list of enabled cameras and converts between world space and screen pixels. OnEnable
 * and OnDisable maintain the list that Main and AllEnabled read. The conversions build on
 * ViewMatrix and ProjectionMatrix, which are worked out anew from the transform, the fields and
 * the screen size, so a changed field takes effect at the next call. ScreenToWorldPoint undoes
 * WorldToScreenPoint, and ScreenPointToRay is built from two such points.
 */
#include "platform/scene/type_registry.h"
#include "platform/graphics/camera.h"

#include <algorithm>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/input/input.h"
#include "platform/scene/scene_object.h"

namespace platform {
namespace {

std::vector<Camera*>& EnabledCameras()
{
    static std::vector<Camera*> cameras;
    return cameras;
}

}  // namespace

void Camera::Reflect(TypeBuilder<Camera>& t)
{
    t.Field("FieldOfView", &Camera::FieldOfView);
    t.Field("Near", &Camera::Near);
    t.Field("Far", &Camera::Far);
    t.Field("ClearColor", &Camera::ClearColor);
}

void Camera::OnEnable() { EnabledCameras().push_back(this); }
// std::erase keeps the order of the remaining cameras, so among several tagged ones Main returns
// the one enabled longest.
void Camera::OnDisable() { std::erase(EnabledCameras(), this); }

Camera* Camera::Main()
{
    for (Camera* c : EnabledCameras())
        if (c->Owner().CompareTag("MainCamera"))
            return c;
    return nullptr;
}

const std::vector<Camera*>& Camera::AllEnabled() { return EnabledCameras(); }

// At least one pixel, so that Aspect and ScreenToWorldPoint never divide by zero: a 0 x 0 screen
// counts as 1 x 1 with aspect 1.
int Camera::PixelWidth() const { return std::max(1, Input::ScreenWidth()); }
int Camera::PixelHeight() const { return std::max(1, Input::ScreenHeight()); }
float Camera::Aspect() const { return static_cast<float>(PixelWidth()) / static_cast<float>(PixelHeight()); }

glm::mat4 Camera::ViewMatrix() const
{
    // The inverse of the camera's placement without its scale: a scaled camera object sees the same.
    const Transform& t = GetTransform();
    // Rotation applies first, then translation. For an unrotated camera at (0, 0, -10) the inverse
    // takes the world origin to (0, 0, 10), ten units in front.
    const glm::mat4 placement = glm::translate(glm::mat4(1.0f), t.Position()) * glm::mat4_cast(t.Rotation());
    return glm::inverse(placement);
}

glm::mat4 Camera::ProjectionMatrix() const { return ProjectionMatrix(Aspect()); }

glm::mat4 Camera::ProjectionMatrix(float aspect) const
{
    // At 0 or 180 degrees the tangent of the half angle gives no usable scale.
    const float fov = glm::radians(std::clamp(FieldOfView, 0.01f, 179.0f));
    const float nearPlane = std::max(Near, 1e-4f);
    // Far stays above near, since the projection divides by their difference: Near 0.3 with Far
    // 0.1 gives a far plane of 0.3003.
    const float farPlane = std::max(Far, nearPlane * 1.001f);
    return glm::perspectiveLH_NO(fov, aspect, nearPlane, farPlane);
}

glm::vec3 Camera::WorldToScreenPoint(glm::vec3 world) const
{
    const glm::vec4 view = ViewMatrix() * glm::vec4(world, 1.0f);
    const glm::vec4 clip = ProjectionMatrix() * view;
    // A point behind the camera mirrors through the centre, as a projection does; callers check z.
    const float w = clip.w != 0.0f ? clip.w : 1e-6f;
    const glm::vec2 ndc = glm::vec2(clip) / w;
    // Maps -1..1 to pixels: on a screen 800 wide, ndc.x 0.5 becomes 0.75 * 800 = 600.
    return {(ndc.x * 0.5f + 0.5f) * PixelWidth(), (ndc.y * 0.5f + 0.5f) * PixelHeight(), view.z};
}

glm::vec3 Camera::ScreenToWorldPoint(glm::vec3 screen) const
{
    // Through view space: the depth is a distance along the forward axis, not a depth-buffer value.
    const glm::mat4 projection = ProjectionMatrix();
    const glm::vec2 ndc{screen.x / PixelWidth() * 2.0f - 1.0f, screen.y / PixelHeight() * 2.0f - 1.0f};
    // Clip w equals view z in this projection, so the divide is undone by multiplying by the
    // depth, and the diagonal scales are divided out.
    const glm::vec3 view{ndc.x * screen.z / projection[0][0], ndc.y * screen.z / projection[1][1], screen.z};
    return glm::vec3(glm::inverse(ViewMatrix()) * glm::vec4(view, 1.0f));
}

Ray Camera::ScreenPointToRay(glm::vec3 screen) const
{
    const float nearPlane = std::max(Near, 1e-4f);
    // Two depths under the same pixel give the direction. They lie one unit apart along forward,
    // so the difference has a length to normalize.
    const glm::vec3 a = ScreenToWorldPoint({screen.x, screen.y, nearPlane});
    const glm::vec3 b = ScreenToWorldPoint({screen.x, screen.y, nearPlane + 1.0f});
    return {a, glm::normalize(b - a)};
}

}  // namespace platform
