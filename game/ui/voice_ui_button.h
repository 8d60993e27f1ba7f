#pragma once

#include "core/ui/ui_button.h"
#include "platform/scene/type_registry.h"
#include "platform/scene/value_types.h"
#include "platform/scene/ref.h"

namespace platform {
class Image;
}

namespace Rolvand::Scripts::UI {

// The menu's sound on/off button: each click switches effects and music together (off while either is heard,
// on otherwise) and shows the sprite of the new state. The settings panel switches them one by one.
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
    static bool IsAnySoundOpen();

    platform::Ref<platform::Image> _buttonImage;
};

}  // namespace Rolvand::Scripts::UI
