#pragma once

#include <string>
#include <vector>

#include "platform/content/content_error.h"

namespace platform {
class Runtime;
}

namespace Rolvand::Scripts::LevelDatas {

// What one level can give, as the content check works it out from its objects.
struct LevelFigures {
    std::string scene;
    int enemies = 0;  // enemies its spawners can put out of play (a wave level: the waves its selector picks)
    int coins = 0;    // coins it can pay on the way: pickups, bridges, the chest, enemies' drops, the coin group
    int reward = 0;   // the finish line's completion reward
    bool gated = false;

    int Pays() const { return coins + reward; }
    // What a typical player takes home: the reward and TYPICAL_SHARE of the coins.
    int TypicalPays() const;
};

// The market's purchasable items in the order of their prices.
struct ItemPrice {
    std::string name;
    int price = 0;
};

// The figures of the whole catalogue, in play order, for the content check's table.
struct CatalogueFigures {
    static constexpr float TYPICAL_SHARE = 0.75f;

    std::vector<LevelFigures> levels;
    std::vector<ItemPrice> items;
    int feverTarget = 0;

    // "level 4 (enemy_zones): enemies 17, coins 17 + reward 20 = 37, typical 32" lines, then fever and items.
    std::string Table() const;
};

// For each item (in the order given), the 1-based level after which a player who takes `pays[i]` coins from
// level i and buys the items in turn as soon as the balance allows can afford it; 0 when the catalogue never
// pays enough.
std::vector<int> AffordableAt(const std::vector<int>& pays, const std::vector<ItemPrice>& items);

// What a level designer can get wrong that reading the files cannot show. In the start scene: a level catalogue
// with an empty entry. Found by opening every level of the build with its navigation mesh: one player spawner,
// standing on the mesh; a finish line reachable from it; enemy spawn areas on the mesh; a wave level with four
// spawners and a selector, whose finish line is gated and opens when its waves are cleared; a coin chest whose
// pool holds its payout; a progression map with one theme label per theme of the catalogue (said once, for the
// first level whose map differs); at least one level whose enemies reach the characters' fever target. Needs a
// running runtime in which the content is installed; loads each level in turn (its hooks run, its errors go to
// `errors` named by file and object). With `figures`, it also gives what each level can pay and the market's
// prices.
void CheckLevels(platform::Runtime& runtime, platform::ContentErrors& errors, CatalogueFigures* figures = nullptr);

}  // namespace Rolvand::Scripts::LevelDatas
