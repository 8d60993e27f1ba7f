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
// timed zoom), only while the target's screen point is outside a dead zone, by critically damped smoothing
// at a smoothed distance, or framed: looking down at a point ahead of the target from a height and distance
// that grow with the size of what has to stay in view, and steep enough that a body in front of the target
// (KeepVisible) never hides it.
//
// Requirements:
// - Target is set before the opening step (the player spawner does it in its creation step): the offset is
//   measured there, once; afterwards only a zoom changes its length.
// - A missing Target or camera is a setup error of the scene; the rig then does nothing (and says so once).
class Cameraman final : public platform::Behaviour {
public:
    enum class CameraMode { StandartFollow = 0, DeadZoneFollow = 1, SmoothDampFollow = 2, FramedFollow = 3 };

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
    // Framed follow: pitch (degrees down) and distance from the focus, each from its value at the low end of
    // FramingSizeRange to its value at the high end; the focus is LookAhead units ahead of the target along
    // its forward and FocusHeight above it. The yaw is the one the camera had over the target at the opening
    // step. MaxPitch bounds how steep KeepVisible may make the view.
    glm::vec2 FramingPitch{42.0f, 58.0f};
    glm::vec2 FramingDistance{13.0f, 26.0f};
    glm::vec2 FramingSizeRange{0.6f, 4.0f};
    float LookAhead = 2.5f;
    float FocusHeight = 1.0f;
    float MaxPitch = 80.0f;
    float FramingSmooth = 0.35f;  // seconds

    // Measured at the opening step, smoothed while running.
    float Distance = 0.0f;
    glm::vec3 Offset{0.0f};
    float Speed = 0.0f;

    static void Reflect(platform::TypeBuilder<Cameraman>& t);

    // A timed change of the offset length to `targetOffset` over `zoomTime` seconds (standard mode only).
    void StartZoom(float targetOffset, float zoomTime);

    // Zoom input of the smooth-damp mode (a pinch could drive it); a rise brings the camera closer.
    void SetZoomRange(float zoomRange) { _zoomRange = zoomRange; }

    // Framed follow: the size (world units) of what must stay in view around the target.
    void SetFraming(float size) { _framingSize = size; }
    // Framed follow, for the next frame: `point` must be seen past the sphere (centre, radius), so the camera
    // looks down steeply enough to see over it (up to MaxPitch).
    void KeepVisible(glm::vec3 point, glm::vec3 occluderCentre, float occluderRadius);
    // A shake of the view that dies away over `duration` seconds; a stronger one replaces a weaker.
    void Shake(float amplitude, float duration);
    float ShakeAmplitude() const;
    // Puts the framed camera where it is heading, without smoothing (a level's first frame, a cut).
    void SnapFraming();
    float FramedPitch() const { return _pitch; }
    // Framed follow: false when, even at MaxPitch, the sphere given to KeepVisible hides the point (a sphere
    // that overhangs it); the caller may then make the sphere see-through.
    bool SightIsClear() const { return _sightIsClear; }
    float FramedDistance() const { return _distance; }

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
    void FramedStep(bool snap);
    float PitchToSee(glm::vec3 focus, float pitch, float distance) const;
    bool SeesPast(glm::vec3 eye, float margin) const;
    glm::vec3 FramedPosition(glm::vec3 focus, float pitch, float distance) const;
    void ApplyShake();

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

    float _framingSize = 0.0f;
    bool _hasOccluder = false;
    glm::vec3 _keepVisiblePoint{0.0f};
    glm::vec3 _occluderCentre{0.0f};
    float _occluderRadius = 0.0f;
    float _yaw = 0.0f;  // radians; the horizontal way the camera looks
    float _pitch = 0.0f;
    float _distance = 0.0f;
    float _pitchVelocity = 0.0f;
    float _distanceVelocity = 0.0f;
    glm::vec3 _focus{0.0f};
    glm::vec3 _focusVelocity{0.0f};
    bool _framedStarted = false;
    bool _sightIsClear = true;
    float _shakeAmplitude = 0.0f;
    float _shakeDuration = 0.0f;
    float _shakeTime = 0.0f;
    glm::vec3 _appliedShake{0.0f};
};

}  // namespace Pelmora::Core
