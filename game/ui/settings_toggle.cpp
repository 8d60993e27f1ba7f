/*
 * GameSettings holds the state and this button keeps no copy of it. A click writes the flipped
 * value, applies its immediate effect and redraws through ShowState, which reads the setting back;
 * enabling the button redraws the same way.
 */
#include "game/ui/settings_toggle.h"

#include "game/services/audio_manager.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace Rolvand::Scripts::UI {

using Managers::AudioManager;
using Managers::GameSettings;

void SettingsToggle::OnEnable() { ShowState(); }

void SettingsToggle::ShowState()
{
    const bool on = IsOn();
    if (StateText)
        StateText->SetText(on ? OnText : OffText);
    if (auto* image = GetComponent<platform::Image>())
        image->SetColor(on ? OnColor : OffColor);
}

void SettingsToggle::DoAction()
{
    const bool on = !IsOn();
    // Stored first, so the music and haptic calls below run with the new value already in place.
    // The effects switch needs no further step here, and neither does turning haptics off.
    GameSettings::Set(Setting, on);
    if (Setting == Switch::Music) {
        AudioManager& audio = AudioManager::Instance();
        if (on)
            audio.StartBgMusic();
        else
            audio.StopBackgroundMusic();
    } else if (Setting == Switch::Haptics && on) {
        // So the player feels what was switched on.
        GameSettings::LightImpact();
    }
    ShowState();
}

void SettingsToggle::Reflect(platform::TypeBuilder<SettingsToggle>& t)
{
    t.Field("Setting", &SettingsToggle::Setting)
        .Field("StateText", &SettingsToggle::StateText)
        .Field("OnText", &SettingsToggle::OnText)
        .Field("OffText", &SettingsToggle::OffText)
        .Field("OnColor", &SettingsToggle::OnColor)
        .Field("OffColor", &SettingsToggle::OffColor);
}

}  // namespace Rolvand::Scripts::UI
