#pragma once

#include "platform/base/event.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"
#include "platform/ui/button.h"

namespace Pelmora::Core::UI {

// Base of buttons that run one action when clicked: it listens to the Button on its own object from its
// creation to its destruction. Derived buttons supply DoAction and may hook into each step.
class UIButton : public platform::Behaviour {
public:
    UIButton() = default;
    // A copy listens to its own button when it is created.
    UIButton(const UIButton& other) : Behaviour(other) {}

protected:
    void OnCreate() override;
    void OnDestroy() override;

    // Finds the Button; false (and an error in the log) when the object has none.
    virtual bool InitializeDependencies();
    virtual void DestroySafely();
    virtual void ListenEvents();
    virtual void UnsubscribeFromEvents();
    virtual void DoAction() = 0;

    platform::Ref<platform::Button> _button;

private:
    platform::Subscription _clicked;
};

}  // namespace Pelmora::Core::UI
