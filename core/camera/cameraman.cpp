#include "core/camera/cameraman.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "core/camera/smooth_damp.h"
#include "core/debug/debug.h"
#include "platform/input/input.h"
#include "platform/base/log.h"
#include "platform/base/time.h"

namespace Pelmora::Core {
namespace {

glm::vec3 UnitOrZero(glm::vec3 v)
{
    const float length = glm::length(v);
    return length > 0.0f ? v / length : glm::vec3(0.0f);
}

glm::vec3 MoveTowards(glm::vec3 from, glm::vec3 to, float maxStep)
{
    const glm::vec3 d = to - from;
    const float length = glm::length(d);
    return length <= maxStep || length == 0.0f ? to : from + d / length * maxStep;
}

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
}

void Cameraman::OnCreate()
{
    Debug::SetGLEnabled(true);
    Debug::SetLogEnabled(true);
    _cam = GetComponent<platform::Camera>();
}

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
    if (!Target) {
        Ready();
        return;
    }
    platform::Transform& self = GetTransform();
    Offset = self.Position() - Target->GetTransform().Position();
    DesiredDistance = std::clamp(DesiredDistance, DistanceMin, DistanceMax);
    Distance = DesiredDistance;
    if (FollowMode == CameraMode::StandartFollow)
        IsChild = false;
    self.SetParent(IsChild ? &Target->GetTransform() : nullptr, true);
}

void Cameraman::OnFrame()
{
    if (!Ready())
        return;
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
    }
}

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
    if (_deltaZoom <= -0.01f || _deltaZoom >= 0.01f) {
        DesiredDistance = std::clamp(Distance - 10.0f * _deltaZoom, DistanceMin, DistanceMax);
        _lastDelta = _zoomRange;
    }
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
    _inner = {b.InnerHorizontal.x * w, b.InnerHorizontal.y * w, b.InnerVertical.y * h, b.InnerVertical.x * h};
    _outer = {b.OuterHorizontal.x * w, b.OuterHorizontal.y * w, b.OuterVertical.y * h, b.OuterVertical.x * h};

    const glm::vec3 target = Target->GetTransform().Position();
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
