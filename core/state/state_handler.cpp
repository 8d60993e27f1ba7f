#include "core/state/state_handler.h"

#include <stdexcept>

#include "core/argument_missing_error.h"

namespace Pelmora::Core::StateModule::Core {

StateHandler& StateHandler::AddState(StatePtr state)
{
    if (!state)
        throw ArgumentMissingError("state");
    _stateQueue.push_back(std::move(state));
    return *this;
}

StateHandler::StatePtr StateHandler::Next()
{
    if (_currentState) {
        // Held: a listener may replace or drop the handler's own reference.
        const StatePtr completed = _currentState;
        completed->Complete();
        OnStateCompletedEvent.Raise(*completed);
    }
    if (_stateQueue.empty()) {
        OnStateQueueEmptiedEvent.Raise();
        return nullptr;
    }
    _currentState = std::move(_stateQueue.front());
    _stateQueue.pop_front();
    const StatePtr begun = _currentState;
    begun->Begin();
    OnNewStateStartedEvent.Raise(*begun);
    return begun;
}

StateHandler::StatePtr StateHandler::PeekNextState() const
{
    if (_stateQueue.empty())
        throw std::out_of_range("Queue empty");
    return _stateQueue.front();
}

void StateHandler::Dispose()
{
    _stateQueue.clear();
    ReleaseUnmanagedResources();
}

void StateHandler::ReleaseUnmanagedResources()
{
    // Fresh events rather than Clear(): a listener may dispose the handler while its event is being raised, and
    // the raise keeps the old listener list alive until it returns.
    OnNewStateStartedEvent = {};
    OnStateCompletedEvent = {};
    OnStateQueueEmptiedEvent = {};
}

}  // namespace Pelmora::Core::StateModule::Core
