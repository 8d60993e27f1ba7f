/*
 * Each frame until the level starts, checks for a touch, drops touches on ordinary buttons or on
 * other panels, then opens the gameplay panel and starts the character once.
 */
#include "game/ui/ui_main_menu.h"

#include "game/player/character.h"
#include "game/ui/ui_manager_lumo.h"
#include "game/ui/voice_ui_button.h"
#include "platform/input/input.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/button.h"
#include "platform/ui/event_system.h"

namespace Rolvand::Scripts::UI {

bool UIMainMenu::IsOpeningScreenShown() const
{
    // A touch on the market's showroom or on a level-end panel is not the start of the level.
    const platform::SceneObject* shown = uiManagerLumo->CurrentPanel();
    // No panel at all also counts as an opening screen.
    return !shown || shown == uiManagerLumo->MainMenu.Get() || shown == uiManagerLumo->ProgressionMapPanel.Get();
}

void UIMainMenu::OnFrame()
{
    if (_isLevelStarted || !platform::Input::PointerDown())
        return;
    if (const platform::SceneObject* selected = platform::EventSystem::CurrentSelected()) {
        const bool isButton = selected->CompareTag(MARKET_BUTTON_TAG) || selected->GetComponent<platform::Button>() ||
            selected->GetComponent<VoiceUIButton>();
        // The play tag outranks the button test; a selected object that is no button lets the
        // touch through too.
        if (!selected->CompareTag(PLAY_BUTTONS_TAG) && isButton)
            return;
    }
    // The manager is tested first because IsOpeningScreenShown dereferences it.
    if (!uiManagerLumo || !IsOpeningScreenShown())
        return;
    uiManagerLumo->OpenGameplayPanel();
    if (Character::Character* character = Character::Character::Instance())
        character->LevelStart();
    _isLevelStarted = true;
}

void UIMainMenu::Reflect(platform::TypeBuilder<UIMainMenu>& t) { t.Field("uiManagerLumo", &UIMainMenu::uiManagerLumo); }

}  // namespace Rolvand::Scripts::UI
