#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/scene/type_registry.h"
#include "platform/scene/value_types.h"
#include "platform/graphics/camera.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"
#include "platform/scene/scene_object.h"

namespace Pelmora::Core {

// Sits on a camera's object and follows one target: at a fixed offset (with per-axis freezing and an optional
// timed zoom), only while the target's screen point is outside a dead zone, or by critically damped smoothing
// at a smoothed distance.
//
// Requirements:
// - Target is set before the opening step (the player spawner does it in its creation step): the offset is
//   measured there, once; afterwards only a zoom changes its length.
// - A missing Target or camera is a setup error of the scene; the rig then does nothing (and says so once).
class Cameraman final : public platform::Behaviour {
public:
    enum class CameraMode { StandartFollow = 0, DeadZoneFollow = 1, SmoothDampFollow = 2 };

    struct Constraints {
        bool X = false;
        bool Y = false;
        bool Z = false;
        static void Reflect(platform::TypeBuilder<Constraints>& t);
    };

    // Fractions of the screen: (low end, high end) of each band.
    struct Boundaries {
        glm::vec2 OuterHorizontal{0.0f};
        glm::vec2 InnerHorizontal{0.0f};
        glm::vec2 OuterVertical{0.0f};
        glm::vec2 InnerVertical{0.0f};
        static void Reflect(platform::TypeBuilder<Boundaries>& t);
    };

    struct EdgeData {
        float LeftEdge = 0.0f;
        float RightEdge = 0.0f;
        float TopEdge = 0.0f;
        float BottomEdge = 0.0f;
    };

    // Authored (and Target, set by the player spawner).
    platform::Ref<platform::SceneObject> Target;
    Constraints CameraConstraints;
    CameraMode FollowMode = CameraMode::StandartFollow;
    float DesiredDistance = 0.0f;
    float DistanceMin = 3.0f;
    float DistanceMax = 10.0f;
    float DistanceSmooth = 0.05f;
    float Smooth = 0.05f;
    bool LookAtTarget = false;
    bool IsChild = false;
    platform::Color InnerDeadZoneColor = platform::Color::Clear();
    platform::Color OuterDeadZoneColor = platform::Color::Clear();
    Boundaries DeadZoneBoundaries;

    // Measured at the opening step, smoothed while running.
    float Distance = 0.0f;
    glm::vec3 Offset{0.0f};
    float Speed = 0.0f;

    static void Reflect(platform::TypeBuilder<Cameraman>& t);

    // A timed change of the offset length to `targetOffset` over `zoomTime` seconds (standard mode only).
    void StartZoom(float targetOffset, float zoomTime);

    // Zoom input of the smooth-damp mode (a pinch could drive it); a rise brings the camera closer.
    void SetZoomRange(float zoomRange) { _zoomRange = zoomRange; }

    bool IsZooming() const { return _isZooming; }
    bool IsFollowing() const { return _isFollow; }
    glm::vec3 DesiredPosition() const { return _desiredPosition; }
    glm::vec3 ScreenPointObject() const { return _screenPointObject; }
    const EdgeData& Inner() const { return _inner; }
    const EdgeData& Outer() const { return _outer; }

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;

private:
    bool Ready();
    void StandardFollow();
    void ZoomStep();
    void SmoothDampStep();
    void DeadZoneStep();

    platform::Ref<platform::Camera> _cam;
    bool _isZooming = false;
    glm::vec3 _desiredPosition{0.0f};
    float _zoomTimer = 0.0f;
    float _zoomTime = 0.0f;
    float _targetOffset = 0.0f;
    float _firstOffset = 0.0f;
    float _velDistance = 0.0f;
    float _deltaZoom = 0.0f;
    float _lastDelta = 0.0f;
    float _zoomRange = 0.0f;
    glm::vec3 _currentVelocity{0.0f};
    EdgeData _inner;
    EdgeData _outer;
    bool _isFollow = false;
    glm::vec3 _characterLastPosition{0.0f};
    glm::vec3 _screenPointObject{0.0f};
    bool _reportedMissing = false;
};

}  // namespace Pelmora::Core
