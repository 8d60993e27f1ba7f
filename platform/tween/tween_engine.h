#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/runtime/runtime.h"
#include "platform/base/object.h"
#include "platform/tween/tween.h"

namespace platform {

namespace detail {

// One tween's settings and progress, owned by the engine; Tween handles hold it weakly.
struct TweenState {
    ObjectId target;
    std::unique_ptr<TweenTrack> track;
    float duration = 0.0f;
    float delay = 0.0f;
    Ease ease = Ease::OutQuad;
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    bool relative = false;
    bool realTime = false;
    bool paused = false;
    bool started = false;
    bool done = false;
    double time = 0.0;  // since it was made, the delay included
    int completedLoops = 0;
    std::int64_t createdFrame = 0;
    std::function<void()> onComplete;
    std::function<void()> onStepComplete;
    std::function<void()> onUpdate;
    std::function<void()> onKill;

    // A sequence has no target of its own and no track: it plays its items on its own clock. A tween inside a
    // sequence is nested: the sequence, not the engine, moves it.
    struct Item {
        std::shared_ptr<TweenState> tween;  // or a callback
        std::function<void()> callback;
        double at = 0.0;
        bool fired = false;
    };
    bool isSequence = false;
    bool nested = false;
    std::vector<Item> items;
    double length = 0.0;     // of a sequence: where its last item ends
    double lastStart = 0.0;  // where the last appended item began, for Join

    // Delay and every loop: how long it takes from its start.
    double TotalLength() const { return isSequence ? delay + length : delay + static_cast<double>(duration) * loops; }
};

}  // namespace detail

// Advances every tween once per frame in FrameStage::Tweens. Made on first use by Tween's factories.
class TweenEngine final : public FrameService {
public:
    explicit TweenEngine(Runtime& runtime);
    ~TweenEngine() override;

    static TweenEngine& Current();

    void RunStage(FrameStage stage) override;

    Tween Add(std::unique_ptr<detail::TweenState> state);
    int KillTweensOf(const Object& target, bool complete);
    void Kill(detail::TweenState& state, bool complete);
    // Tweens not yet finished, killed or dropped (those whose target died count until the next update).
    int ActiveCount() const;

private:
    void Advance(detail::TweenState& state, double dt);
    // Plays `state` up to its clock, state.time.
    void Evaluate(detail::TweenState& state);
    void EvaluateTween(detail::TweenState& state);
    void EvaluateSequence(detail::TweenState& state);
    // Writes the value of `loop` at fraction `fraction` of it, with the ease and the loop type.
    static void ApplyAt(detail::TweenState& state, int loop, float fraction);
    static bool TargetAlive(const detail::TweenState& state);

    Runtime& _runtime;
    std::vector<std::shared_ptr<detail::TweenState>> _tweens;
};

}  // namespace platform
