/*
 * Runs StatsManager inside a loaded scene over an in-memory store, covering coins, purchases,
 * selection, the gift box and what returns after a relaunch. A Launch loads the catalogue and the
 * scene, and the tests then call the manager directly or raise level events that it answers. The
 * store lives outside the Launch, so ending one Launch and building another over the same store
 * plays a restart, with nothing else but the content files shared between them.
 */
#include <gtest/gtest.h>

#include <memory>

#include "game/economy/stats_manager.h"
#include "game/game_types.h"
#include "game/level/level_manager.h"
#include "game/level_objects/coin.h"
#include "platform/content/content_database.h"
#include "platform/store/store.h"
#include "tests/support/temp_content.h"
#include "tests/support/test_world.h"

using namespace Rolvand::Scripts;
using Managers::StatsManager;
using rolvand::testing::TempContent;
using rolvand::testing::TestWorld;

namespace {

// A small catalogue: two characters and three balls; "ice" is for sale, "fire" and "ninja" come from the gift box.
void WriteCatalogue(const TempContent& c)
{
    c.Write("records/categories/characters.json", R"({"type": "MarketCategory", "Name": "Karakterler"})");
    c.Write("records/categories/balls.json", R"({"type": "MarketCategory", "Name": "Toplar"})");
    c.Write("records/characters/hero.json",
        R"({"type": "CharacterData", "IsUnlocked": true, "MarketCategory": {"record": "categories/characters"}})");
    c.Write("records/characters/ninja.json", R"({"type": "CharacterData", "IsGiftBoxItem": true, "GiftBoxPoint": 2,
        "MarketCategory": {"record": "categories/characters"}})");
    c.Write("records/balls/snow.json",
        R"({"type": "BallData", "IsUnlocked": true, "MarketCategory": {"record": "categories/balls"}})");
    c.Write("records/balls/ice.json", R"({"type": "BallData", "IsPurchasable": true, "MarketPrice": 100,
        "MarketCategory": {"record": "categories/balls"}})");
    // Three points are the full price of this gift, which makes each completed level worth a third
    // in the percentage test.
    c.Write("records/balls/fire.json", R"({"type": "BallData", "IsGiftBoxItem": true, "GiftBoxPoint": 3,
        "MarketCategory": {"record": "categories/balls"}})");
    // The order of these lists matters: the stored ball selection is an index into ballDatas,
    // where ice is 1, the first entries are the fallback selection, and the first locked entry of
    // giftBoxItems is the target.
    c.Write("scenes/main.json", R"({"objects": [{"name": "StatsManager", "components": [{"type": "StatsManager",
        "characterDatas": [{"record": "characters/hero"}, {"record": "characters/ninja"}],
        "ballDatas": [{"record": "balls/snow"}, {"record": "balls/ice"}, {"record": "balls/fire"}],
        "giftBoxItems": [{"record": "balls/fire"}, {"record": "characters/ninja"}]}]}]})");
}

// One run of the game over a store that outlives it, as the file store outlives the process.
struct Launch {
    // The order counts: types are registered before the records that name them are loaded, and the
    // store and database are in place before the scene starts. The store is passed on by address,
    // so it must outlive the Launch.
    explicit Launch(const TempContent& content, platform::KeyValueStore& store) : database(content.Directory())
    {
        RegisterGameTypes();
        platform::Store::SetCurrent(&store);
        platform::ContentErrors errors;
        // A constructor cannot use the ASSERT macros, which return from the function, so a failed
        // load is reported and the set-up goes on.
        EXPECT_TRUE(database.Load(errors)) << (errors.empty() ? "" : errors.front().ToString());
        database.Install(world.World());
        platform::SceneManager::LoadScene(0);
        world.Step();
    }

    // Casts away const so that tests can buy an item or unlock it by hand. The id must exist with
    // type T, since the result is dereferenced unchecked. Changes touch this Launch's own
    // database, and the next Launch loads its records afresh.
    template <class T>
    T& Item(const char* id)
    {
        return const_cast<T&>(*database.Get<T>(id));
    }
    StatsManager& Stats() { return StatsManager::Instance(); }

    // Declared before the database, so it is built first and destroyed last.
    TestWorld world;
    platform::ContentDatabase database;
};

