#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/build_features.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_content.h"

namespace {

using rolvand::testing::RunProgram;

const std::regex LAST_LINE(R"(explore: (\d+) steps, (\d+) levels, (\d+) violations)");
const std::regex VIOLATION_LINE(R"(seed (\d+) step (\d+): (\w+): .+)");
const std::regex SAVE_LINE(R"(save: step (\d+), ([a-z ]+), level (\d+), coins (\d+))");
const std::regex OPENING_LINE(R"(opening: level (\d+), coins (\d+))");

std::vector<std::string> Lines(const std::string& text, const std::regex& kind)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (std::regex_match(line, kind))
            lines.push_back(line);
    return lines;
}

// What the game showed at a save point, or on the opening screen after a start.
struct Shown {
    int level = 0;
    int coins = 0;
    friend bool operator==(const Shown&, const Shown&) = default;
};

std::string ToString(const Shown& s) { return "level " + std::to_string(s.level) + ", coins " + std::to_string(s.coins); }

Shown Parse(const std::string& line, const std::regex& kind, int levelGroup, int coinsGroup)
{
    std::smatch m;
    std::regex_match(line, m, kind);
    return {std::stoi(m[static_cast<std::size_t>(levelGroup)]), std::stoi(m[static_cast<std::size_t>(coinsGroup)])};
}

// The program running in the background, its standard output read line by line (the log goes to a file).
class Running {
public:
    Running(const std::string& arguments, const std::string& logFile)
    {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0)
            return;
        _pid = fork();
        if (_pid == 0) {
            dup2(pipeEnds[1], STDOUT_FILENO);
            close(pipeEnds[0]);
            close(pipeEnds[1]);
            const std::string command = "exec " + std::string(ROLVAND_BINARY) + " " + arguments + " 2>" + logFile;
            execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(pipeEnds[1]);
        _out = fdopen(pipeEnds[0], "r");
    }
    ~Running()
    {
        Kill();
        if (_out)
            std::fclose(_out);
    }
    // The next line, without its end; false at the end of the output.
    bool ReadLine(std::string& line)
    {
        line.clear();
        if (!_out)
            return false;
        for (int c; (c = std::fgetc(_out)) != EOF;) {
            if (c == '\n')
                return true;
            line += static_cast<char>(c);
        }
        return !line.empty();
    }
    void Kill()
    {
        if (_pid > 0) {
            kill(_pid, SIGKILL);
            waitpid(_pid, nullptr, 0);
            _pid = -1;
        }
    }

private:
    pid_t _pid = -1;
    FILE* _out = nullptr;
};

}  // namespace

// The shipped game keeps every rule on this walk; a broken one is told, counted in the tally and gives exit 1.
TEST(Explore, WalksTheShippedGameWithoutBreakingARule)
{
    ROLVAND_SKIP_WITHOUT_PROCESSES();
    const auto r = RunProgram("--headless --explore --steps 150 --seed 3");
    const std::vector<std::string> last = Lines(r.output, LAST_LINE);
    ASSERT_EQ(last.size(), 1u) << r.output;
    std::smatch m;
    std::regex_match(last[0], m, LAST_LINE);
    EXPECT_EQ(m[1], "150");
    EXPECT_GE(std::stoi(m[2]), 1);
    const std::vector<std::string> violations = Lines(r.output, VIOLATION_LINE);
    EXPECT_EQ(std::stoi(m[3]), static_cast<int>(violations.size())) << r.output;
    EXPECT_EQ(r.exitCode, violations.empty() ? 0 : 1) << r.output;
    EXPECT_TRUE(violations.empty()) << r.output;
}

TEST(Explore, TheSameSeedTakesTheSameWay)
{
    ROLVAND_SKIP_WITHOUT_PROCESSES();
    rolvand::testing::TempContent folders;
    auto walk = [&](const char* name) {
        return RunProgram("--headless --explore --steps 150 --seed 11 --data-dir " + folders.Directory() + "/" + name).output;
    };
    const std::string first = walk("first");
    const std::string second = walk("second");
    ASSERT_EQ(Lines(first, LAST_LINE).size(), 1u) << first;
    EXPECT_GT(Lines(first, SAVE_LINE).size(), 3u) << first;
    for (const std::regex* kind : {&SAVE_LINE, &VIOLATION_LINE, &LAST_LINE})
        EXPECT_EQ(Lines(first, *kind), Lines(second, *kind));
}

