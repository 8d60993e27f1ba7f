#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/gestures/drag.h"
#include "core/gestures/joystick.h"
#include "core/gestures/swipe.h"
#include "core/gestures/tap_n_hold.h"
#include "platform/scene/type_registry.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace Pelmora::Core {

// The gesture hub: owns the four recognizers ("swipe", "tapNHold", "drag", "joystick", advanced in that order)
// and advances, once per frame, each one that has listeners.
//
// Requirements:
// - Instance() makes the hub on first use, on a scene object "Gesture" of its own, in the active scene; it goes
//   with that scene, and the next use after a scene change makes a new hub with new recognizers (listeners and
//   settings made on the old one are gone).
// - The static registration calls and the four setters always act on Instance(); a hub placed in a scene by
//   hand advances its own recognizers but no static call reaches it.
class Gesture final : public platform::Behaviour {
public:
    Gesture() = default;
    // A copy builds recognizers of its own when it is created; listeners are not copied.
    Gesture(const Gesture& other) : Behaviour(other) {}

    static void Reflect(platform::TypeBuilder<Gesture>& t) {}

    static Gesture& Instance();

    static void AddSwipeEvent(Swipe::Callback myEvent);
    static void AddDragEvent(Drag::Callback myEvent);
    static void AddTapNHoldEvent(TapNHold::Callback myEvent);
    static void AddJoystickEvent(JoyStick::Callback myEvent);

    void SetSwipe(float angleThreshold, SwipeType swipeType, float distanceThreshold);
    void SetDrag(float minTime, float dragThreshold);
    void SetTapNHold(float minHoldTime);
    void SetJoystick(float joystickRange, float threshold);

    // This hub's recognizer under the key, or null.
    IGestureEvent* GetGesture(std::string_view gestureName) const;

protected:
    void OnCreate() override;
    void OnFrame() override;

private:
    template <class T>
    T& Recognizer(std::string_view key) const
    {
        return static_cast<T&>(*GetGesture(key));
    }

    // In insertion order, which is the order they are advanced in.
    std::vector<std::pair<std::string, std::unique_ptr<IGestureEvent>>> _gestures;

    static inline platform::Ref<Gesture> _instance;
};

}  // namespace Pelmora::Core
