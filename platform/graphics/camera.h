#pragma once

#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/scene/value_types.h"
#include "platform/graphics/ray.h"
#include "platform/scene/behaviour.h"

namespace platform {

class Camera;

// A component on a camera's object that wants to draw right after that camera has rendered the scene (the
// debug line drawer): the renderer calls OnPostRender of every enabled behaviour on the camera's object that
// implements this, before the immediate-mode drawing of the frame is flushed.
class CameraPostRender {
public:
    virtual ~CameraPostRender() = default;
    virtual void OnPostRender(Camera& camera) = 0;
};

// A perspective view from its object's transform, looking along the object's forward (+z).
// Screen points are pixels from the bottom-left corner of the screen (Input::ScreenWidth/Height); their z is
// the distance in front of the camera along its forward axis, as a depth.
class Camera final : public Behaviour {
public:
    float FieldOfView = 60.0f;  // vertical, degrees
    float Near = 0.3f;
    float Far = 1000.0f;
    Color ClearColor{0.80f, 0.86f, 0.93f, 1.0f};

    static void Reflect(TypeBuilder<Camera>& t);

    // The enabled camera on an active object tagged "MainCamera"; null when there is none.
    static Camera* Main();
    // Every enabled camera on an active object, in the order they became so.
    static const std::vector<Camera*>& AllEnabled();

    int PixelWidth() const;
    int PixelHeight() const;
    float Aspect() const;

    // Left-handed: +x right, +y up, +z into the screen.
    glm::mat4 ViewMatrix() const;
    glm::mat4 ProjectionMatrix() const;
    glm::mat4 ProjectionMatrix(float aspect) const;

    glm::vec3 WorldToScreenPoint(glm::vec3 world) const;
    // The ray from the near plane through a screen point (pixels from the bottom-left; z is ignored).
    Ray ScreenPointToRay(glm::vec3 screen) const;
    Ray ScreenPointToRay(glm::vec2 screen) const { return ScreenPointToRay(glm::vec3(screen, 0.0f)); }
    // A screen point (z = distance in front of the camera) back to the world.
    glm::vec3 ScreenToWorldPoint(glm::vec3 screen) const;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace platform
