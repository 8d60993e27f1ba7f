#pragma once

#include <concepts>
#include <memory>

#include "core/ui/i_presentable.h"
#include "platform/base/event.h"
#include "platform/scene/behaviour.h"

namespace Pelmora::Core::UI {

// Base of views that show one model and redraw whenever it reports a change.
//
// Requirements:
// - A view listens to the model bound last only: binding another model stops listening to the one before, so no
//   model can reach a view after the view has gone.
template <class T>
    requires std::derived_from<T, IPresentable>
class UIView : public platform::Behaviour {
public:
    UIView() = default;
    // A copy shows nothing until it is set up.
    UIView(const UIView& other) : Behaviour(other) {}

    virtual void Setup(std::shared_ptr<T> obj)
    {
        UnsubscribeFromEvents();
        _boundObject = std::move(obj);
        if (_boundObject)
            _updated = _boundObject->OnUpdatedEvent().Add([this] { UpdateView(); });
        UpdateView();
    }

    const std::shared_ptr<T>& GetBoundObject() const { return _boundObject; }

protected:
    virtual void UpdateView() = 0;

    void OnDestroy() override { DestroySafely(); }
    virtual void DestroySafely() { UnsubscribeFromEvents(); }
    virtual void UnsubscribeFromEvents() { _updated.Reset(); }

    std::shared_ptr<T> _boundObject;

private:
    platform::Subscription _updated;
};

}  // namespace Pelmora::Core::UI
