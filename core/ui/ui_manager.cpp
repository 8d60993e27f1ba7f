/*
 * Indexes the panels by object name at creation, then switches between them. SetActivePanel closes
 * the panel held in _currentActivePanel before it stores and opens the next.
 */
#include "core/ui/ui_manager.h"

#include "platform/base/log.h"
#include "platform/scene/scene_object.h"

namespace Pelmora::Core {

void UIManager::OnCreate()
{
    _panels.clear();
    for (UIPanel* panel : Owner().GetComponentsInChildren<UIPanel>(false)) {
        const std::string& name = panel->Owner().Name();
        // Two panels of one name are a scene mistake: the first one found keeps the name.
        if (!_panels.emplace(name, panel).second)
            platform::Log::Error("UIManager '" + Owner().Name() + "': two panels are named '" + name +
                "'; the second cannot be reached by name");
    }
}

void UIManager::SetActivePanel(UIPanel* panel)
{
    // Passing the panel that is already current closes and reopens it, running both hooks.
    CloseCurrentPanel();
    _currentActivePanel = panel;
    if (!panel)
        return;
    panel->_active = true;
    panel->Open();
    panel->OnPanelActivate();
}

void UIManager::CloseCurrentPanel()
{
    UIPanel* current = _currentActivePanel.Get();
    if (!current)
        return;
    current->_active = false;
    // Runs before Close, so the hook still finds the group settings of an open panel, though
    // IsActive is already false.
    current->OnPanelDeactivate();
    current->Close();
}

UIPanel* UIManager::GetPanel(std::string_view panelName) const
{
    const auto it = _panels.find(panelName);
    return it == _panels.end() ? nullptr : it->second.Get();
}

}  // namespace Pelmora::Core
