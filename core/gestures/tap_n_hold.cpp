/*
 * Times a pointer press frame by frame and passes one shared event record to the listeners while
 * the press counts as a hold. Update sums frame times, so it has to run once per frame; press,
 * hold and release each prepare the record for a single raise at the end.
 */
#include "core/gestures/tap_n_hold.h"

#include "platform/input/input.h"
#include "platform/base/time.h"

namespace Pelmora::Core {
namespace {
const TapNHold::Callback& NoOp()
{
    static const TapNHold::Callback noOp = [](TapNHoldEventData) {};
    return noOp;
}
}  // namespace

TapNHold::TapNHold(float minHoldTime) : _minHoldTime(minHoldTime) { TapNHoldEventHandler.push_back(NoOp()); }

void TapNHold::AddTapNHoldEvent(Callback tapNHoldEvent)
{
    detail::Register(*this, TapNHoldEventHandler, std::move(tapNHoldEvent));
}

void TapNHold::Update()
{
    using platform::Input;
    using platform::Time;
    if (Input::PointerDown()) {
        _timer = 0.0f;
        tapNHoldEventData.FirstTapTime = Time::Now();
    }
    if (Input::PointerHeld()) {
        _timer += Time::DeltaTime();
        if (_isHolding) {
            tapNHoldEventData.TotalHoldTime = _timer;
            _isDragTriggered = true;
        }
    }
    if (Input::PointerUp() && _isHolding) {
        tapNHoldEventData.TotalHoldTime = _timer;
        tapNHoldEventData.HoldEndTime = Time::Now();
        _isHolding = false;
        _isDragTriggered = true;
        // Without this reset the check below would still see a time above the minimum and start
        // the hold again.
        _timer = 0.0f;
    }
    // With a minimum of 0.5 and frames of 0.2 s, the third frame (0.6) starts the hold.
    if (_timer > _minHoldTime) {
        _isHolding = true;
        _isDragTriggered = true;
    }
    if (_isDragTriggered) {
        // Cleared after the raise: a throwing listener leaves it set, and the record is raised again next frame.
        detail::Raise(TapNHoldEventHandler, tapNHoldEventData);
        _isDragTriggered = false;
    }
}

}  // namespace Pelmora::Core
