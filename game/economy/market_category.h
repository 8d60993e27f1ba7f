#pragma once

#include <string>

#include "platform/scene/record.h"
#include "platform/scene/type_registry.h"

namespace Rolvand::Scripts::Market {

// One market tab: all characters share one, all balls another.
struct MarketCategory final : platform::Record {
    std::string Name;
    platform::Color Color;  // tint of the showroom platform
    platform::Sprite PanelSprite;
    platform::Sprite ButtonSprite;

    static void Reflect(platform::TypeBuilder<MarketCategory>& t);
};

}  // namespace Rolvand::Scripts::Market
