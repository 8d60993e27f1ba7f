#pragma once

#include <functional>
#include <vector>

namespace Pelmora::Core {

// What the gesture hub knows of a recognizer.
//
// Requirements (shared by every recognizer):
// - The listener list starts with one shared callback that does nothing, so the first registration makes
//   EventListenerCount 2, the second 3, and so on; the count is never lowered and there is no removal.
// - The hub calls Update() once per frame only while EventListenerCount is above 0; an idle recognizer keeps
//   no press, hold or release bookkeeping.
// - Raising calls every entry in list order with a copy of the record; a throwing listener ends the raise.
class IGestureEvent {
public:
    virtual ~IGestureEvent() = default;

    int EventListenerCount() const { return _eventListenerCount; }
    void SetEventListenerCount(int count) { _eventListenerCount = count; }

    virtual void Update() = 0;

private:
    int _eventListenerCount = 0;
};

// Carried by the swipe, drag and tap-and-hold records; it has no members.
struct IGestureEventData {};

// The listener list of one recognizer.
template <class Data>
using GestureListeners = std::vector<std::function<void(Data)>>;

namespace detail {
// Appends and updates the count as the contract says.
template <class Data, class Callback>
void Register(IGestureEvent& recognizer, GestureListeners<Data>& listeners, Callback&& callback)
{
    listeners.emplace_back(std::forward<Callback>(callback));
    recognizer.SetEventListenerCount(static_cast<int>(listeners.size()));
}

template <class Data>
void Raise(const GestureListeners<Data>& listeners, const Data& data)
{
    // By index: a listener may register another listener while the raise runs.
    for (std::size_t i = 0; i < listeners.size(); ++i) {
        const auto listener = listeners[i];
        if (listener)
            listener(data);
    }
}
}  // namespace detail

}  // namespace Pelmora::Core
