/*
 * Shows and hides a panel by writing three CanvasGroup settings; without a group, Open and Close
 * do nothing. OnCreate finds the components and leaves the panel closed until SetActive or the
 * manager opens it.
 */
#include "core/ui/ui_panel.h"

#include "core/ui/ui_manager.h"
#include "platform/base/log.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/world.h"

namespace Pelmora::Core {

void UIPanel::OnCreate()
{
    manager = platform::FindObjectOfType<UIManager>();
    _rectTransform = GetComponent<platform::RectTransform>();
    _canvasGroup = GetComponent<platform::CanvasGroup>();
    if (!_canvasGroup)
        platform::Log::Error("UIPanel '" + Owner().Name() + "' has no CanvasGroup; it cannot open or close");
    // Calls Close directly, so a panel starts hidden without running OnPanelDeactivate.
    Close();
}

void UIPanel::OnStart()
{
    // Centred on its parent.
    if (_rectTransform)
        _rectTransform->AnchoredPosition = {0.0f, 0.0f};
}

void UIPanel::SetActive(bool active)
{
    // The manager's current panel is not touched here, so a panel opened this way does not close
    // the one the manager opened.
    _active = active;
    if (active) {
        Open();
        OnPanelActivate();
    } else {
        OnPanelDeactivate();
        Close();
    }
}

void UIPanel::Open()
{
    if (!_canvasGroup)
        return;
    _canvasGroup->Alpha = 1.0f;
    _canvasGroup->Interactable = true;
    _canvasGroup->BlocksRaycasts = true;
}

void UIPanel::Close()
{
    if (!_canvasGroup)
        return;
    _canvasGroup->Alpha = 0.0f;
    _canvasGroup->Interactable = false;
    _canvasGroup->BlocksRaycasts = false;
}

}  // namespace Pelmora::Core