// GoogleTest builds a new fixture for each test, so every test begins with an empty store and a
// freshly written catalogue.
struct Economy : ::testing::Test {
    Economy() { WriteCatalogue(content); }
    TempContent content;
    platform::MemoryStore store;
};

}  // namespace

// Selections are compared by address, so the manager must hand out the database's own records and
// not copies.
TEST_F(Economy, AFreshInstallSelectsTheFirstItemsAndTargetsTheFirstLockedGift)
{
    Launch game(content, store);
    StatsManager& s = game.Stats();
    EXPECT_EQ(s.CoinAmount(), 0);
    EXPECT_EQ(s.GiftBoxPoint(), 0);
    EXPECT_EQ(s.CurrentCharacter(), &game.Item<Character::CharacterData>("characters/hero"));
    EXPECT_EQ(s.CurrentBall(), &game.Item<Market::BallData>("balls/snow"));
    EXPECT_EQ(s.TargetGiftBoxItem(), &game.Item<Market::BallData>("balls/fire"));
}

// Against fire's price of 3, points 1 to 4 give 33.3, 66.7, 100 and 133.3 percent, cut to whole
// numbers. Reaching the price neither caps the count nor resets it: the fourth point is stored as
// well.
TEST_F(Economy, GiftBoxPercentagesTruncateAndGrowPastAHundred)
{
    Launch game(content, store);
    std::vector<int> percents;
    platform::Subscription s = StatsManager::OnGiftBoxChanged.Add([&](auto*, int p, bool isNull) {
        EXPECT_FALSE(isNull);
        percents.push_back(p);
    });
    for (int level = 0; level < 4; ++level)
        Managers::LevelManager::OnLevelCompleted.Raise(level);
    EXPECT_EQ(percents, (std::vector<int>{33, 66, 100, 133}));
    EXPECT_EQ(store.GetInt(StatsManager::GIFT_BOX_POINT), 4);
}

TEST_F(Economy, BuyingWithExactlyThePriceLeavesNothingAndEquipsTheBall)
{
    Launch game(content, store);
    StatsManager& s = game.Stats();
    auto& ice = game.Item<Market::BallData>("balls/ice");
    EXPECT_FALSE(s.BuyItem(ice));
    s.AddCoins(100);
    EXPECT_TRUE(s.BuyItem(ice));
    EXPECT_EQ(s.CoinAmount(), 0);
    // The default of -1 tells a stored zero from a key that was never written.
    EXPECT_EQ(store.GetInt(StatsManager::COIN, -1), 0);
    EXPECT_EQ(store.GetInt(StatsManager::CURRENT_BALL), 1);
    EXPECT_TRUE(s.IsSelectedItem(ice));
    EXPECT_TRUE(s.BuyItem(ice));  // owned: true again, nothing taken
    EXPECT_EQ(s.CoinAmount(), 0);
}

// Of 150 coins the ice ball takes 100, and three completed levels earn the 3 points that fire
// costs. After the relaunch the spent points are back at 0 and the target has moved on to ninja,
// because fire is now unlocked.
TEST_F(Economy, WhatThePlayerBoughtOrWonSurvivesARelaunch)
{
    {
        Launch game(content, store);
        StatsManager& s = game.Stats();
        s.AddCoins(150);
        s.BuyItem(game.Item<Market::BallData>("balls/ice"));
        for (int level = 0; level < 3; ++level)
            Managers::LevelManager::OnLevelCompleted.Raise(level);
        s.UpdateTargetGiftBoxItemFromUI();  // wins and equips "fire"
    }
    // The first Launch ended with its block, so everything checked from here on came back through
    // the store.
    Launch game(content, store);
    StatsManager& s = game.Stats();
    EXPECT_EQ(s.CoinAmount(), 50);
    EXPECT_TRUE(game.Item<Market::BallData>("balls/ice").IsUnlocked);
    EXPECT_TRUE(game.Item<Market::BallData>("balls/fire").IsUnlocked);
    EXPECT_EQ(s.CurrentBall(), &game.Item<Market::BallData>("balls/fire"));
    EXPECT_EQ(s.TargetGiftBoxItem(), &game.Item<Character::CharacterData>("characters/ninja"));
    EXPECT_EQ(s.GiftBoxPoint(), 0);
}