// A coin counter wired to another label never shows the balance: the explorer tells it with its seed and step.
TEST(Explore, TellsACounterThatDoesNotShowTheBalance)
{
    ROLVAND_SKIP_WITHOUT_PROCESSES();
    rolvand::testing::TempContent copy;
    std::filesystem::copy(ROLVAND_CONTENT_DIR, copy.Directory(),
        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    const std::string path = copy.Directory() + "/prefabs/ui.json";
    std::string ui;
    {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        for (int c; (c = std::fgetc(f)) != EOF;)
            ui += static_cast<char>(c);
        std::fclose(f);
    }
    const std::string wired = "\"CoinText\": {\n    \"object\": \"coinText\"";
    const std::size_t at = ui.find(wired);
    ASSERT_NE(at, std::string::npos);
    ui.replace(at, wired.size(), "\"CoinText\": {\n    \"object\": \"menuLevelText\"");
    copy.Write("prefabs/ui.json", ui);

    const auto r = RunProgram("--headless --explore --steps 60 --seed 2 --content-dir " + copy.Directory());
    EXPECT_EQ(r.exitCode, 1) << r.output;
    bool told = false;
    for (const std::string& line : Lines(r.output, VIOLATION_LINE)) {
        std::smatch m;
        std::regex_match(line, m, VIOLATION_LINE);
        told = told || (m[1] == "2" && m[3] == "coins");
    }
    EXPECT_TRUE(told) << r.output;
}

// The game is killed without warning at random moments of a walk on a data folder; each relaunch on the same
// folder shows what the game showed at the last save point before the kill.
TEST(Explore, AKilledGameComesBackAsItWasAtTheLastSavePoint)
{
    ROLVAND_SKIP_WITHOUT_PROCESSES();
    rolvand::testing::TempContent folder;
    const std::string data = folder.Directory() + "/data";
    const std::string log = folder.Directory() + "/log.txt";
    std::mt19937 dice(20261224);
    Shown saved{1, 0};  // a fresh folder opens on the first level with no coins
    for (int life = 0; life < 4; ++life) {
        SCOPED_TRACE("life " + std::to_string(life));
        const std::string before = folder.Directory() + "/before";
        std::filesystem::remove_all(before);
        if (std::filesystem::exists(data))
            std::filesystem::copy(data, before, std::filesystem::copy_options::recursive);
        const std::string arguments =
            "--headless --explore --steps 100000 --seed " + std::to_string(40 + life) + " --data-dir ";

        Running game(arguments + data, log);
        std::string line;
        bool opened = false;
        while (!opened && game.ReadLine(line))
            if (std::regex_match(line, OPENING_LINE)) {
                opened = true;
                EXPECT_EQ(ToString(Parse(line, OPENING_LINE, 1, 2)), ToString(saved));
            }
        ASSERT_TRUE(opened) << "no opening screen; see " << log;

        // Killed a few save points after the walk first earned something (a coin, a level), and a little later.
        const int extra = std::uniform_int_distribution<int>(0, 3)(dice);
        std::vector<std::string> printed;
        int after = -1;
        while (after < extra && game.ReadLine(line))
            if (std::regex_match(line, SAVE_LINE)) {
                printed.push_back(line);
                if (after >= 0 || !(Parse(line, SAVE_LINE, 3, 4) == saved))
                    ++after;
            }
        ASSERT_EQ(after, extra) << "the walk ended before it earned anything; see " << log;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 150)(dice)));
        game.Kill();
        while (game.ReadLine(line))
            if (std::regex_match(line, SAVE_LINE))
                printed.push_back(line);
        Shown last = Parse(printed.back(), SAVE_LINE, 3, 4);

        // The kill may land between a save and its line: the same walk from the same folder, not killed,
        // names the save point that came next.
        Running next("--headless --explore --steps 0 --data-dir " + data, log);
        Shown back;
        while (next.ReadLine(line))
            if (std::regex_match(line, OPENING_LINE))
                back = Parse(line, OPENING_LINE, 1, 2);
        if (!(back == last)) {
            const std::string replayData = folder.Directory() + "/replay";
            std::filesystem::remove_all(replayData);
            if (std::filesystem::exists(before))
                std::filesystem::copy(before, replayData, std::filesystem::copy_options::recursive);
            const std::string lastStep = std::regex_replace(printed.back(), SAVE_LINE, "$1");
            const auto replay = RunProgram(std::regex_replace(arguments, std::regex("100000"),
                                               std::to_string(std::stoi(lastStep) + 300)) +
                                           replayData);
            const std::vector<std::string> replayed = Lines(replay.output, SAVE_LINE);
            if (replayed.size() > printed.size())
                last = Parse(replayed[printed.size()], SAVE_LINE, 3, 4);
        }
        EXPECT_EQ(ToString(back), ToString(last)) << "save points before the kill:\n" << printed.back();
        saved = back;
    }
}
