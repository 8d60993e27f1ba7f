#pragma once

#include "core/ui/ui_button.h"
#include "platform/scene/type_registry.h"
#include "platform/scene/value_types.h"
#include "platform/scene/ref.h"

namespace platform {
class Image;
}

namespace Rolvand::Scripts::UI {

// The sound on/off button: each click flips the one sound setting (effects and music together) and shows the
// sprite of the new state.
class VoiceUIButton final : public Pelmora::Core::UI::UIButton {
public:
    // Authored.
    platform::Sprite openButton;    // shown while sound is on
    platform::Sprite closedButton;  // shown while sound is off

    VoiceUIButton() = default;
    VoiceUIButton(const VoiceUIButton& other)
        : UIButton(other), openButton(other.openButton), closedButton(other.closedButton)
    {
    }

    static void Reflect(platform::TypeBuilder<VoiceUIButton>& t);

protected:
    void DoAction() override;

private:
    void OnStart() override;

    platform::Ref<platform::Image> _buttonImage;
};

}  // namespace Rolvand::Scripts::UI
