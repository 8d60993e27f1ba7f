/*
 * Picks the UI manager's opening call by comparing Panel with fixed names, then feeds the sample
 * values to the panels that need them. It calls the manager's own public methods, so a preview
 * goes through the same steps as the game. An unknown name or a missing manager ends in a warning,
 * with no panel opened.
 */
#include "game/ui/ui_panel_preview.h"

#include "game/economy/stats_manager.h"
#include "game/ui/ui_manager_lumo.h"
#include "platform/base/log.h"

namespace Rolvand::Scripts::UI {

void UIPanelPreview::OnStart()
{
    // The authored reference wins; the shared instance is used only when none is set.
    UIManagerLumo* ui = uiManagerLumo ? uiManagerLumo.Get() : UIManagerLumo::Instance();
    if (!ui) {
        platform::Log::Warning("UIPanelPreview: no UI manager in the scene");
        return;
    }
    if (Panel == "MainMenu") {
        ui->OpenMainMenu();
    } else if (Panel == "ProgressionMap") {
        ui->OpenProgressionMapPanel();
    } else if (Panel == "Gameplay") {
        ui->OpenGameplayPanel();
        // Set after opening, so that nothing the opening does to the HUD can replace the sample
        // values.
        ui->SetComboText(Combo);
        ui->SetFeverSliderValues(Fever, FeverTarget);
        ui->SetWaveText(Wave, WaveCount);
    } else if (Panel == "LevelComplete" || Panel == "GiftBox") {
        ui->OpenLevelCompletePanel();
        if (Panel == "GiftBox") {
            Managers::StatsManager& stats = Managers::StatsManager::Instance();
            // Without a target item the last argument is true, which blanks the gift box display.
            ui->UpdateGiftBoxItemUI(stats.TargetGiftBoxItem(), GiftBoxPercent, stats.TargetGiftBoxItem() == nullptr);
            // Must follow the update above, which stores the item that the press handler opens.
            if (OpenGiftBox)
                ui->OnOpenGiftBoxButtonClicked();
        }
    } else if (Panel == "LevelFailed") {
        ui->OpenLevelFailedPanel();
    } else if (Panel == "Market") {
        ui->OpenMarketPanel(Category);
    } else {
        platform::Log::Warning("UIPanelPreview: no panel '" + Panel + "'");
    }
}

void UIPanelPreview::Reflect(platform::TypeBuilder<UIPanelPreview>& t)
{
    t.Field("uiManagerLumo", &UIPanelPreview::uiManagerLumo)
        .Field("Panel", &UIPanelPreview::Panel)
        .Field("Category", &UIPanelPreview::Category)
        .Field("GiftBoxPercent", &UIPanelPreview::GiftBoxPercent)
        .Field("OpenGiftBox", &UIPanelPreview::OpenGiftBox)
        .Field("Combo", &UIPanelPreview::Combo)
        .Field("Fever", &UIPanelPreview::Fever)
        .Field("FeverTarget", &UIPanelPreview::FeverTarget)
        .Field("Wave", &UIPanelPreview::Wave)
        .Field("WaveCount", &UIPanelPreview::WaveCount);
}

}  // namespace Rolvand::Scripts::UI
