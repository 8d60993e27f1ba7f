/*
 * Checks who may collect a coin, what it pays, when it pulses and how it bobs. CoinWorld supplies
 * a stepped world and the StatsManager whose balance the tests read; coins are taken either by
 * touch, through tagged objects placed on them, or by calling Collect directly.
 */
#include <gtest/gtest.h>

#include "game/economy/stats_manager.h"
#include "game/game_types.h"
#include "game/level_objects/coin.h"
#include "platform/services/haptics.h"
#include "tests/game/level_objects/level_objects_fixture.h"
#include "tests/support/test_world.h"

using namespace Rolvand::Scripts;
using rolvand::testing::MakeCoin;
using rolvand::testing::MakeToucher;
using rolvand::testing::TestWorld;

namespace {

struct CoinWorld {
    CoinWorld()
    {
        RegisterGameTypes();
        stats = &Managers::StatsManager::Instance();
        world.Step();
    }
    // At 0.02 s a frame, the half seconds of the bobbing test are 25 frames each.
    TestWorld world{0.02f};
    Managers::StatsManager* stats = nullptr;
};

}  // namespace

TEST(Coin, TheCharacterOrABallCollectsItOnceAndNothingElseDoes)
{
    struct Case {
        const char* tag;
        bool collected;
    };
    for (const Case& c : {Case{"Player", true}, Case{"Ball", true}, Case{"Enemy", false}, Case{"Untagged", false}}) {
        SCOPED_TRACE(c.tag);
        // A new world for each case starts the balance at zero again.
        CoinWorld w;
        Market::Coin& coin = MakeCoin({0.0f, 0.0f, 0.0f}, 3);
        int raised = 0;
        platform::Subscription s = Market::Coin::OnCoinCollected.Add([&](Market::Coin& got) {
            ++raised;
            EXPECT_EQ(&got, &coin);
            EXPECT_TRUE(got.Owner().ActiveSelf()) << "listeners see the coin before it goes";
        });
        // Two of them at once: the second touch in the same step must find the coin taken.
        MakeToucher(c.tag, {0.0f, 0.0f, 0.0f});
        MakeToucher(c.tag, {0.2f, 0.0f, 0.0f});
        w.world.Step(3);
        EXPECT_EQ(raised, c.collected ? 1 : 0);
        EXPECT_EQ(w.stats->CoinAmount(), c.collected ? 3 : 0);
        EXPECT_EQ(coin.Owner().ActiveSelf(), !c.collected);
    }
}

TEST(Coin, ADroppedEnemyCoinIsWorthOneWithoutAPulseAndAnAuthoredOnePulses)
{
    CoinWorld w;
    platform::Haptics::ClearRecord();
    Market::Coin& dropped = MakeCoin({0.0f, 0.0f, 0.0f}, 7);
    dropped.makeImpact = true;
    // Init replaces both the worth of 7 and the impact flag set just above, so the coin pays 1 and
    // stays silent.
    dropped.Init(1, false, false);
    dropped.Collect();
    EXPECT_EQ(w.stats->CoinAmount(), 1);
    EXPECT_TRUE(platform::Haptics::Record().empty());
    dropped.Collect();
    EXPECT_EQ(w.stats->CoinAmount(), 1) << "a coin is credited once";

    Market::Coin& authored = MakeCoin({5.0f, 0.0f, 0.0f}, 2);
    authored.makeImpact = true;
    authored.Collect();
    // 1 from the dropped coin plus 2 from this one.
    EXPECT_EQ(w.stats->CoinAmount(), 3);
    ASSERT_EQ(platform::Haptics::Record().size(), 1u);
    EXPECT_EQ(platform::Haptics::Record()[0].impact, platform::Haptics::Impact::Light);
}

TEST(Coin, ABobbingCoinMovesToHeightThreeAndBackForEver)
{
    CoinWorld w;
    platform::SceneObject& o = MakeCoin({0.0f, 0.0f, 0.0f}).Owner();
    // The flag has to be set before the coin's first frame, when the tween is made, and is set
    // here while the coin is inactive.
    o.SetActive(false);
    o.GetComponent<Market::Coin>()->moveUpDown = true;
    o.SetActive(true);
    w.world.Step();  // the tween is made at the first frame and moves from the next
    w.world.StepSeconds(0.5f);
    EXPECT_NEAR(o.GetTransform().LocalPosition().y, 3.0f, 1e-3f);
    w.world.StepSeconds(0.5f);
    EXPECT_NEAR(o.GetTransform().LocalPosition().y, 0.0f, 1e-3f);
    // A third half second tells an endless bob from one that stops after a single round trip: 0 to
    // 3, back to 0, then 3 again.
    w.world.StepSeconds(0.5f);
    EXPECT_NEAR(o.GetTransform().LocalPosition().y, 3.0f, 1e-3f);
}
