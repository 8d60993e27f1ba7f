#pragma once

#include <map>
#include <string>
#include <string_view>

#include "core/ui/ui_panel.h"
#include "platform/scene/type_registry.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace Pelmora::Core {

// Keeps one panel open at a time among the active panels on its object and below it (found once, when it is
// created, keyed by the names of their objects).
class UIManager : public platform::Behaviour {
public:
    UIManager() = default;
    // A copy finds its own panels when it is created.
    UIManager(const UIManager& other) : Behaviour(other) {}

    static void Reflect(platform::TypeBuilder<UIManager>& t) {}

    // Closes the current panel, then opens `panel` (null leaves none open).
    void SetActivePanel(UIPanel* panel);
    void CloseCurrentPanel();
    UIPanel* GetPanel(std::string_view panelName) const;
    // The panel opened last through SetActivePanel; it stays named after it is closed.
    UIPanel* CurrentActivePanel() const { return _currentActivePanel.Get(); }

protected:
    void OnCreate() override;

private:
    std::map<std::string, platform::Ref<UIPanel>, std::less<>> _panels;
    platform::Ref<UIPanel> _currentActivePanel;
};

}  // namespace Pelmora::Core
