/*
 * Builds the pointer recognizers, updates them each frame and forwards registrations and settings
 * to one shared hub. Instance() creates that hub on demand, and OnCreate fills its list before the
 * reference is handed out, so a forwarding call can look its recognizer up at once. A registration
 * lifts that recognizer's listener count above zero, and from then on OnFrame updates it.
 */
#include "core/gestures/gesture.h"

#include <cassert>

#include "platform/scene/scene_object.h"

namespace Pelmora::Core {

Gesture& Gesture::Instance()
{
    if (!_instance) {
        platform::SceneObject& host = platform::SceneObject::Create("Gesture");
        // The recognizers are built by the creation step, which runs inside AddComponent.
        _instance = &host.AddComponent<Gesture>();
    }
    return *_instance;
}

void Gesture::OnCreate()
{
    _gestures.clear();
    // Each key must stay paired with the type the forwarding calls name: Recognizer dereferences
    // the lookup and casts without a check.
    _gestures.emplace_back("swipe", std::make_unique<Swipe>(20.0f, SwipeType::LeftRight, 0.01f));
    _gestures.emplace_back("tapNHold", std::make_unique<TapNHold>(0.02f));
    _gestures.emplace_back("drag", std::make_unique<Drag>(0.0f, 0.01f));
    _gestures.emplace_back("joystick", std::make_unique<JoyStick>(10.0f, 0.01f));
}

void Gesture::OnFrame()
{
    // The count is read as each recognizer is reached: a listener of an earlier one may register with a later one.
    for (std::size_t i = 0; i < _gestures.size(); ++i) {
        IGestureEvent& recognizer = *_gestures[i].second;
        if (recognizer.EventListenerCount() > 0)
            recognizer.Update();
    }
}

IGestureEvent* Gesture::GetGesture(std::string_view gestureName) const
{
    for (const auto& [key, recognizer] : _gestures)
        if (key == gestureName)
            return recognizer.get();
    return nullptr;
}

void Gesture::AddSwipeEvent(Swipe::Callback myEvent)
{
    Instance().Recognizer<Swipe>("swipe").AddSwipeEvent(std::move(myEvent));
}

void Gesture::AddDragEvent(Drag::Callback myEvent)
{
    Instance().Recognizer<Drag>("drag").AddDragEvent(std::move(myEvent));
}

void Gesture::AddTapNHoldEvent(TapNHold::Callback myEvent)
{
    Instance().Recognizer<TapNHold>("tapNHold").AddTapNHoldEvent(std::move(myEvent));
}

void Gesture::AddJoystickEvent(JoyStick::Callback myEvent)
{
    Instance().Recognizer<JoyStick>("joystick").AddJoystickEvent(std::move(myEvent));
}

void Gesture::SetSwipe(float angleThreshold, SwipeType swipeType, float distanceThreshold)
{
    // This also drops collected samples, so a stroke held across the call is judged only on later
    // movement.
    Instance().Recognizer<Swipe>("swipe").SetSwipe(angleThreshold, swipeType, distanceThreshold);
}

void Gesture::SetDrag(float minTime, float dragThreshold)
{
    // Passed on as pixels: 5 means 5 pixels here, but 5% of the diagonal in the constructor.
    Instance().Recognizer<Drag>("drag").SetDrag(minTime, dragThreshold);
}

void Gesture::SetTapNHold(float minHoldTime) { Instance().Recognizer<TapNHold>("tapNHold").SetTapNHold(minHoldTime); }

void Gesture::SetJoystick(float joystickRange, float threshold)
{
    Instance().Recognizer<JoyStick>("joystick").SetJoyStick(joystickRange, threshold);
}

}  // namespace Pelmora::Core
