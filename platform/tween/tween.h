#pragma once

// Tweens: a value of a scene object or component moved from where it is to an end value over a duration.
//
//     Tween::Move(transform, target, 1.0f).SetEase(Ease::OutBack).SetLoops(-1, LoopType::Yoyo)
//         .OnComplete([] { ... });
//
// Requirements:
// - A tween is bound to its target (a transform, a renderer, a camera, a UI widget...). When the target is
//   destroyed the tween is dropped without calling anything; a Tween handle to it then reads as inactive.
// - The start value is read when the tween starts: at its first update after the delay, not when it is made.
//   A tween made during a frame first moves in the next frame, so a tween of d seconds made at game time T
//   ends at T + d.
// - Tweens advance in FrameStage::Tweens (after OnFrame, before OnLateFrame), in the order they were made,
//   with game time, or with real time after SetUpdate(true).
// - Loops: a count of plays, or -1 to play forever. Restart jumps back to the start, Yoyo plays back and
//   forth (the way back uses the same ease, reversed), Incremental adds the change again on every loop.
//   OnStepComplete runs after every loop, OnComplete once after the last; a forever tween never completes.
// - Callbacks run on the main thread from inside the tween update; they may make, kill and complete tweens
//   and destroy objects.

#include <functional>
#include <memory>
#include <type_traits>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/scene/value_types.h"
#include "platform/base/object.h"
#include "platform/tween/ease.h"
#include "platform/tween/tween_track.h"

namespace platform {

class Camera;
class CanvasGroup;
class Graphic;
class MeshRenderer;
class RectTransform;
class Transform;

enum class LoopType { Restart, Yoyo, Incremental };

// How a rotation tween goes from its start to its end.
enum class RotateMode {
    Fast,            // the shortest way to the end rotation (never more than half a turn)
    FastBeyond360,   // through the whole difference of the Euler angles, even beyond one turn
    WorldAxisAdd,    // adds the Euler angles to the start, about the world axes
    LocalAxisAdd,    // adds the Euler angles to the start, about the object's own axes
};

namespace detail {
struct TweenState;
}

// A handle to a running tween. Handles are cheap to copy; an empty or finished one ignores every call.
class Tween {
public:
    Tween() = default;

    // --- Transforms -------------------------------------------------------------------------------------
    static Tween Move(Transform& transform, glm::vec3 to, float duration);
    static Tween MoveX(Transform& transform, float to, float duration);
    static Tween MoveY(Transform& transform, float to, float duration);
    static Tween MoveZ(Transform& transform, float to, float duration);
    static Tween MoveLocal(Transform& transform, glm::vec3 to, float duration);
    static Tween MoveLocalX(Transform& transform, float to, float duration);
    static Tween MoveLocalY(Transform& transform, float to, float duration);
    static Tween MoveLocalZ(Transform& transform, float to, float duration);
    static Tween Scale(Transform& transform, glm::vec3 to, float duration);
    static Tween Scale(Transform& transform, float to, float duration);
    // Euler angles in degrees, in the runtime's order (z, then x, then y).
    static Tween Rotate(Transform& transform, glm::vec3 eulerTo, float duration, RotateMode mode = RotateMode::Fast);
    static Tween RotateLocal(Transform& transform, glm::vec3 eulerTo, float duration,
        RotateMode mode = RotateMode::Fast);
    static Tween Rotate(Transform& transform, glm::quat to, float duration);
    static Tween RotateLocal(Transform& transform, glm::quat to, float duration);

    // --- Graphics -----------------------------------------------------------------------------------------
    // The colour of the renderer's own material instance (made on first use, so one renderer is recoloured).
    static Tween Color(MeshRenderer& renderer, platform::Color to, float duration);
    static Tween FieldOfView(Camera& camera, float to, float duration);

    // --- UI -----------------------------------------------------------------------------------------------
    // An image's or a text's colour, or only its alpha.
    static Tween Color(Graphic& graphic, platform::Color to, float duration);
    static Tween Fade(Graphic& graphic, float alpha, float duration);
    static Tween Fade(CanvasGroup& group, float alpha, float duration);
    static Tween AnchorPos(RectTransform& rect, glm::vec2 to, float duration);
    // The pivot's place on the screen, in pixels from the bottom-left (a coin flying to the counter).
    static Tween ScreenMove(RectTransform& rect, glm::vec2 to, float duration);

    // --- Anything -----------------------------------------------------------------------------------------
    // A value of `target` (or of something that lives exactly as long as it) through a getter and a setter.
    // V: float, glm::vec2/3/4 or Color.
    template <class V, class Get, class Set>
    static Tween To(const Object& target, Get&& getter, Set&& setter, V end, float duration);

    // Kills every tween of a target; with `complete` each first jumps to its end and runs its OnComplete.
    // Returns how many there were.
    static int KillTweensOf(const Object& target, bool complete = false);

    // --- Settings (before the tween starts, except the callbacks) ----------------------------------------
    Tween& SetEase(Ease ease);
    Tween& SetDelay(float seconds);
    // `loops` plays in all; -1 plays forever. 0 counts as 1.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    // The end value is an offset from the start value.
    Tween& SetRelative(bool relative = true);
    // True: advances with real time, unaffected by the time scale.
    Tween& SetUpdate(bool independentOfTimeScale);
    Tween& OnComplete(std::function<void()> callback);
    Tween& OnStepComplete(std::function<void()> callback);
    Tween& OnUpdate(std::function<void()> callback);
    Tween& OnKill(std::function<void()> callback);

    // --- Control ------------------------------------------------------------------------------------------
    // Stops the tween where it is; with `complete`, first jumps to its end and runs OnComplete (a forever tween
    // jumps to the end of its current loop).
    void Kill(bool complete = false);
    void Complete() { Kill(true); }
    void Pause();
    void Play();

    // Not yet finished or killed, and its target still exists.
    bool IsActive() const;
    bool IsPlaying() const;
    // Loops played to their end so far.
    int CompletedLoops() const;
    // Seconds played since the delay ended.
    float Elapsed() const;

private:
    friend class TweenEngine;
    friend class Sequence;
    explicit Tween(std::shared_ptr<detail::TweenState> state) : _state(state) {}
    static Tween Make(const Object& target, std::unique_ptr<detail::TweenTrack> track, float duration);
    static Tween ToColor(const Object& target, std::function<platform::Color()> getter,
        std::function<void(platform::Color)> setter, platform::Color end, float duration);
    detail::TweenState* Live() const;

    std::weak_ptr<detail::TweenState> _state;
};

template <class V, class Get, class Set>
Tween Tween::To(const Object& target, Get&& getter, Set&& setter, V end, float duration)
{
    if constexpr (std::is_same_v<V, platform::Color>)
        return ToColor(target, std::forward<Get>(getter), std::forward<Set>(setter), end, duration);
    else
        return Make(target,
        std::make_unique<detail::ValueTrack<V>>(std::function<V()>(std::forward<Get>(getter)),
            std::function<void(V)>(std::forward<Set>(setter)), end),
        duration);
}

}  // namespace platform
