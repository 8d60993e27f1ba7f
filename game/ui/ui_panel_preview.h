#pragma once

#include <string>

#include "platform/scene/type_registry.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace Rolvand::Scripts::Market {
struct MarketCategory;
}

namespace Rolvand::Scripts::UI {

class UIManagerLumo;

// Opens one panel of the scene's UI manager on its first frame, with sample HUD values, so that a panel can be
// looked at from the command line (rolvand --scene ui_market --screenshot market.png). Try scenes only.
//
// Panel: "MainMenu", "ProgressionMap", "Gameplay", "LevelComplete", "LevelFailed", "Market", "GiftBox" (the
// level-complete panel with the gift box at GiftBoxPercent; at 100 or more the open button shows, and with
// OpenGiftBox the box is opened as by a press).
class UIPanelPreview final : public platform::Behaviour {
public:
    // Authored.
    platform::Ref<UIManagerLumo> uiManagerLumo;
    std::string Panel = "MainMenu";
    const Market::MarketCategory* Category = nullptr;
    int GiftBoxPercent = 60;
    bool OpenGiftBox = false;
    int Combo = 3;
    int Fever = 30;
    int FeverTarget = 50;
    int Wave = 2;
    int WaveCount = 3;

    static void Reflect(platform::TypeBuilder<UIPanelPreview>& t);

private:
    void OnStart() override;
};

}  // namespace Rolvand::Scripts::UI
