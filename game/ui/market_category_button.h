#pragma once

#include "core/ui/ui_button.h"
#include "platform/scene/type_registry.h"
#include "platform/scene/ref.h"

namespace Rolvand::Scripts::Market {
struct MarketCategory;
}

namespace Rolvand::Scripts::UI {

class UIManagerLumo;

// A market button of the main menu: a click opens the market on its category. (Content binds callbacks with
// plain arguments only, so the category travels on this component.)
class MarketCategoryButton final : public Pelmora::Core::UI::UIButton {
public:
    // Authored.
    const Market::MarketCategory* Category = nullptr;
    platform::Ref<UIManagerLumo> uiManagerLumo;

    MarketCategoryButton() = default;
    MarketCategoryButton(const MarketCategoryButton& other)
        : UIButton(other), Category(other.Category), uiManagerLumo(other.uiManagerLumo)
    {
    }

    static void Reflect(platform::TypeBuilder<MarketCategoryButton>& t);

protected:
    void DoAction() override;
};

}  // namespace Rolvand::Scripts::UI
