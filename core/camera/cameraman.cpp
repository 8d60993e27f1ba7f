/*
 * Places a camera each frame relative to one target, using whichever of four follow modes is set.
 * OnStart measures the offset from target to camera once; each frame then takes off the last
 * shake, runs one mode's step and lays a new shake on top. The framed mode computes its position
 * outright from a smoothed focus, pitch and distance, while the other modes can build on where the
 * camera already stands. An occluder reported through KeepVisible steepens the framed pitch until
 * the line of sight clears it.
 */
#include "core/camera/cameraman.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "core/camera/smooth_damp.h"
#include "core/debug/debug.h"
#include "platform/input/input.h"
#include "platform/base/log.h"
#include "platform/base/time.h"

namespace Pelmora::Core {
namespace {

// Dividing a zero vector by its length would give NaN, which would then spread into the camera's
// position. Zero stays zero instead.
glm::vec3 UnitOrZero(glm::vec3 v)
{
    const float length = glm::length(v);
    return length > 0.0f ? v / length : glm::vec3(0.0f);
}

// Lands exactly on `to` once it is within maxStep, so a move cannot pass its goal: from 0 towards
// 10 with a step of 3 gives 3, but from 8 it gives 10.
glm::vec3 MoveTowards(glm::vec3 from, glm::vec3 to, float maxStep)
{
    const glm::vec3 d = to - from;
    const float length = glm::length(d);
    return length <= maxStep || length == 0.0f ? to : from + d / length * maxStep;
}

// How far past the occluding sphere (times its radius) the line of sight is steered.
constexpr float SIGHT_MARGIN = 1.1f;

}  // namespace

void Cameraman::Constraints::Reflect(platform::TypeBuilder<Constraints>& t)
{
    t.Field("X", &Constraints::X);
    t.Field("Y", &Constraints::Y);
    t.Field("Z", &Constraints::Z);
}

void Cameraman::Boundaries::Reflect(platform::TypeBuilder<Boundaries>& t)
{
    t.Field("OuterHorizontal", &Boundaries::OuterHorizontal);
    t.Field("InnerHorizontal", &Boundaries::InnerHorizontal);
    t.Field("OuterVertical", &Boundaries::OuterVertical);
    t.Field("InnerVertical", &Boundaries::InnerVertical);
}

// Lists the authored fields only. Distance, Offset and Speed are left out because OnStart and the
// follow steps compute them.
void Cameraman::Reflect(platform::TypeBuilder<Cameraman>& t)
{
    t.Field("Target", &Cameraman::Target);
    t.Field("CameraConstraints", &Cameraman::CameraConstraints);
    t.Field("FollowMode", &Cameraman::FollowMode);
    t.Field("DesiredDistance", &Cameraman::DesiredDistance);
    t.Field("DistanceMin", &Cameraman::DistanceMin);
    t.Field("DistanceMax", &Cameraman::DistanceMax);
    t.Field("DistanceSmooth", &Cameraman::DistanceSmooth);
    t.Field("Smooth", &Cameraman::Smooth);
    t.Field("LookAtTarget", &Cameraman::LookAtTarget);
    t.Field("IsChild", &Cameraman::IsChild);
    t.Field("InnerDeadZoneColor", &Cameraman::InnerDeadZoneColor);
    t.Field("OuterDeadZoneColor", &Cameraman::OuterDeadZoneColor);
    t.Field("DeadZoneBoundaries", &Cameraman::DeadZoneBoundaries);
    t.Field("FramingPitch", &Cameraman::FramingPitch);
    t.Field("FramingDistance", &Cameraman::FramingDistance);
    t.Field("FramingSizeRange", &Cameraman::FramingSizeRange);
    t.Field("LookAhead", &Cameraman::LookAhead);
    t.Field("FocusHeight", &Cameraman::FocusHeight);
    t.Field("MaxPitch", &Cameraman::MaxPitch);
    t.Field("FramingSmooth", &Cameraman::FramingSmooth);
}

// The camera is looked up here, before OnStart needs it for the first framing. Turning on debug
// drawing may also add a drawer to an enabled camera's object.
void Cameraman::OnCreate()
{
    Debug::SetGLEnabled(true);
    Debug::SetLogEnabled(true);
    _cam = GetComponent<platform::Camera>();
}

// Guards each frame step. The flag is never reset, so a rig with a missing part logs one error
// rather than one per frame.
bool Cameraman::Ready()
{
    if (Target && _cam)
        return true;
    if (!_reportedMissing) {
        _reportedMissing = true;
        platform::Log::Error("Cameraman on '" + Owner().Name() + "' has no " + (Target ? "camera" : "target"));
    }
    return false;
}

void Cameraman::OnStart()
{
    // Ready is called only for its error report. The offset is not measured later, so a target
    // assigned after this point is followed with Offset still at zero.
    if (!Target) {
        Ready();
        return;
    }
    platform::Transform& self = GetTransform();
    Offset = self.Position() - Target->GetTransform().Position();
    // std::clamp needs DistanceMin to be no greater than DistanceMax. With the default values, a
    // DesiredDistance of 0 becomes 3.
    DesiredDistance = std::clamp(DesiredDistance, DistanceMin, DistanceMax);
    Distance = DesiredDistance;
    // These two modes work out the position from the target themselves, so an authored IsChild is
    // overridden.
    if (FollowMode == CameraMode::StandartFollow || FollowMode == CameraMode::FramedFollow)
        IsChild = false;
    self.SetParent(IsChild ? &Target->GetTransform() : nullptr, true);
    // The framed view keeps the side the camera was set up on: it looks the way the offset points back.
    _yaw = std::atan2(-Offset.x, -Offset.z);
    // A camera straight above its target has no horizontal direction, and atan2 would take one
    // from rounding noise or the signs of zeros.
    if (glm::length(glm::vec2(Offset.x, Offset.z)) < 1e-4f)
        _yaw = 0.0f;
    if (FollowMode == CameraMode::FramedFollow && _cam)
        SnapFraming();
}

void Cameraman::OnFrame()
{
    if (!Ready())
        return;
    // The shake is laid over the follow, never into it: the modes that start from where the camera is must
    // not drift with it.
    GetTransform().SetPosition(GetTransform().Position() - _appliedShake);
    _appliedShake = glm::vec3(0.0f);
    switch (FollowMode) {
    case CameraMode::StandartFollow:
        if (_isZooming)
            ZoomStep();
        else
            StandardFollow();
        break;
    case CameraMode::SmoothDampFollow:
        SmoothDampStep();
        break;
    case CameraMode::DeadZoneFollow:
        DeadZoneStep();
        break;
    case CameraMode::FramedFollow:
        FramedStep(false);
        break;
    }
    // A reported occluder lasts for one step. A caller must report it again before each frame, or
    // the pitch eases back to its base value.
    _hasOccluder = false;
    ApplyShake();
}

// Only stores the request; the framed step reads it. A radius of zero or less withdraws the
// occluder.
void Cameraman::KeepVisible(glm::vec3 point, glm::vec3 occluderCentre, float occluderRadius)
{
    _hasOccluder = occluderRadius > 0.0f;
    _keepVisiblePoint = point;
    _occluderCentre = occluderCentre;
    _occluderRadius = occluderRadius;
}

void Cameraman::Shake(float amplitude, float duration)
{
    // The comparison is with what remains of the running shake: 1.0 over 0.5 s has faded to 0.5
    // after 0.25 s, so a new 0.4 is ignored and a 0.6 takes over.
    if (duration <= 0.0f || amplitude < ShakeAmplitude())
        return;
    _shakeAmplitude = amplitude;
    _shakeDuration = duration;
    _shakeTime = 0.0f;
}

float Cameraman::ShakeAmplitude() const
{
    if (_shakeDuration <= 0.0f || _shakeTime >= _shakeDuration)
        return 0.0f;
    return _shakeAmplitude * (1.0f - _shakeTime / _shakeDuration);
}

void Cameraman::ApplyShake()
{
    // Read before the clock advances, so a new shake begins at full strength. Once it has run out,
    // the offset already removed in OnFrame is simply not replaced.
    const float amplitude = ShakeAmplitude();
    if (amplitude <= 0.0f)
        return;
    _shakeTime += platform::Time::UnscaledDeltaTime();
    // Two incommensurate wobbles across the view: irregular enough to read as a jolt, and the same in every
    // run (no draw from the game's generator).
    const float t = _shakeTime * 60.0f;
    const platform::Transform& self = GetTransform();
    _appliedShake = (self.Right() * std::sin(t * 1.7f) + self.Up() * std::sin(t * 2.3f + 1.1f)) * amplitude;
    GetTransform().SetPosition(self.Position() + _appliedShake);
}

// Steps back from the focus against the yaw and up by the pitch. With yaw 0, pitch 30 and distance
// 10, the camera is 5 above the focus and about 8.66 behind it on -z.
glm::vec3 Cameraman::FramedPosition(glm::vec3 focus, float pitch, float distance) const
{
    const float p = glm::radians(pitch);
    const glm::vec3 back(-std::sin(_yaw) * std::cos(p), std::sin(p), -std::cos(_yaw) * std::cos(p));
    return focus + back * distance;
}

// Finds the point on the segment from eye to target point nearest the sphere's centre and compares
// distances. For an eye at the origin, a point at (10,0,0) and a sphere of radius 2 at (5,2,0), t
// is 0.5 and the distance 2: clear at margin 1, blocked at 1.1.
bool Cameraman::SeesPast(glm::vec3 eye, float margin) const
{
    const glm::vec3 way = _keepVisiblePoint - eye;
    // The clamp ignores spheres beyond either end of the segment's reach, and the floor avoids
    // dividing by zero when eye and point coincide.
    const float t = std::clamp(glm::dot(_occluderCentre - eye, way) / std::max(glm::dot(way, way), 1e-6f), 0.0f, 1.0f);
    return glm::distance(eye + way * t, _occluderCentre) >= _occluderRadius * margin;
}

float Cameraman::PitchToSee(glm::vec3 focus, float pitch, float distance) const
{
    if (!_hasOccluder)
        return pitch;
    // The first pitch, a degree at a time, from which the line to the point passes the sphere with a margin.
    for (float p = pitch; p < MaxPitch; p += 1.0f)
        if (SeesPast(FramedPosition(focus, p, distance), SIGHT_MARGIN))
            return p;
    // Reached when no tested pitch is clear, or when the base pitch already is at or above the
    // limit. This pitch itself is not tested, so the view may still be blocked.
    return MaxPitch;
}

void Cameraman::SnapFraming()
{
    FramedStep(true);
}

void Cameraman::FramedStep(bool snap)
{
    const float dt = platform::Time::DeltaTime();
    const platform::Transform& target = Target->GetTransform();
    // Flattened so that a target tilting up or down does not raise or lower the focus or shorten
    // the look-ahead.
    glm::vec3 ahead = target.Forward();
    ahead.y = 0.0f;
    ahead = UnitOrZero(ahead);
    const glm::vec3 focus = target.Position() + ahead * LookAhead + glm::vec3(0.0f, FocusHeight, 0.0f);

    const float span = FramingSizeRange.y - FramingSizeRange.x;
    // Maps the framing size onto 0 to 1. With the default ranges, a size of 2.3 gives 0.5, hence a
    // distance of 19.5 and a pitch of 50; an empty range counts as the low end.
    const float t = span > 0.0f ? std::clamp((_framingSize - FramingSizeRange.x) / span, 0.0f, 1.0f) : 0.0f;
    const float distance = FramingDistance.x + (FramingDistance.y - FramingDistance.x) * t;
    const float basePitch = FramingPitch.x + (FramingPitch.y - FramingPitch.x) * t;
    const float pitch = PitchToSee(focus, basePitch, distance);

    // The second condition covers a switch to this mode while running, when there are no earlier
    // smoothed values to start from. Clearing the velocities stops old motion from carrying over a
    // cut.
    if (snap || !_framedStarted) {
        _framedStarted = true;
        _focus = focus;
        _pitch = pitch;
        _distance = distance;
        _focusVelocity = glm::vec3(0.0f);
        _pitchVelocity = _distanceVelocity = 0.0f;
    } else if (dt > 0.0f) {
        _focus.x = SmoothDamp(_focus.x, focus.x, _focusVelocity.x, Smooth, dt);
        _focus.y = SmoothDamp(_focus.y, focus.y, _focusVelocity.y, Smooth, dt);
        _focus.z = SmoothDamp(_focus.z, focus.z, _focusVelocity.z, Smooth, dt);
        // Steeper at once when something would hide the target, back down gently.
        _pitch = pitch > _pitch ? SmoothDamp(_pitch, pitch, _pitchVelocity, FramingSmooth * 0.3f, dt)
                                : SmoothDamp(_pitch, pitch, _pitchVelocity, FramingSmooth, dt);
        _distance = SmoothDamp(_distance, distance, _distanceVelocity, FramingSmooth, dt);
    }
    _desiredPosition = FramedPosition(_focus, _pitch, _distance);
    // Tested from the smoothed position without the steering margin, so it can also be false
    // briefly while the pitch is still climbing.
    _sightIsClear = !_hasOccluder || SeesPast(_desiredPosition, 1.0f);
    platform::Transform& self = GetTransform();
    self.SetPosition(_desiredPosition);
    self.LookAt(_focus, {0, 1, 0});
}

// Starts from the current offset length, so a zoom begun during another continues from the length
// reached. zoomTime must be above zero because ZoomStep divides by it.
void Cameraman::StartZoom(float targetOffset, float zoomTime)
{
    _firstOffset = glm::length(Offset);
    _targetOffset = targetOffset;
    _zoomTime = zoomTime;
    _zoomTimer = 0.0f;
    _isZooming = true;
}

void Cameraman::StandardFollow()
{
    platform::Transform& self = GetTransform();
    const glm::vec3 current = self.Position();
    const glm::vec3 target = Target->GetTransform().Position();
    glm::vec3 next;
    // A frozen axis keeps the camera's own coordinate, which holds still only because OnFrame has
    // already removed the shake.
    next.x = CameraConstraints.X ? current.x : target.x + Offset.x;
    next.y = CameraConstraints.Y ? current.y : target.y + Offset.y;
    next.z = CameraConstraints.Z ? current.z : target.z + Offset.z;
    self.SetPosition(next);
}

void Cameraman::ZoomStep()
{
    // t is taken before the timer grows, so the last zoom frame uses the previous timer value.
    const float t = std::clamp(_zoomTimer / _zoomTime, 0.0f, 1.0f);
    const float d = _firstOffset + (_targetOffset - _firstOffset) * t;
    _zoomTimer += platform::Time::DeltaTime();
    Offset = UnitOrZero(Offset) * d;
    GetTransform().SetPosition(Target->GetTransform().Position() + UnitOrZero(Offset) * d);
    if (_zoomTimer >= _zoomTime)
        _isZooming = false;
}

void Cameraman::SmoothDampStep()
{
    const float dt = platform::Time::DeltaTime();
    _deltaZoom = _zoomRange - _lastDelta;
    // Changes under 0.01 are not dropped: _lastDelta stays put, so they add up until they count. A
    // rise of 0.2 at distance 8 asks for 8 - 2 = 6.
    if (_deltaZoom <= -0.01f || _deltaZoom >= 0.01f) {
        DesiredDistance = std::clamp(Distance - 10.0f * _deltaZoom, DistanceMin, DistanceMax);
        _lastDelta = _zoomRange;
    }
    // Clamped again because DesiredDistance is public and can be written between frames.
    DesiredDistance = std::clamp(DesiredDistance, DistanceMin, DistanceMax);
    Distance = SmoothDamp(Distance, DesiredDistance, _velDistance, DistanceSmooth, dt);

    const glm::vec3 target = Target->GetTransform().Position();
    _desiredPosition = target + UnitOrZero(Offset) * Distance;
    platform::Transform& self = GetTransform();
    glm::vec3 p = self.Position();
    p.x = SmoothDamp(p.x, _desiredPosition.x, _currentVelocity.x, Smooth, dt);
    p.z = SmoothDamp(p.z, _desiredPosition.z, _currentVelocity.z, Smooth, dt);
    p.y = SmoothDamp(p.y, _desiredPosition.y, _currentVelocity.y, Smooth, dt);
    self.SetPosition(p);
    if (LookAtTarget)
        self.LookAt(target, {0, 1, 0});
}

void Cameraman::DeadZoneStep()
{
    const float w = static_cast<float>(platform::Input::ScreenWidth());
    const float h = static_cast<float>(platform::Input::ScreenHeight());
    const Boundaries& b = DeadZoneBoundaries;
    // EdgeData is filled in the order left, right, top, bottom, so the vertical pair is swapped. A
    // horizontal band of 0.4 to 0.6 on a 1920-wide screen spans 768 to 1152.
    _inner = {b.InnerHorizontal.x * w, b.InnerHorizontal.y * w, b.InnerVertical.y * h, b.InnerVertical.x * h};
    _outer = {b.OuterHorizontal.x * w, b.OuterHorizontal.y * w, b.OuterVertical.y * h, b.OuterVertical.x * h};

    const glm::vec3 target = Target->GetTransform().Position();
    // A distance per frame, not per second: it matches the target's last move, with a floor of 1.5
    // units per second so the camera keeps closing in on a target that has stopped.
    Speed = std::max(glm::distance(target, _characterLastPosition), platform::Time::DeltaTime() * 1.5f);
    _characterLastPosition = target;
    _screenPointObject = _cam->WorldToScreenPoint(target);
    _desiredPosition = target + Offset;

    const float x = _screenPointObject.x;
    const float y = _screenPointObject.y;
    if (!_isFollow && (y > _outer.TopEdge || y < _outer.BottomEdge || x > _outer.RightEdge || x < _outer.LeftEdge))
        _isFollow = true;
    if (_isFollow) {
        if ((_inner.BottomEdge <= y && y <= _inner.TopEdge) || (_inner.LeftEdge <= x && x <= _inner.RightEdge)) {
            _isFollow = false;
            return;
        }
        platform::Transform& self = GetTransform();
        self.SetPosition(MoveTowards(self.Position(), _desiredPosition, Speed));
    }
}

}  // namespace Pelmora::Core
