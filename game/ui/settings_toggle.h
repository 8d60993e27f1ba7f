#pragma once

#include <string>

#include "core/ui/ui_button.h"
#include "game/services/game_settings.h"
#include "platform/scene/ref.h"
#include "platform/scene/type_registry.h"
#include "platform/scene/value_types.h"

namespace platform {
class Image;
class Text;
}  // namespace platform

namespace Rolvand::Scripts::UI {

// One switch of the settings panel (music, sound effects or vibration): a click flips the stored setting, and
// the button shows the state: its label reads OnText or OffText and its image takes OnColor or OffColor.
// Switching the music on starts it from the beginning; switching it off silences it at once.
class SettingsToggle final : public Pelmora::Core::UI::UIButton {
public:
    using Switch = Managers::GameSettings::Switch;

    // Authored.
    Switch Setting = Switch::Effects;
    platform::Ref<platform::Text> StateText;
    std::string OnText = "AÇIK";
    std::string OffText = "KAPALI";
    platform::Color OnColor{0.26f, 0.82f, 0.48f, 1.0f};
    platform::Color OffColor{0.62f, 0.64f, 0.70f, 1.0f};

    SettingsToggle() = default;
    SettingsToggle(const SettingsToggle& other)
        : UIButton(other), Setting(other.Setting), StateText(other.StateText), OnText(other.OnText),
          OffText(other.OffText), OnColor(other.OnColor), OffColor(other.OffColor)
    {
    }

    static void Reflect(platform::TypeBuilder<SettingsToggle>& t);

    bool IsOn() const { return Managers::GameSettings::IsOn(Setting); }

protected:
    void DoAction() override;

private:
    // Shown each time the panel opens: the menu's sound button may have changed the switches meanwhile.
    void OnEnable() override;
    void ShowState();
};

}  // namespace Rolvand::Scripts::UI
