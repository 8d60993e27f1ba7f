#pragma once

#include "platform/scene/type_registry.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace Rolvand::Scripts::UI {

class UIManagerLumo;

// Waits on a level's opening screen for the player's first touch and then starts the level: the gameplay
// panel opens and the character is told that the level has begun. A touch on a button (the sound toggle, a
// market button) does not start it, unless the button is tagged "PlayButtons".
class UIMainMenu final : public platform::Behaviour {
public:
    static constexpr const char* PLAY_BUTTONS_TAG = "PlayButtons";
    static constexpr const char* MARKET_BUTTON_TAG = "MarketButton";

    // Authored.
    platform::Ref<UIManagerLumo> uiManagerLumo;

    UIMainMenu() = default;
    // A copy starts waiting afresh.
    UIMainMenu(const UIMainMenu& other) : Behaviour(other), uiManagerLumo(other.uiManagerLumo) {}

    static void Reflect(platform::TypeBuilder<UIMainMenu>& t);

    bool IsLevelStarted() const { return _isLevelStarted; }

private:
    void OnFrame() override;
    bool IsOpeningScreenShown() const;

    bool _isLevelStarted = false;
};

}  // namespace Rolvand::Scripts::UI
