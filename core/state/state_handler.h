#pragma once

#include <deque>
#include <memory>

#include "core/state/i_state.h"
#include "platform/base/event.h"

namespace Pelmora::Core::StateModule::Core {

// Runs queued states one after another; the caller advances with Next(). Not thread-safe.
//
// Requirements:
// - Next() completes the current state (and raises OnStateCompletedEvent) before it looks at the queue, so once
//   the queue has run empty every further Next() completes the last state again.
// - A failure inside Begin, Complete or a listener leaves Next() at that point; the steps after it do not run.
class StateHandler {
public:
    using StatePtr = std::shared_ptr<Models::IState>;

    StateHandler() = default;
    ~StateHandler() { Dispose(); }
    StateHandler(const StateHandler&) = delete;
    StateHandler& operator=(const StateHandler&) = delete;

    platform::Event<Models::IState&> OnNewStateStartedEvent;
    platform::Event<Models::IState&> OnStateCompletedEvent;
    platform::Event<> OnStateQueueEmptiedEvent;

    // Throws ArgumentMissingError("state") for a null state.
    StateHandler& AddState(StatePtr state);
    // The state begun, or null when the queue was empty.
    StatePtr Next();
    // The state begun last; it may already have completed.
    StatePtr GetCurrentState() const { return _currentState; }
    // Throws std::out_of_range on an empty queue.
    StatePtr PeekNextState() const;
    // Empties the queue and drops every listener; the current state is left as it is.
    void Dispose();

private:
    void ReleaseUnmanagedResources();

    std::deque<StatePtr> _stateQueue;
    StatePtr _currentState;
};

}  // namespace Pelmora::Core::StateModule::Core
