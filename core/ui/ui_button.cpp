/*
 * Ties clicks on the object's own Button to DoAction: OnCreate subscribes only once the Button was
 * found, and OnDestroy ends the subscription.
 */
#include "core/ui/ui_button.h"

#include "platform/base/log.h"
#include "platform/scene/scene_object.h"

namespace Pelmora::Core::UI {

void UIButton::OnCreate()
{
    if (InitializeDependencies())
        ListenEvents();
}

void UIButton::OnDestroy() { DestroySafely(); }

bool UIButton::InitializeDependencies()
{
    _button = GetComponent<platform::Button>();
    if (!_button) {
        platform::Log::Error("Button component not found! (" + Owner().Name() + ")");
        return false;
    }
    return true;
}

void UIButton::DestroySafely() { UnsubscribeFromEvents(); }

void UIButton::ListenEvents()
{
    if (_button)
        _clicked = _button->AddListener([this] { DoAction(); });
}

// The listener captures `this`, so the subscription must not outlast this object.
void UIButton::UnsubscribeFromEvents() { _clicked.Reset(); }

}  // namespace Pelmora::Core::UI
