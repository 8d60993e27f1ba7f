#pragma once

#include <functional>
#include <memory>

#include "platform/tween/tween.h"

namespace platform {

namespace detail {
struct TweenState;
}

// Tweens and calls laid out on one clock:
//
//     Sequence::Create()
//         .Append(Tween::MoveY(t, 1.0f, 0.5f))
//         .Join(Tween::Scale(t, 2.0f, 0.5f))        // at the same time as the last appended
//         .AppendInterval(0.25f)
//         .Append(Tween::MoveY(t, 0.0f, 0.5f))
//         .AppendCallback([] { ... });
//
// Requirements:
// - Items are added before the sequence first plays (the frame after it is made); a tween given to a sequence
//   is moved by it from then on, and must not have started on its own. Tweens in a sequence play a finite
//   number of loops; a forever tween plays once there. A tween's delay and loops are read when it is added.
// - Each tween reads its start value when the sequence reaches it, so tweens appended one after the other on
//   the same value chain up.
// - A tween whose target dies is dropped from the sequence; the sequence plays on.
class Sequence {
public:
    Sequence() = default;
    static Sequence Create();

    Sequence& Append(Tween tween);
    // Starts at the same time as the item appended (or joined) last.
    Sequence& Join(Tween tween);
    Sequence& Insert(float at, Tween tween);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> callback);
    Sequence& InsertCallback(float at, std::function<void()> callback);

    Sequence& SetDelay(float seconds);
    Sequence& SetUpdate(bool independentOfTimeScale);
    Sequence& OnComplete(std::function<void()> callback);
    Sequence& OnUpdate(std::function<void()> callback);
    Sequence& OnKill(std::function<void()> callback);

    void Kill(bool complete = false);
    void Pause();
    void Play();
    bool IsActive() const;
    // Seconds from the first item's start to the last one's end.
    float Duration() const;

private:
    detail::TweenState* Editable(const char* what) const;
    void Add(double at, Tween tween);

    std::weak_ptr<detail::TweenState> _state;
};

}  // namespace platform
