/*
 * A click takes the authored UI manager, or the shared instance when none is set, and asks it to
 * open the market on Category; if either is missing it logs a warning and opens nothing.
 */
#include "game/ui/market_category_button.h"

#include "game/economy/market_category.h"
#include "game/ui/ui_manager_lumo.h"
#include "platform/base/log.h"

namespace Rolvand::Scripts::UI {

void MarketCategoryButton::DoAction()
{
    UIManagerLumo* ui = uiManagerLumo ? uiManagerLumo.Get() : UIManagerLumo::Instance();
    if (!ui || !Category) {
        platform::Log::Warning("MarketCategoryButton: needs a category and a UI manager");
        return;
    }
    ui->OpenMarketPanel(Category);
}

void MarketCategoryButton::Reflect(platform::TypeBuilder<MarketCategoryButton>& t)
{
    t.Field("Category", &MarketCategoryButton::Category).Field("uiManagerLumo", &MarketCategoryButton::uiManagerLumo);
}

}  // namespace Rolvand::Scripts::UI
