/*
 * Builds a timeline by placing tweens, gaps and callbacks at times on one shared state, which the
 * engine receives at creation. Two marks drive the layout: `length`, the end of everything so far,
 * and `lastStart`, where Join places its tween. Layout calls go through Editable, which refuses
 * them once the sequence has started. The handle holds the state weakly, so calls made after it is
 * gone do nothing.
 */
#include "platform/tween/sequence.h"

#include <algorithm>

#include "platform/base/log.h"
#include "platform/tween/tween_engine.h"

namespace platform {

Sequence Sequence::Create()
{
    auto state = std::make_unique<detail::TweenState>();
    state->isSequence = true;
    Sequence sequence;
    sequence._state = TweenEngine::Current().Add(std::move(state))._state;
    return sequence;
}

// A missing or finished sequence gives null quietly; a started one also logs a warning. The
// pointer is for immediate use, as the lock that found it ends on return.
detail::TweenState* Sequence::Editable(const char* what) const
{
    auto state = _state.lock();
    if (!state || state->done)
        return nullptr;
    if (state->started) {
        Log::Warning(std::string("Sequence: ") + what + " after the sequence began playing is ignored");
        return nullptr;
    }
    return state.get();
}

void Sequence::Add(double at, Tween tween)
{
    detail::TweenState* s = Editable("adding a tween");
    auto child = tween._state.lock();
    if (!s || !child || child->done)
        return;
    // A clock above zero also rules out a tween still waiting in its delay.
    if (child->started || child->nested || child->time > 0.0) {
        Log::Warning("Sequence: a tween that already plays (on its own or in a sequence) cannot be added");
        return;
    }
    child->nested = true;
    // Must come before TotalLength() below, since an endless child would leave the sequence
    // without a finite end.
    if (child->loops < 0)
        child->loops = 1;
    s->items.push_back({child, nullptr, at, false});
    s->lastStart = at;
    // Only a later end moves the length: with length 0.5, a 0.1 s tween at 0.2 leaves it at 0.5,
    // while one at 0.5 makes it 0.6.
    s->length = std::max(s->length, at + child->TotalLength());
}

Sequence& Sequence::Append(Tween tween)
{
    if (auto state = _state.lock())
        Add(state->length, std::move(tween));
    return *this;
}

Sequence& Sequence::Join(Tween tween)
{
    // Insert moves `lastStart` too, so a Join after it starts with the inserted tween.
    if (auto state = _state.lock())
        Add(state->lastStart, std::move(tween));
    return *this;
}

Sequence& Sequence::Insert(float at, Tween tween)
{
    Add(std::max(0.0f, at), std::move(tween));
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds)
{
    if (detail::TweenState* s = Editable("an interval")) {
        // Set before the length grows, so a Join after the gap starts with the gap: after 0.5 s of
        // tweens and a 0.25 s interval, it starts at 0.5, not 0.75.
        s->lastStart = s->length;
        s->length += std::max(0.0f, seconds);
    }
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback)
{
    if (auto state = _state.lock())
        InsertCallback(static_cast<float>(state->length), std::move(callback));
    return *this;
}

Sequence& Sequence::InsertCallback(float at, std::function<void()> callback)
{
    // `lastStart` stays put, so a callback between Append and Join doesn't change where the joined
    // tween starts. A callback past the end extends the sequence.
    if (detail::TweenState* s = Editable("a callback")) {
        s->items.push_back({nullptr, std::move(callback), std::max(0.0f, at), false});
        s->length = std::max(s->length, static_cast<double>(std::max(0.0f, at)));
    }
    return *this;
}

Sequence& Sequence::SetDelay(float seconds)
{
    // Kept apart from `length`, so Duration() doesn't include it.
    if (detail::TweenState* s = Editable("a delay"))
        s->delay = std::max(0.0f, seconds);
    return *this;
}

Sequence& Sequence::SetUpdate(bool independentOfTimeScale)
{
    // This and the callback setters below skip Editable, so they are accepted while the sequence
    // plays. Setting a callback again replaces the earlier one.
    if (auto state = _state.lock())
        state->realTime = independentOfTimeScale;
    return *this;
}

Sequence& Sequence::OnComplete(std::function<void()> callback)
{
    if (auto state = _state.lock())
        state->onComplete = std::move(callback);
    return *this;
}

Sequence& Sequence::OnUpdate(std::function<void()> callback)
{
    if (auto state = _state.lock())
        state->onUpdate = std::move(callback);
    return *this;
}

Sequence& Sequence::OnKill(std::function<void()> callback)
{
    if (auto state = _state.lock())
        state->onKill = std::move(callback);
    return *this;
}

void Sequence::Kill(bool complete)
{
    if (auto state = _state.lock())
        TweenEngine::Current().Kill(*state, complete);
}

void Sequence::Pause()
{
    if (auto state = _state.lock())
        state->paused = true;
}

void Sequence::Play()
{
    if (auto state = _state.lock())
        state->paused = false;
}

bool Sequence::IsActive() const
{
    // A paused sequence still counts as active.
    auto state = _state.lock();
    return state && !state->done;
}

float Sequence::Duration() const
{
    auto state = _state.lock();
    return state ? static_cast<float>(state->length) : 0.0f;
}

}  // namespace platform
