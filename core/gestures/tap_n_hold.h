#pragma once

#include <functional>

#include "core/gestures/i_gesture_event.h"

namespace Pelmora::Core {

struct TapNHoldEventData : IGestureEventData {
    float TotalHoldTime = 0.0f;  // of the current or the last hold
    float FirstTapTime = 0.0f;   // seconds since the game started
    float HoldEndTime = 0.0f;    // seconds since the game started
};

// A press held longer than minHoldTime: raised in every frame from the one in which the hold passes the minimum
// up to and including the release frame. A shorter press raises nothing.
//
// The first event of a hold still carries the previous hold's TotalHoldTime: the running time is written only
// once the press already counts as a hold.
class TapNHold final : public IGestureEvent {
public:
    using Callback = std::function<void(TapNHoldEventData)>;

    explicit TapNHold(float minHoldTime);

    GestureListeners<TapNHoldEventData> TapNHoldEventHandler;
    TapNHoldEventData tapNHoldEventData;

    void SetTapNHold(float minHoldTime) { _minHoldTime = minHoldTime; }
    void AddTapNHoldEvent(Callback tapNHoldEvent);
    void Update() override;

    float MinHoldTime() const { return _minHoldTime; }
    bool IsHolding() const { return _isHolding; }

private:
    bool _isDragTriggered = false;
    bool _isHolding = false;
    float _timer = 0.0f;
    float _minHoldTime = 0.0f;
};

}  // namespace Pelmora::Core