TEST_F(Economy, CoinsEarnedInALevelAreStoredWhenItEndsAndWhenTheAppPausesOrQuits)
{
    using Managers::LevelManager;
    struct Case {
        const char* name;
        void (*savePoint)(Launch&);
    } cases[] = {
        {"level complete", [](Launch&) { LevelManager::Instance().CompleteLevel(); }},
        {"level failed", [](Launch&) { LevelManager::Instance().LevelFailed(); }},
        {"app paused", [](Launch& g) { g.world.Runtime().AppPause(true); }},
        {"app quit", [](Launch& g) { g.world.Runtime().AppQuit(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own store, so coins saved by one save point cannot hide the failure
        // of the next.
        platform::MemoryStore kept;
        {
            Launch game(content, kept);
            game.Stats().AddCoins(7);
            c.savePoint(game);
        }
        Launch relaunched(content, kept);
        EXPECT_EQ(relaunched.Stats().CoinAmount(), 7);
    }
}

TEST_F(Economy, CoinsPaidAfterTheLevelEndedAreStoredAtOnce)
{
    platform::MemoryStore kept;
    {
        Launch game(content, kept);
        Managers::LevelManager::Instance().CompleteLevel();
        auto& coin = platform::SceneObject::Create("Coin").AddComponent<Market::Coin>();
        coin.value = 5;
        coin.Collect();
        // Read before the Launch ends, so no later save can account for the five coins: collecting
        // the coin must have stored them itself.
        EXPECT_EQ(kept.GetInt(StatsManager::COIN, 0), 5);
    }
    Launch relaunched(content, kept);
    EXPECT_EQ(relaunched.Stats().CoinAmount(), 5);
}

TEST_F(Economy, AStoredSelectionOutsideTheCatalogueFallsBackToTheFirstItem)
{
    // Written before the Launch because the selection is read during start-up. Valid ball indexes
    // are 0 to 2, so 7 lies past the end, and -2 tests the lower bound.
    store.SetInt(StatsManager::CURRENT_BALL, 7);
    store.SetInt(StatsManager::CURRENT_CHARACTER, -2);
    Launch game(content, store);
    EXPECT_EQ(game.Stats().CurrentBall(), &game.Item<Market::BallData>("balls/snow"));
    EXPECT_EQ(game.Stats().CurrentCharacter(), &game.Item<Character::CharacterData>("characters/hero"));
    EXPECT_TRUE(game.world.Log().Contains("Stored CurrentBall 7 is not in the catalogue"));
}

// A null category gives an empty list, and trying to select the locked fire ball leaves snow
// equipped.
TEST_F(Economy, CategoriesAndSelection)
{
    Launch game(content, store);
    StatsManager& s = game.Stats();
    const auto* balls = game.database.Get<Market::MarketCategory>("categories/balls");
    const auto* characters = game.database.Get<Market::MarketCategory>("categories/characters");
    EXPECT_EQ(s.GetItemsByCategory(characters).size(), 2u);
    EXPECT_EQ(s.GetItemsByCategory(balls).size(), 3u);
    EXPECT_TRUE(s.GetItemsByCategory(nullptr).empty());
    s.SelectUnlockableItem(game.Item<Market::BallData>("balls/fire"));  // locked: ignored
    EXPECT_EQ(s.GetCurrentItemByCategory(balls), &game.Item<Market::BallData>("balls/snow"));
}

TEST_F(Economy, WhenTheGiftsRunOutTheDisplayIsCleared)
{
    Launch game(content, store);
    StatsManager& s = game.Stats();
    // Unlocks both gifts on the records themselves, without earning points or going through the
    // manager.
    game.Item<Market::BallData>("balls/fire").IsUnlocked = true;
    game.Item<Character::CharacterData>("characters/ninja").IsUnlocked = true;
    s.UpdateTargetGiftBoxItemFromUI();  // "fire" again, then nothing is left
    EXPECT_EQ(s.TargetGiftBoxItem(), nullptr);
    EXPECT_TRUE(game.world.Log().Contains("Gift Box Items are finished"));
    // Starts false, so the test also fails if the event is never raised. With no target left,
    // completing a level must still notify listeners, with isNull set so that they can clear the
    // display.
    bool cleared = false;
    platform::Subscription sub = StatsManager::OnGiftBoxChanged.Add([&](auto*, int, bool isNull) { cleared = isNull; });
    Managers::LevelManager::OnLevelCompleted.Raise(0);
    EXPECT_TRUE(cleared);
}
