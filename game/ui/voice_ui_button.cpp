/*
 * Shows and flips the sound state held by AudioManager; the button itself stores only its image.
 * OnStart picks the sprite for the state it finds, and DoAction sets effects and music alike, then
 * starts or stops the background music to match.
 */
#include "game/ui/voice_ui_button.h"

#include "game/services/audio_manager.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/image.h"

namespace Rolvand::Scripts::UI {

using Managers::AudioManager;

void VoiceUIButton::OnStart()
{
    _buttonImage = GetComponent<platform::Image>();
    if (_buttonImage)
        _buttonImage->SetSprite(IsAnySoundOpen() ? openButton : closedButton);
}

bool VoiceUIButton::IsAnySoundOpen()
{
    const AudioManager& audio = AudioManager::Instance();
    return audio.IsSoundOpen() || audio.IsMusicOpen();
}

// With music on and effects off, a press silences both and the next turns both on: the earlier mix
// is not remembered.
void VoiceUIButton::DoAction()
{
    AudioManager& audio = AudioManager::Instance();
    // The quick switch of the menu: anything audible silences all, silence brings all back.
    const bool open = !IsAnySoundOpen();
    if (_buttonImage)
        _buttonImage->SetSprite(open ? openButton : closedButton);
    audio.SetSoundOpen(open);
    audio.SetMusicOpen(open);
    if (open)
        audio.StartBgMusic();
    else
        audio.StopBackgroundMusic();
}

void VoiceUIButton::Reflect(platform::TypeBuilder<VoiceUIButton>& t)
{
    t.Field("openButton", &VoiceUIButton::openButton).Field("closedButton", &VoiceUIButton::closedButton);
}

}  // namespace Rolvand::Scripts::UI
