#pragma once

#include "platform/scene/type_registry.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/rect_transform.h"

namespace Pelmora::Core {

class UIManager;

// A panel that a UIManager opens and closes through its group settings: open is opaque, takes input and blocks
// pointer hits; closed is transparent and lets everything through. A closed panel's object stays active, so
// its per-frame work goes on.
class UIPanel : public platform::Behaviour {
public:
    static void Reflect(platform::TypeBuilder<UIPanel>& t) {}

    // Opens (true) or closes the panel directly, running the hook that goes with it.
    void SetActive(bool active);
    bool IsActive() const { return _active; }

    void Open();
    void Close();

protected:
    friend class UIManager;

    void OnCreate() override;
    void OnStart() override;

    virtual void OnPanelActivate() {}
    virtual void OnPanelDeactivate() {}

    platform::Ref<UIManager> manager;

private:
    platform::Ref<platform::RectTransform> _rectTransform;
    platform::Ref<platform::CanvasGroup> _canvasGroup;
    bool _active = false;
};

}  // namespace Pelmora::Core
