/*
 * Checks after which level each item becomes affordable when pay accumulates and earlier items are
 * bought first; levels count from 1 and 0 means never.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/level/level_checker.h"

using Rolvand::Scripts::LevelDatas::AffordableAt;
using Rolvand::Scripts::LevelDatas::ItemPrice;

TEST(LevelChecker, AnItemIsAffordableAfterTheLevelWhoseBalanceCoversItAndTheItemsBoughtBeforeIt)
{
    struct Case {
        const char* name;
        std::vector<int> pays;
        std::vector<int> prices;
        std::vector<int> at;
    };
    // For pays 50, 50, 50, 60 and two items at 100, level 2 reaches 100 and spends it, and level 4
    // reaches 50 + 60 = 110, hence {2, 4}.
    const Case cases[] = {
        {"one item, reached exactly", {40, 60}, {100}, {2}},
        {"the second waits for the balance the first left", {50, 50, 50, 60}, {100, 100}, {2, 4}},
        {"two bought after the same level", {300}, {100, 150, 200}, {1, 1, 0}},
        {"never paid enough", {10, 10}, {100}, {0}},
        {"no items", {10}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ItemPrice> items;
        for (int price : c.prices)
            items.push_back({"item", price});
        EXPECT_EQ(AffordableAt(c.pays, items), c.at);
    }
}
