/*
 * Creates tweens and gives callers a handle to adjust them. Each factory wraps its value in a
 * track, directly or through To, and Make puts track, target and duration into a state passed to
 * the engine. The handle refers to that state weakly. Setters go through Live and return the
 * handle even when they do nothing, so a chain of calls works on a tween that has already ended.
 */
#include "platform/tween/tween.h"

#include <algorithm>

#include "platform/scene/ref.h"
#include "platform/scene/transform.h"
#include "platform/tween/rotation_track.h"
#include "platform/tween/tween_engine.h"

namespace platform {
namespace {

// Transform tweens read and write through a Ref, though the engine only calls them while the transform lives.
template <class Get, class Set>
Tween TransformTween(Transform& transform, Get get, Set set, auto end, float duration)
{
    // The type of `end` decides what is tweened: a float for one axis, a vec3 for a whole position
    // or scale. Getter and setter must use that same type.
    Ref<Transform> ref(transform);
    return Tween::To<decltype(end)>(transform, [ref, get] { return get(*ref); },
        [ref, set](decltype(end) v) { set(*ref, v); }, end, duration);
}

// The axis is a template argument, 0 to 2 for x to z, used as an index into the position; `local`
// chooses between parent and world space.
template <int Axis>
Tween AxisTween(Transform& transform, bool local, float to, float duration)
{
    return TransformTween(transform,
        [local](const Transform& t) { return (local ? t.LocalPosition() : t.Position())[Axis]; },
        [local](Transform& t, float v) {
            // The position is read afresh at each step and only one component replaced. MoveX and
            // MoveY can thus run together on one transform; a position saved at the start would
            // undo the other's movement.
            glm::vec3 p = local ? t.LocalPosition() : t.Position();
            p[Axis] = v;
            local ? t.SetLocalPosition(p) : t.SetPosition(p);
        },
        to, duration);
}

}  // namespace

Tween Tween::Make(const Object& target, std::unique_ptr<detail::TweenTrack> track, float duration)
{
    auto state = std::make_unique<detail::TweenState>();
    // The target is kept by id, not by pointer, so IsActive can look it up and find out whether it
    // still exists.
    state->target = target.Id();
    state->track = std::move(track);
    // A negative duration becomes 0. SetLoops later relies on this value to refuse endless loops
    // for a tween of no length.
    state->duration = std::max(0.0f, duration);
    return TweenEngine::Current().Add(std::move(state));
}

Tween Tween::Move(Transform& transform, glm::vec3 to, float duration)
{
    return TransformTween(transform, [](const Transform& t) { return t.Position(); },
        [](Transform& t, glm::vec3 v) { t.SetPosition(v); }, to, duration);
}

Tween Tween::MoveX(Transform& transform, float to, float duration) { return AxisTween<0>(transform, false, to, duration); }
Tween Tween::MoveY(Transform& transform, float to, float duration) { return AxisTween<1>(transform, false, to, duration); }
Tween Tween::MoveZ(Transform& transform, float to, float duration) { return AxisTween<2>(transform, false, to, duration); }

Tween Tween::MoveLocal(Transform& transform, glm::vec3 to, float duration)
{
    return TransformTween(transform, [](const Transform& t) { return t.LocalPosition(); },
        [](Transform& t, glm::vec3 v) { t.SetLocalPosition(v); }, to, duration);
}

Tween Tween::MoveLocalX(Transform& transform, float to, float duration) { return AxisTween<0>(transform, true, to, duration); }
Tween Tween::MoveLocalY(Transform& transform, float to, float duration) { return AxisTween<1>(transform, true, to, duration); }
Tween Tween::MoveLocalZ(Transform& transform, float to, float duration) { return AxisTween<2>(transform, true, to, duration); }

Tween Tween::Scale(Transform& transform, glm::vec3 to, float duration)
{
    return TransformTween(transform, [](const Transform& t) { return t.LocalScale(); },
        [](Transform& t, glm::vec3 v) { t.SetLocalScale(v); }, to, duration);
}

// One factor is spread over all three axes, so the result is a uniform scale even if the start
// isn't.
Tween Tween::Scale(Transform& transform, float to, float duration) { return Scale(transform, glm::vec3(to), duration); }

// The Euler angles go to the track unconverted, because some modes need turns beyond 360 degrees
// that a quaternion would lose.
Tween Tween::Rotate(Transform& transform, glm::vec3 eulerTo, float duration, RotateMode mode)
{
    return Make(transform, std::make_unique<detail::RotationTrack>(transform, false, mode, eulerTo), duration);
}

Tween Tween::RotateLocal(Transform& transform, glm::vec3 eulerTo, float duration, RotateMode mode)
{
    return Make(transform, std::make_unique<detail::RotationTrack>(transform, true, mode, eulerTo), duration);
}

// Takes no mode: a quaternion end goes by the shorter arc.
Tween Tween::Rotate(Transform& transform, glm::quat to, float duration)
{
    return Make(transform, std::make_unique<detail::RotationTrack>(transform, false, to), duration);
}

Tween Tween::RotateLocal(Transform& transform, glm::quat to, float duration)
{
    return Make(transform, std::make_unique<detail::RotationTrack>(transform, true, to), duration);
}

// Both functions are moved into the tween and called later, so whatever they capture by reference
// must outlive it. The target doesn't supply the value; it only ties the tween to an object.
Tween Tween::ToColor(const Object& target, std::function<platform::Color()> getter,
    std::function<void(platform::Color)> setter, platform::Color end, float duration)
{
    // Colours are eased as four floats.
    return To<glm::vec4>(target, [getter = std::move(getter)] { return getter().ToVec4(); },
        [setter = std::move(setter)](glm::vec4 v) { setter(platform::Color(v)); }, end.ToVec4(), duration);
}

int Tween::KillTweensOf(const Object& target, bool complete)
{
    return TweenEngine::Current().KillTweensOf(target, complete);
}

// Null once the state is gone or marked done, which is how the setters ignore ended tweens. The
// pointer isn't an owner and shouldn't be kept beyond the calling method.
detail::TweenState* Tween::Live() const
{
    auto state = _state.lock();
    return state && !state->done ? state.get() : nullptr;
}

Tween& Tween::SetEase(Ease ease)
{
    if (auto* s = Live())
        s->ease = ease;
    return *this;
}

Tween& Tween::SetDelay(float seconds)
{
    // Negative delays become 0. A sequence works out its length when the tween is added, so a
    // delay set after that doesn't lengthen it.
    if (auto* s = Live())
        s->delay = std::max(0.0f, seconds);
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type)
{
    // Any negative count means endless and is stored as -1, while 0 is raised to 1: -5 gives -1, 0
    // gives 1 and 3 stays 3. With zero duration, -5 gives 1. The duration is already set by Make.
    if (auto* s = Live()) {
        // A tween of no length would loop forever inside one frame.
        s->loops = loops < 0 ? (s->duration > 0.0f ? -1 : 1) : std::max(1, loops);
        s->loopType = type;
    }
    return *this;
}

Tween& Tween::SetRelative(bool relative)
{
    if (auto* s = Live())
        s->relative = relative;
    return *this;
}

Tween& Tween::SetUpdate(bool independentOfTimeScale)
{
    if (auto* s = Live())
        s->realTime = independentOfTimeScale;
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback)
{
    // One callback is held per event, so a second call replaces the first. The same goes for the
    // other three.
    if (auto* s = Live())
        s->onComplete = std::move(callback);
    return *this;
}

Tween& Tween::OnStepComplete(std::function<void()> callback)
{
    if (auto* s = Live())
        s->onStepComplete = std::move(callback);
    return *this;
}

Tween& Tween::OnUpdate(std::function<void()> callback)
{
    if (auto* s = Live())
        s->onUpdate = std::move(callback);
    return *this;
}

Tween& Tween::OnKill(std::function<void()> callback)
{
    if (auto* s = Live())
        s->onKill = std::move(callback);
    return *this;
}

void Tween::Kill(bool complete)
{
    // Locks the state directly instead of using Live, so a finished tween is also passed on and
    // the engine decides what to do.
    if (auto state = _state.lock())
        TweenEngine::Current().Kill(*state, complete);
}

void Tween::Pause()
{
    if (auto* s = Live())
        s->paused = true;
}

void Tween::Play()
{
    if (auto* s = Live())
        s->paused = false;
}

bool Tween::IsActive() const
{
    auto* s = Live();
    // A tween not yet marked done still counts as inactive once its target no longer resolves.
    return s && Object::Resolve(s->target);
}

bool Tween::IsPlaying() const
{
    auto* s = Live();
    // IsActive comes first because it is false when `s` is null, which keeps `s->paused` from
    // being read through a null pointer.
    return IsActive() && !s->paused;
}

int Tween::CompletedLoops() const
{
    // Doesn't go through Live, so the count can still be read after the tween is done, for as long
    // as its state exists; after that it is 0.
    auto state = _state.lock();
    return state ? state->completedLoops : 0;
}

float Tween::Elapsed() const
{
    auto state = _state.lock();
    // The clock includes the delay, so that is taken off and the waiting time reads as 0: with a
    // delay of 0.5, a time of 0.3 gives 0 and 0.8 gives 0.3.
    return state ? static_cast<float>(std::max(0.0, state->time - state->delay)) : 0.0f;
}

}  // namespace platform
