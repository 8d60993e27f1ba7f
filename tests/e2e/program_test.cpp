/*
 * Judges the program from outside, by its exit code, its output and the files it leaves; one test
 * runs the content checks in process instead. Exit code 0 stands for success and 2 for arguments
 * or content that the program refuses. Tests of broken content work on a temporary folder, so the
 * shipped files stay as they are. Tests that need a data folder use the Program fixture, the
 * others the plain ContentCheck suite; gtest does not allow TEST and TEST_F under one suite name.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/build_features.h"
#include "game/game_types.h"
#include "game/level/level_checker.h"
#include "platform/content/content_database.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_content.h"
#include "tests/support/test_world.h"

namespace {

using Result = rolvand::testing::ProgramRun;
using rolvand::testing::RunProgram;

struct Program : ::testing::Test {
    rolvand::testing::TempContent data;  // only its directory is used, as the data folder
    // A subfolder keeps the stored data apart from other files a test puts in the same directory,
    // such as demo.png.
    std::string DataDir() const { return "--data-dir " + data.Directory() + "/data"; }
};

}  // namespace

TEST_F(Program, RunsHeadlessForAGivenNumberOfFrames)
{
    ROLVAND_SKIP_WITHOUT_PROCESSES();
    const Result r = RunProgram("--headless --frames 120 " + DataDir());
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // Shows that a headless run still opens its store, and does so in the folder given on the
    // command line.
    EXPECT_TRUE(std::filesystem::exists(data.Directory() + "/data/store.db"));
}

TEST_F(Program, BadArgumentsExitWithTwo)
{
    ROLVAND_SKIP_WITHOUT_PROCESSES();
    for (const char* args : {"--frames", "--frames -3", "--frames ten", "--bogus", "--scene ../secrets",
             "--headless --scene no_such_scene", "--headless --level 99", "--steps 5", "--explore --autoplay",
             "--explore --level 2"}) {
        SCOPED_TRACE(args);
        // The data folder comes after the arguments under test, so for the bare "--frames" the
        // word that follows is "--data-dir", which is no number either.
        const Result r = RunProgram(std::string(args) + " " + DataDir());
        EXPECT_EQ(r.exitCode, 2) << r.output;
    }
}

TEST(ContentCheck, PassesOnTheShippedContent)
{
    ROLVAND_SKIP_WITHOUT_PROCESSES();
    const Result r = RunProgram("--check-content");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // The message is looked for as well, since exit code 0 alone would not show that the content
    // was checked.
    EXPECT_NE(r.output.find("content: no errors"), std::string::npos);
}

TEST(ContentCheck, NamesTheFileAndPathOfABrokenReferenceAndExitsWithTwo)
{
    ROLVAND_SKIP_WITHOUT_PROCESSES();
    rolvand::testing::TempContent copy;
    std::filesystem::copy(ROLVAND_CONTENT_DIR, copy.Directory(),
        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    // No other file refers to this scene, so the check has to find it by itself. Indexes in the
    // reported path count from 0: children[1] is the second child, the one with the unknown
    // template, while B before it is fine.
    copy.Write("scenes/broken.json",
        R"({"objects": [{"name": "A", "children": [{"name": "B"}, {"prefab": "no_such_template"}]}]})");
    const Result r = RunProgram("--check-content --content-dir " + copy.Directory());
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_NE(r.output.find("scenes/broken.json: objects[0].children[1].prefab: no template 'no_such_template'"),
        std::string::npos)
        << r.output;
}

TEST(ContentCheck, ListsABrokenAnimatorFile)
{
    ROLVAND_SKIP_WITHOUT_PROCESSES();
    rolvand::testing::TempContent copy;
    std::filesystem::copy(ROLVAND_CONTENT_DIR, copy.Directory(),
        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    // The array is never closed, so this is not valid JSON. Only the file name is expected in the
    // output, which leaves the wording of the parse error free.
    copy.Write("animators/broken.json", R"({"states": [}")");
    const Result r = RunProgram("--check-content --content-dir " + copy.Directory());
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_NE(r.output.find("animators/broken.json"), std::string::npos) << r.output;
}

TEST_F(Program, RendersAScreenshotOfASceneWithoutADisplay)
{
    ROLVAND_SKIP_WITHOUT_PROCESSES();
    const std::string png = data.Directory() + "/demo.png";
    const Result r = RunProgram("--scene demo --frames 5 --screenshot " + png + " " + DataDir());
    EXPECT_EQ(r.exitCode, 0) << r.output;
    std::ifstream file(png, std::ios::binary);
    char signature[8] = {};
    file.read(signature, sizeof signature);
    // A PNG file begins with a byte that is not text, followed by the letters PNG, hence the
    // offset of 1. If the file is missing, the buffer keeps its zeros and the comparison fails.
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");
}

TEST(ContentCheck, EveryShippedFileLoadsInProcessToo)
{
    rolvand::testing::TestWorld world;
    Rolvand::Scripts::RegisterGameTypes();
    platform::ContentDatabase database(ROLVAND_CONTENT_DIR);
    platform::ContentErrors errors = database.CheckAll();
    ASSERT_TRUE(errors.empty()) << errors.front().ToString();
    // The level check works on the world's runtime, so the content is installed in between. It
    // adds to the same error list, which is known to be empty at this point.
    database.Install(world.World());
    Rolvand::Scripts::LevelDatas::CheckLevels(world.Runtime(), errors);
    std::string all;
    // Joined into one text so that a failure shows all the errors at once.
    for (const auto& e : errors)
        all += e.ToString() + "\n";
    EXPECT_EQ(all, "");
}

TEST(ContentCheck, FindsWhatALevelDesignerCanGetWrong)
{
    ROLVAND_SKIP_WITHOUT_PROCESSES();
    rolvand::testing::TempContent copy;
    std::filesystem::copy(ROLVAND_CONTENT_DIR, copy.Directory(),
        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    // Level 1: the finish moved onto the island across the gap, the spawner off the ground.
    auto edit = [&](const std::string& file, const std::string& from, const std::string& to) {
        const std::string path = copy.Directory() + "/" + file;
        std::ifstream in(path);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::size_t at = text.find(from);
        // `from` has to match the file character by character, line breaks and indents included,
        // and only its first occurrence is replaced. A failed ASSERT leaves just this lambda, so
        // the edits after it and the run still take place.
        ASSERT_NE(at, std::string::npos) << file << " has no " << from;
        text.replace(at, from.size(), to);
        copy.Write(file, text);
    };
    // The replacement repeats the key it searched for, so the reward stays and a position is added
    // in front of it.
    edit("scenes/level_01.json", R"(":FinishLine.CompletionReward")", R"(":position": [0, 0, 52], ":FinishLine.CompletionReward")");
    edit("scenes/level_02.json", "\"name\": \"PlayerSpawner\",\n   \"position\": [\n    0,", "\"name\": \"PlayerSpawner\",\n   \"position\": [\n    40,");
    // The first wave arena with a plain finish line, the second with a gate that waits for a zone it lacks.
    edit("scenes/wave_01.json", R"("prefab": "finish_line_gated")", R"("prefab": "finish_line")");
    edit("scenes/night_wave_01.json", R"(":FinishLine.CompletionReward")", R"(":FinishLine.gateZone": 3, ":FinishLine.CompletionReward")");
    // A character whose fever needs more enemies than any level has.
    edit("prefabs/character.json", R"("feverTargetCount": 20)", R"("feverTargetCount": 500)");
    // The catalogue: an entry left empty.
    edit("scenes/start.json", R"("LevelDatas": [)", R"("LevelDatas": [null, )");
    edit("records/levels/level_03.json", R"("SceneIndex": 3)", R"("SceneIndex": 0)");  // the start scene
    // A ball record whose smallest size is above its template's.
    edit("records/balls/ice.json", "\"ScaleRange\": [\n  0.6,", "\"ScaleRange\": [\n  0.9,");
    // The map: one theme label short.
    edit("prefabs/ui.json", R"(,
    {
     "object": "theme3",
     "component": "Text"
    })", "");
    // One run has to report all the faults made above, so the check must not stop at the first.
    const Result r = RunProgram("--check-content --content-dir " + copy.Directory());
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_NE(r.output.find("scenes/level_01.json: FinishLine: the finish line cannot be reached"), std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("scenes/wave_01.json: FinishLine: the finish line of a wave level can be crossed while waves "
                            "are still to come"),
        std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("scenes/night_wave_01.json: FinishLine: the finish line of a wave level can be crossed"),
        std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("no level puts the fever target of 500 enemies out of play"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("scenes/level_02.json: PlayerSpawner: the player spawner does not stand on the navigation mesh"),
        std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("scenes/start.json: LevelManager: LevelDatas[0] is empty"), std::string::npos) << r.output;
    // Index 3 although the entry was at 2: the null put at the front of the list moves each entry
    // up by one.
    EXPECT_NE(r.output.find("LevelDatas[3] (levels/level_03) plays scene 0, which is no level of the build"),
        std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("the progression map has 4 theme labels for 5 themes"), std::string::npos) << r.output;
    // The edit raises the lower bound from 0.6 to 0.9, which leaves the template's own scale of
    // 0.6 below the range.
    EXPECT_NE(r.output.find("records/balls/ice.json: BallPrefab: the template's scale 0.6 is outside the ScaleRange 0.9 .. 1.8"),
        std::string::npos)
        << r.output;
}

// Content that cannot give the game its start stops the program with exit 2 and says why, instead of running an
// empty scene or ending on a bare filesystem exception.
TEST_F(Program, ContentThatCannotStartTheGameExitsWithTwoAndSaysWhy)
{
    ROLVAND_SKIP_WITHOUT_PROCESSES();
    struct Case {
        const char* name;
        const char* file;
        const char* text;  // nullptr: a symbolic link to itself
        const char* expected;
    } cases[] = {
        {"start scene that cannot be built", "scenes/main.json", R"({"objects": [{"prefab": "no_such_template"}]})",
            "no template 'no_such_template'"},
        {"start scene nested too deep", "scenes/main.json", nullptr, "nests deeper than the limit"},
        {"record that is a symbolic link loop", "records/loop.json", nullptr, "records/loop.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rolvand::testing::TempContent content;
        // This case has no text in the table either, so it is picked out by name before c.text is
        // tested; otherwise it would get a link. The name here and in the table must stay the
        // same.
        if (std::string(c.name) == "start scene nested too deep") {
            // Brackets nested 20000 deep, built here because they would swamp the table.
            content.Write(c.file, "{\"objects\": [{\"components\": [{\"type\": \"Transform\", \"x\": " +
                                      std::string(20000, '[') + std::string(20000, ']') + "}]}]}");
        } else if (c.text) {
            content.Write(c.file, c.text);
        } else {
            // create_symlink makes no parent folders, so records has to exist first. The link's
            // target is its own path, so following it never arrives at a file.
            std::filesystem::create_directories(content.Directory() + "/records");
            std::filesystem::create_symlink(content.Directory() + "/" + c.file, content.Directory() + "/" + c.file);
        }
        const Result r = RunProgram("--headless --frames 3 --content-dir " + content.Directory() + " " + DataDir());
        EXPECT_EQ(r.exitCode, 2) << r.output;
        // Exit code 2 also stands for bad arguments, so the message is what shows that the content
        // was the reason.
        EXPECT_NE(r.output.find(c.expected), std::string::npos) << r.output;
    }
}

TEST(ContentCheck, PrintsWhatEachLevelPaysAndWhenTheFirstItemIsAffordable)
{
    ROLVAND_SKIP_WITHOUT_PROCESSES();
    const Result r = RunProgram("--check-content");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // The text stops before the number of coins, so the level's pay can be tuned without touching
    // this test.
    EXPECT_NE(r.output.find("level 1 (level_01): enemies 0, coins "), std::string::npos) << r.output;
    // The cheapest item comes within the first six levels of a typical player's pay.
    const std::size_t at = r.output.find("affordable after level ");
    ASSERT_NE(at, std::string::npos) << r.output;
    // stoi reads the digits right after the phrase and stops at the first other character:
    // "affordable after level 4" gives 4, which is within the limit of 6.
    EXPECT_LE(std::stoi(r.output.substr(at + std::string("affordable after level ").size())), 6) << r.output;
}
