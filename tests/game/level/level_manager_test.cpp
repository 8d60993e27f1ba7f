/*
 * Runs the level manager against small games written to a temporary folder and checks which level
 * it loads, what it stores and which attribution events it sends. WriteGame writes the scenes,
 * themes and catalogue, and Game loads that content and steps the start scene until the manager
 * has chosen a level. The key-value store carries the level and theme index into the run, so a
 * test sets them before it builds Game. Events are read back through the same store.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <set>
#include <string>

#include "game/game_types.h"
#include "game/level/level_manager.h"
#include "platform/content/content_database.h"
#include "platform/services/attribution_service.h"
#include "platform/services/services_config.h"
#include "platform/store/store.h"
#include "tests/support/temp_content.h"
#include "tests/support/test_world.h"

using namespace Rolvand::Scripts;
using Managers::LevelManager;
using rolvand::testing::TempContent;
using rolvand::testing::TestWorld;

namespace {

// All eight values differ, so a token alone tells which event was sent and from which platform's
// set; the tests expect the Android ones.
platform::AttributionTokens Tokens()
{
    platform::AttributionTokens t;
    t.levelStartAndroid = "start1";
    t.levelFailAndroid = "fail01";
    t.levelSuccessAndroid = "succ01";
    t.rewardedAndroid = "rewa01";
    t.levelStartIos = "start2";
    t.levelFailIos = "fail02";
    t.levelSuccessIos = "succ02";
    t.rewardedIos = "rewa02";
    return t;
}

// A build of `scenes` scenes (the start scene and levels 1 ..), a catalogue of `levels` records (level k plays
// scene k + 1) in two themes, and the manager in the start scene.
void WriteGame(const TempContent& c, int scenes, int levels, const std::string& firstEntry = "")
{
    std::string list = "\"start\"";
    // Scene 0 is the start scene, so `scenes` = 4 writes level_1 to level_3 at build indexes 1 to
    // 3.
    for (int i = 1; i < scenes; ++i) {
        list += ", \"level_" + std::to_string(i) + "\"";
        c.Write("scenes/level_" + std::to_string(i) + ".json", R"({"objects": []})");
    }
    c.Write("project.json", "{\"scenes\": [" + list + "]}");
    c.Write("records/themes/snow.json", R"({"type": "LevelConcept", "Name": "Kar"})");
    c.Write("records/themes/ice.json", R"({"type": "LevelConcept", "Name": "Buz"})");
    std::string catalogue;
    for (int k = 0; k < levels; ++k) {
        const std::string theme = k < 3 ? "themes/snow" : "themes/ice";
        // SceneIndex cycles over the playable scenes and skips 0: with 4 scenes, k = 2 gives 2 % 3
        // + 1 = 3 and k = 3 would return to 1. At least 2 scenes are needed, or the modulus is
        // zero.
        c.Write("records/levels/l" + std::to_string(k) + ".json", "{\"type\": \"LevelData\", \"SceneIndex\": " +
            std::to_string(k % (scenes - 1) + 1) + ", \"Concept\": {\"record\": \"" + theme + "\"}}");
        catalogue += std::string(k ? ", " : "") + "{\"record\": \"levels/l" + std::to_string(k) + "\"}";
    }
    // firstEntry goes into the JSON array as raw text ahead of the first record, so it has to
    // bring its own comma, as in "null, ".
    c.Write("scenes/start.json", R"({"objects": [{"name": "LevelManager", "components": [{"type": "LevelManager",
        "LevelConcepts": [{"record": "themes/snow"}, {"record": "themes/ice"}], "LevelDatas": [)" + firstEntry + catalogue +
        "]}]}]}");
}

struct Game {
    // The order matters: types are registered before the database loads records of them, and the
    // services configuration and the store are current before scene 0 loads, because the manager
    // reads its stored index as it starts. The store is passed by pointer and has to outlive the
    // game.
    Game(const TempContent& content, platform::KeyValueStore& store) : database(content.Directory())
    {
        RegisterGameTypes();
        platform::ServicesConfig::SetCurrent(platform::ServicesConfig(std::nullopt, Tokens()));
        platform::Store::SetCurrent(&store);
        platform::ContentErrors errors;
        EXPECT_TRUE(database.Load(errors)) << (errors.empty() ? "" : errors.front().ToString());
        database.Install(world.World());
        platform::SceneManager::LoadScene(0);
        world.Step(2);  // the start scene, then the level its manager chose
    }
    ~Game() { platform::ServicesConfig::SetCurrent(std::nullopt); }

    std::vector<std::string> Events()
    {
        std::vector<std::string> tokens;
        for (const auto& e : platform::AttributionService::Current().TrackedEvents(platform::Store::Current()))
            tokens.push_back(e.token);
        return tokens;
    }
    const LevelDatas::LevelData* Level(int k) { return database.Get<LevelDatas::LevelData>("levels/l" + std::to_string(k)); }

    TestWorld world;
    platform::ContentDatabase database;
};

struct Levels : ::testing::Test {
    TempContent content;
    platform::MemoryStore store;
};

}  // namespace

TEST_F(Levels, AFirstRunPlaysTheFirstLevelAndSendsOneStartEvent)
{
    WriteGame(content, 4, 3);
    Game game(content, store);
    LevelManager& m = LevelManager::Instance();
    EXPECT_EQ(m.CurrentLevel(), 0);
    EXPECT_EQ(m.TotalLevelCount(), 3);
    EXPECT_EQ(m.CurrentLevelData(), game.Level(0));
    EXPECT_EQ(platform::SceneManager::ActiveScene().Name(), "level_1");
    // The default of -5 cannot be a theme index, so reading 0 proves the manager wrote the key.
    EXPECT_EQ(store.GetInt(LevelManager::LAST_CONCEPT, -5), 0);
    EXPECT_EQ(game.Events(), (std::vector<std::string>{"start1"}));
}

TEST_F(Levels, CompletingALevelStoresTheNextAndMovesTheThemeEveryFiveLevelsPastTheCatalogue)
{
    // With ten records, completing 14 gives 15, and 15 % 5 == 0 leaves the theme alone; completing
    // 15 gives 16, and 16 % 5 == 1 moves it.
    struct Case {
        int stored;
        int expectedStored;
        bool themeMoves;
    } cases[] = {
        {2, 3, false},    // inside the catalogue the theme follows the loaded level's record
        {10, 11, true},   // 11 > 10 and 11 % 5 == 1
        {14, 15, false},
        {15, 16, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        TempContent folder;
        WriteGame(folder, 11, 10);
        platform::MemoryStore s;
        s.SetInt(LevelManager::LEVEL, c.stored);
        Game game(folder, s);
        LevelManager& m = LevelManager::Instance();
        const auto* before = m.CurrentLevelConcept();
        int completed = -1;
        int storedWhenRaised = -1;
        platform::Subscription sub = LevelManager::OnLevelCompleted.Add([&](int level) {
            completed = level;
            storedWhenRaised = s.GetInt(LevelManager::LEVEL);
        });
        m.CompleteLevel();
        EXPECT_EQ(completed, c.stored);
        EXPECT_EQ(storedWhenRaised, c.stored) << "the event comes before the new index is stored";
        EXPECT_EQ(s.GetInt(LevelManager::LEVEL), c.expectedStored);
        EXPECT_EQ(m.CurrentLevelConcept() != before, c.themeMoves);
        EXPECT_EQ(game.Events().back(), "succ01");
    }
}

TEST_F(Levels, PastTheCatalogueTheDrawNeverRepeatsTheSameLevelTwiceInARow)
{
    WriteGame(content, 4, 3);
    // Valid indexes are 0 to 2, so 3 is the first one that needs a draw.
    store.SetInt(LevelManager::LEVEL, 3);
    Game game(content, store);
    LevelManager& m = LevelManager::Instance();
    const LevelDatas::LevelData* previous = m.CurrentLevelData();
    std::set<const LevelDatas::LevelData*> seen;
    // Each draw is compared with the one before it, starting from the level Game loaded. Forty
    // draws leave a fair draw practically no chance of skipping one of three records.
    for (int i = 0; i < 40; ++i) {
        m.LoadLevel();
        EXPECT_NE(m.CurrentLevelData(), previous);
        previous = m.CurrentLevelData();
        seen.insert(previous);
    }
    EXPECT_EQ(seen.size(), 3u) << "every entry may be drawn";
}

TEST_F(Levels, ARestartSendsNoStartEventAndAPassWithAVideoAdvancesWithoutCompleting)
{
    WriteGame(content, 4, 3);
    Game game(content, store);
    LevelManager& m = LevelManager::Instance();
    bool completed = false;
    platform::Subscription sub = LevelManager::OnLevelCompleted.Add([&](int) { completed = true; });
    m.LevelFailed();
    m.RestartCurrentLevel();
    // The step lets the reload run before the events are read, so a start event sent by the replay
    // would show up here.
    game.world.Step();
    EXPECT_EQ(game.Events(), (std::vector<std::string>{"start1", "fail01"}));
    m.PassLevelWithAd();
    game.world.Step();
    EXPECT_FALSE(completed);
    EXPECT_EQ(store.GetInt(LevelManager::LEVEL), 1);
    // Level index 1 plays scene 1 % 3 + 1 = 2. Unlike the restart above, moving on to a new level
    // does send a start event.
    EXPECT_EQ(platform::SceneManager::ActiveScene().Name(), "level_2");
    EXPECT_EQ(game.Events().back(), "start1");
}

TEST_F(Levels, ALevelEndsOnceSoTheDeclineReplaysItUnderTheSameIndex)
{
    WriteGame(content, 4, 3);
    Game game(content, store);
    LevelManager& m = LevelManager::Instance();
    int completed = 0;
    platform::Subscription sub = LevelManager::OnLevelCompleted.Add([&](int) { ++completed; });
    // The first outcome of an attempt wins: the later completion neither raises the event nor
    // stores an index, and the second failure sends no second event.
    m.LevelFailed();
    m.CompleteLevel();  // a ball that kills the last enemy after the character died
    m.LevelFailed();
    EXPECT_EQ(game.Events(), (std::vector<std::string>{"start1", "fail01"}));
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(m.CurrentLevel(), 0);
    EXPECT_EQ(store.GetInt(LevelManager::LEVEL, 0), 0);

    m.RestartCurrentLevel();  // the decline button
    game.world.Step();
    EXPECT_EQ(m.CurrentLevel(), 0);
    EXPECT_EQ(platform::SceneManager::ActiveScene().Name(), "level_1");
    m.CompleteLevel();  // the replay is a new attempt
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(store.GetInt(LevelManager::LEVEL, -1), 1);
}

TEST_F(Levels, AStoredLevelBelowZeroOrAnEmptyCatalogueEntryFallsBackWithOneLogLine)
{
    struct Case {
        const char* name;
        int stored;
        const char* firstEntry;
        const char* logged;
    } cases[] = {
        {"a hand-edited level", -5, "", "Stored level -5 is below 0"},
        {"the level a wrap left behind", std::numeric_limits<int>::min(), "", "is below 0"},
        {"a null catalogue entry", 0, "null, ", "empty catalogue entries are left out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempContent folder;
        // The null sits ahead of l0, so the manager has to drop it for index 0 to reach l0 instead
        // of an empty entry.
        WriteGame(folder, 4, 3, c.firstEntry);
        platform::MemoryStore s;
        s.SetInt(LevelManager::LEVEL, c.stored);
        Game game(folder, s);
        LevelManager& m = LevelManager::Instance();
        EXPECT_EQ(m.CurrentLevel(), 0);
        EXPECT_EQ(m.CurrentLevelData(), game.Level(0));
        EXPECT_EQ(platform::SceneManager::ActiveScene().Name(), "level_1");
        EXPECT_EQ(game.world.Log().Count(c.logged), 1);
        m.CompleteLevel();
        // Counting resumes from the fallback index: a stored -5 becomes 1, not -4.
        EXPECT_EQ(s.GetInt(LevelManager::LEVEL), 1);
    }
}

TEST_F(Levels, CompletingAtTheLargestIndexNeverWrapsBelowZero)
{
    WriteGame(content, 4, 3);
    // One more than this value overflows a signed int, which is undefined in C++, so both
    // completing and passing have to stay at it.
    store.SetInt(LevelManager::LEVEL, std::numeric_limits<int>::max());
    Game game(content, store);
    LevelManager& m = LevelManager::Instance();
    m.CompleteLevel();
    EXPECT_EQ(m.CurrentLevel(), std::numeric_limits<int>::max());
    EXPECT_EQ(store.GetInt(LevelManager::LEVEL), std::numeric_limits<int>::max());
    m.PassLevelWithAd();
    game.world.Step();
    EXPECT_EQ(m.CurrentLevel(), std::numeric_limits<int>::max());
    EXPECT_NE(m.CurrentLevelData(), nullptr) << "past the catalogue a level is still drawn";
}

TEST_F(Levels, AOneLevelCataloguePastItsEndLoadsThatLevel)
{
    // The single record is both the last level and the only candidate, so the rule against repeats
    // has to give way here.
    WriteGame(content, 2, 1);
    store.SetInt(LevelManager::LEVEL, 5);
    Game game(content, store);
    LevelManager& m = LevelManager::Instance();
    EXPECT_EQ(m.CurrentLevelData(), game.Level(0));
    m.LoadLevel();  // would draw for ever looking for another record
    EXPECT_EQ(m.CurrentLevelData(), game.Level(0));
}

TEST_F(Levels, AtTheCatalogueEndTheManagerStartsWithNoRecordAndAStoredThemeOutOfRangeFallsBack)
{
    WriteGame(content, 4, 3);  // three levels, total level count 3
    store.SetInt(LevelManager::LEVEL, 3);
    // Two themes make 0 and 1 the valid indexes, so 9 cannot be used to look one up.
    store.SetInt(LevelManager::LAST_CONCEPT, 9);  // a theme list that shrank
    Game game(content, store);
    LevelManager& m = LevelManager::Instance();
    EXPECT_NE(m.CurrentLevelData(), nullptr) << "LoadLevel drew one";
    EXPECT_NE(m.CurrentLevelConcept(), nullptr);
}
