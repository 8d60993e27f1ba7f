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
        _buttonImage->SetSprite(AudioManager::Instance().IsSoundOpen() ? openButton : closedButton);
}

void VoiceUIButton::DoAction()
{
    AudioManager& audio = AudioManager::Instance();
    const bool open = !audio.IsSoundOpen();
    if (_buttonImage)
        _buttonImage->SetSprite(open ? openButton : closedButton);
    audio.SetSoundOpen(open);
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
