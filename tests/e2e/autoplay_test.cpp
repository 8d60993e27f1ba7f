/*
 * Runs the program with its autoplay bot and checks the report it prints. Autoplay() starts the
 * program, keeps its whole output for failure messages and picks out the report lines, which the
 * tests match against LEVEL_LINE and a closing tally. Road supplies a content folder with a
 * generated first level, so a test decides what stands in the bot's way. The number of report
 * lines is itself a check, because each attempt at a level prints one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/build_features.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_content.h"

namespace {

struct BotRun {
    int exitCode = -1;
    std::string output;              // standard output and the log
    std::vector<std::string> lines;  // the bot's report: "level …" lines and the tally
};

BotRun Autoplay(const std::string& arguments)
{
    BotRun r;
    const rolvand::testing::ProgramRun run = rolvand::testing::RunProgram("--headless --autoplay " + arguments);
    r.exitCode = run.exitCode;
    r.output = run.output;
    std::istringstream in(r.output);
    // rfind with position 0 can match only at the start of the line, so a log line with "level "
    // further in is dropped. The order of printing is kept, which leaves the tally as the last
    // entry.
    for (std::string line; std::getline(in, line);)
        if (line.rfind("level ", 0) == 0 || line.rfind("completed: ", 0) == 0)
            r.lines.push_back(line);
    return r;
}

// The tests read the groups by number: 1 level, 2 outcome, 3 seconds, 4 coins, 5 kills, 6 attempt,
// so a new group in front of these shifts them. "level 2: completed in 14.5 s, coins 3, kills 0,
// attempt 1" gives m[1] "2", m[3] "14.5" and m[6] "1"; the two optional endings are then
// unmatched.
const std::regex LEVEL_LINE(R"(level (\d+): (completed|failed) in (\d+\.\d) s, coins (\d+), kills (\d+), attempt (\d)(, fever)?(, ended by itself)?)");

// A copy of the shipped content whose first level is a straight road from the spawner (z = 0) to a finish line
// (z = 30) between walls, with `extra` objects (JSON, each followed by a comma) on it.
// Being the catalogue's first level, it is also what a retry loads.
struct Road {
    explicit Road(const std::string& extra)
    {
        // The copy comes first, because with overwrite_existing it would put the shipped level
        // back over the generated one.
        std::filesystem::copy(ROLVAND_CONTENT_DIR, content.Directory(),
            std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        // `extra` lands in the middle of the objects array, hence its closing comma. An empty
        // `extra` also works, as the entry before it brings its own comma.
        content.Write("scenes/level_01.json", R"({"objects": [
            {"name": "Main Camera", "tag": "MainCamera", "position": [0, 9, -12], "rotation": [38, 0, 0],
             "components": [{"type": "Camera"}, {"type": "Cameraman", "FollowMode": "StandartFollow"}]},
            {"name": "Ground", "layer": "Ground", "position": [0, -0.5, 10], "scale": [16, 1, 60],
             "components": [{"type": "BoxCollider"}]},
            {"name": "Wall Left", "position": [-8.25, 0.75, 10], "scale": [0.5, 1.5, 60], "components": [{"type": "BoxCollider"}]},
            {"name": "Wall Right", "position": [8.25, 0.75, 10], "scale": [0.5, 1.5, 60], "components": [{"type": "BoxCollider"}]},
            {"name": "Wall Back", "position": [0, 0.75, -5.25], "scale": [17, 1.5, 0.5], "components": [{"type": "BoxCollider"}]},
            )" + extra + R"(
            {"prefab": "finish_line", "name": "FinishLine", "position": [0, 0, 30]},
            {"name": "PlayerSpawner", "components": [{"type": "PlayerSpawner"}]},
            {"name": "AdManager", "components": [{"type": "AdManager"}]},
            {"prefab": "ui", "name": "UI"}
        ]})");
    }
    std::string Arguments() const { return "--content-dir " + content.Directory(); }

    rolvand::testing::TempContent content;
};

}  // namespace

TEST(Autoplay, CompletesTheFirstThreeLevels)
{
    ROLVAND_SKIP_WITHOUT_PROCESSES();
    const BotRun r = Autoplay("--levels 3 --seed 1");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // Three level lines and the tally: a lost attempt would add a line, so four lines already mean
    // no retry. Stopping here also keeps the indexing below in range.
    ASSERT_EQ(r.lines.size(), 4u) << r.output;
    for (int level = 1; level <= 3; ++level) {
        SCOPED_TRACE(r.lines[level - 1]);
        std::smatch m;
        ASSERT_TRUE(std::regex_match(r.lines[level - 1], m, LEVEL_LINE));
        EXPECT_EQ(std::stoi(m[1]), level);
        EXPECT_EQ(m[2], "completed");
        EXPECT_GT(std::stod(m[3]), 0.0);
    }
    EXPECT_EQ(r.lines[3], "completed: 3/3, first-try wins: 3/3, fever levels: 0");
}

TEST(Autoplay, TheSameSeedPlaysALevelTheSameWay)
{
    ROLVAND_SKIP_WITHOUT_PROCESSES();
    const BotRun first = Autoplay("--levels 1 --seed 5 --level 3");
    const BotRun second = Autoplay("--levels 1 --seed 5 --level 3");
    ASSERT_EQ(first.lines.size(), 2u) << first.output;
    EXPECT_TRUE(std::regex_match(first.lines[0], LEVEL_LINE)) << first.lines[0];
    // Only the report is compared, so differences in the log between the two runs do not matter.
    EXPECT_EQ(first.lines, second.lines);
}

TEST(Autoplay, FindsItsWayPastDeadlyVolumesAndRetriesALostLevel)
{
    ROLVAND_SKIP_WITHOUT_PROCESSES();
    struct Case {
        const char* what;
        std::string objects;
        std::vector<std::string> outcomes;  // completed or failed, one per attempt at the one level
    };
    // The spike trigger is 12 wide around x = -2, so it covers x from -8 to 4 and leaves 4 to 8
    // open on a road that reaches from -8 to 8. The slab is 16 wide around x = 0 and leaves no
    // gap, so all three attempts are lost.
    const Case cases[] = {
        {"a spike bed across all but the right edge of the road, with a crate in the gap's mouth",
            R"({"name": "Spikes", "position": [-2, 0, 12], "components": [{"type": "Rigidbody", "IsKinematic": true},
                {"type": "BoxCollider", "IsTrigger": true, "Size": [12, 0.8, 2], "Center": [0, 0.4, 0]}, {"type": "Killer"}]},
               {"name": "Block", "position": [0.5, 0.75, 7], "scale": [3, 1.5, 1], "components": [{"type": "BoxCollider"}]},)",
            {"completed"}},
        {"a deadly slab across the whole road sliding at the character",
            R"({"name": "Slab", "position": [0, 0, 25], "components": [{"type": "Rigidbody", "IsKinematic": true},
                {"type": "BoxCollider", "IsTrigger": true, "Size": [16, 1.2, 1.2], "Center": [0, 0.6, 0]},
                {"type": "Killer", "movePlane": true, "moveSpeed": 6}]},)",
            {"failed", "failed", "failed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case and kept alive until the program has read the folder and ended.
        const Road road(c.objects);
        const BotRun r = Autoplay(road.Arguments() + " --seed 1 --levels 1");
        ASSERT_EQ(r.exitCode, 0) << r.output;
        // One line per attempt and the tally: 2 lines for the spikes, 4 for the slab.
        ASSERT_EQ(r.lines.size(), c.outcomes.size() + 1) << r.output;
        int completed = 0;
        for (std::size_t i = 0; i < c.outcomes.size(); ++i) {
            std::smatch m;
            ASSERT_TRUE(std::regex_match(r.lines[i], m, LEVEL_LINE)) << r.lines[i];
            EXPECT_EQ(m[2], c.outcomes[i]) << r.lines[i];
            EXPECT_EQ(std::stoi(m[6]), static_cast<int>(i) + 1) << r.lines[i];
            EXPECT_LT(std::stod(m[3]), 60.0) << "an attempt ended by the game, not by the time limit: " << r.lines[i];
            completed += c.outcomes[i] == "completed";
        }
        // The same number serves as completed levels and as first-try wins. That holds because a
        // case here is either won at once or never; outcomes such as failed, then completed would
        // need a separate count.
        EXPECT_EQ(r.lines.back(), "completed: " + std::to_string(completed) + "/1, first-try wins: " + std::to_string(completed) +
                                      "/1, fever levels: 0");
    }
}

TEST(Autoplay, ALevelLostThreeTimesIsPassedWithTheRewardedVideoAndTheNextLevelIsPlayed)
{
    ROLVAND_SKIP_WITHOUT_PROCESSES();
    const Road road(R"({"name": "Slab", "position": [0, 0, 25], "components": [{"type": "Rigidbody", "IsKinematic": true},
        {"type": "BoxCollider", "IsTrigger": true, "Size": [16, 1.2, 1.2], "Center": [0, 0.6, 0]},
        {"type": "Killer", "movePlane": true, "moveSpeed": 6}]},)");
    const BotRun r = Autoplay(road.Arguments() + " --seed 1 --levels 2");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // Three lost attempts at the first level, one attempt at the second, and the tally.
    ASSERT_EQ(r.lines.size(), 5u) << r.output;
    for (int attempt = 1; attempt <= 3; ++attempt) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(r.lines[attempt - 1], m, LEVEL_LINE)) << r.lines[attempt - 1];
        EXPECT_EQ(m[1], "1");
        EXPECT_EQ(m[2], "failed");
        EXPECT_EQ(std::stoi(m[6]), attempt);
    }
    std::smatch m;
    ASSERT_TRUE(std::regex_match(r.lines[3], m, LEVEL_LINE)) << r.lines[3];
    EXPECT_EQ(m[1], "2") << "the video passed the first level";
    EXPECT_EQ(m[6], "1");
    // The second level comes unchanged from the shipped content, so its result is not fixed here
    // and the expected tally is built from its line: a win gives 1/2 twice. The level passed by
    // the video counts in the total of 2 but neither as completed nor as a first-try win.
    EXPECT_EQ(r.lines[4], "completed: " + std::string(m[2] == "completed" ? "1" : "0") + "/2, first-try wins: " +
                              std::string(m[2] == "completed" ? "1" : "0") + "/2, fever levels: 0");
}
