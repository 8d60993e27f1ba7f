#include "platform/tween/tween_engine.h"

#include <cassert>
#include <cmath>

#include "platform/base/time.h"

namespace platform {

TweenEngine::TweenEngine(Runtime& runtime) : _runtime(runtime) { runtime.Attach(FrameStage::Tweens, *this); }

TweenEngine::~TweenEngine() { _runtime.Detach(*this); }

TweenEngine& TweenEngine::Current() { return Runtime::Current().Service<TweenEngine>(); }

Tween TweenEngine::Add(std::unique_ptr<detail::TweenState> state)
{
    state->createdFrame = Time::FrameCount();
    std::shared_ptr<detail::TweenState> shared(std::move(state));
    _tweens.push_back(shared);
    return Tween(shared);
}

bool TweenEngine::TargetAlive(const detail::TweenState& state)
{
    return state.isSequence || Object::Resolve(state.target) != nullptr;
}

void TweenEngine::RunStage(FrameStage)
{
    const double scaled = Time::DeltaTime();
    const double real = Time::UnscaledDeltaTime();
    // Tweens made by a callback during this pass are appended and wait for the next frame; the ones that end
    // are swept afterwards, so indices stay valid while callbacks run.
    const std::size_t count = _tweens.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Held: a callback may kill every tween of the engine.
        std::shared_ptr<detail::TweenState> state = _tweens[i];
        if (!state->nested)
            Advance(*state, state->realTime ? real : scaled);
    }
    std::erase_if(_tweens, [](const auto& s) { return s->done; });
}

void TweenEngine::ApplyAt(detail::TweenState& s, int loop, float fraction)
{
    float eased = 0.0f;
    int base = 0;
    switch (s.loopType) {
    case LoopType::Restart: eased = EaseValue(s.ease, fraction); break;
    case LoopType::Yoyo: eased = EaseValue(s.ease, loop % 2 == 0 ? fraction : 1.0f - fraction); break;
    case LoopType::Incremental:
        eased = EaseValue(s.ease, fraction);
        base = loop;
        break;
    }
    s.track->Apply(eased, base);
}

void TweenEngine::Advance(detail::TweenState& s, double dt)
{
    if (s.done)
        return;
    if (!TargetAlive(s)) {
        // Nothing is called: the callbacks may well reach for the target that is gone.
        s.done = true;
        return;
    }
    if (s.paused || s.createdFrame == Time::FrameCount())
        return;
    s.time += dt;
    Evaluate(s);
}

void TweenEngine::Evaluate(detail::TweenState& s)
{
    if (s.time < s.delay)
        return;
    if (s.isSequence)
        EvaluateSequence(s);
    else
        EvaluateTween(s);
}

void TweenEngine::EvaluateSequence(detail::TweenState& s)
{
    s.started = true;
    const double played = s.time - s.delay;
    // Items in the order they were added, so a tween appended after another of the same value reads its start
    // only once the first has written its end.
    for (std::size_t i = 0; i < s.items.size(); ++i) {
        detail::TweenState::Item& item = s.items[i];
        if (played < item.at)
            continue;
        if (item.callback) {
            if (!item.fired) {
                item.fired = true;
                item.callback();
            }
        } else if (!item.tween->done) {
            if (!TargetAlive(*item.tween)) {
                item.tween->done = true;
                continue;
            }
            item.tween->time = played - item.at;
            Evaluate(*item.tween);
        }
        if (s.done)
            return;
    }
    if (played >= s.length) {
        s.done = true;
        if (s.onUpdate)
            s.onUpdate();
        if (s.onComplete)
            s.onComplete();
        if (s.onKill)
            s.onKill();
    } else if (s.onUpdate) {
        s.onUpdate();
    }
}

void TweenEngine::EvaluateTween(detail::TweenState& s)
{
    if (!s.started) {
        s.started = true;
        s.track->Capture(s.relative);
    }

    const double played = s.time - s.delay;
    if (s.loops >= 0 && played >= static_cast<double>(s.duration) * s.loops) {
        ApplyAt(s, s.loops - 1, 1.0f);
        s.done = true;
        while (s.completedLoops < s.loops) {
            ++s.completedLoops;
            if (s.onStepComplete)
                s.onStepComplete();
        }
        if (s.onUpdate)
            s.onUpdate();
        if (s.onComplete)
            s.onComplete();
        if (s.onKill)
            s.onKill();
        return;
    }

    const int loop = static_cast<int>(std::floor(played / s.duration));
    // Loops that ended since the last update end at their last value, so a step callback sees it.
    while (s.completedLoops < loop) {
        ApplyAt(s, s.completedLoops, 1.0f);
        ++s.completedLoops;
        if (s.onStepComplete)
            s.onStepComplete();
        if (s.done || !TargetAlive(s))
            return;
    }
    ApplyAt(s, loop, static_cast<float>((played - static_cast<double>(loop) * s.duration) / s.duration));
    if (s.onUpdate)
        s.onUpdate();
}

void TweenEngine::Kill(detail::TweenState& s, bool complete)
{
    if (s.done)
        return;
    s.done = true;
    if (!TargetAlive(s))
        return;
    if (s.isSequence) {
        for (auto& item : s.items) {
            if (item.tween)
                Kill(*item.tween, complete);
            else if (complete && !item.fired) {
                item.fired = true;
                item.callback();
            }
        }
        if (complete && s.onComplete)
            s.onComplete();
        if (s.onKill)
            s.onKill();
        return;
    }
    if (complete) {
        if (!s.started) {
            s.started = true;
            s.track->Capture(s.relative);
        }
        ApplyAt(s, s.loops >= 0 ? s.loops - 1 : s.completedLoops, 1.0f);
        if (s.onComplete)
            s.onComplete();
    }
    if (s.onKill)
        s.onKill();
}

int TweenEngine::KillTweensOf(const Object& target, bool complete)
{
    int killed = 0;
    // Copied: completing one may make or kill others.
    const auto tweens = _tweens;
    for (const auto& s : tweens)
        if (!s->done && s->target == target.Id()) {
            Kill(*s, complete);
            ++killed;
        }
    return killed;
}

int TweenEngine::ActiveCount() const
{
    int n = 0;
    for (const auto& s : _tweens)
        n += s->done ? 0 : 1;
    return n;
}

}  // namespace platform
