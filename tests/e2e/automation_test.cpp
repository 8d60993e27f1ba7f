/*
 * Runs the built program as a child process, feeds it JSON commands one to a line and checks the
 * answers it prints. Session returns the answers in order, so the answer at an index belongs to
 * the command at the same index. State passes from one session to the next through the data
 * directory, which is why the persistence tests call Session twice with the same path. Checks look
 * for fragments of the answer text, and the test of refused lines also parses each answer as JSON.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/build_features.h"
#include "tests/support/temp_content.h"

namespace {

// Runs one automation session: writes the commands to a file, feeds it to the program, returns its answers.
std::vector<std::string> Session(const std::string& dataDir, const std::vector<std::string>& commands,
    const std::string& options = "")
{
    const std::string script = dataDir + "/commands.jsonl";
    // The stream below does not create missing folders, and on a first session the data directory
    // may not exist yet.
    std::filesystem::create_directories(dataDir);
    {
        // The inner scope closes the file, and so flushes it, before the program starts to read
        // it.
        std::ofstream out(script);
        for (const std::string& c : commands)
            out << c << '\n';
    }
    // The shell splits this string at spaces: "--level 3" in options arrives as two arguments, and
    // for the same reason dataDir must be a path without spaces. Error output is discarded, so
    // just the answers on standard output are collected.
    const std::string command = std::string(ROLVAND_BINARY) + " --headless --automation --data-dir " + dataDir + " " +
                                options + " < " + script + " 2>/dev/null";
    std::vector<std::string> answers;
    FILE* pipe = popen(command.c_str(), "r");
    // fgets stops at a newline or after 65535 characters, so a longer answer would come back as
    // two entries and upset the count.
    std::array<char, 65536> line{};
    // If the pipe could not be opened the loop is skipped and the result is empty, which the
    // callers' size checks catch.
    while (pipe && std::fgets(line.data(), line.size(), pipe)) {
        std::string text = line.data();
        // A last line that ends without a newline is kept whole.
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        answers.push_back(text);
    }
    if (pipe)
        pclose(pipe);
    return answers;
}

// Compares raw text, so a fragment must match the program's spacing exactly: "ok":true has no
// space after the colon.
bool Has(const std::string& answer, const std::string& fragment) { return answer.find(fragment) != std::string::npos; }

}  // namespace

TEST(Automation, AnswersEveryLineAndGoesOnAfterAMalformedOne)
{
    ROLVAND_SKIP_WITHOUT_PROCESSES();
    rolvand::testing::TempContent folder;
    const std::string png = folder.Directory() + "/shot.png";
    const auto answers = Session(folder.Directory() + "/data", {
        R"({"cmd": "step", "frames": 3})",
        R"(not json)",
        R"({"cmd": "fly"})",
        R"({"cmd": "list", "type": "Character"})",
        R"({"cmd": "set", "type": "Character", "field": "BallCooldown", "value": 2.5})",
        R"({"cmd": "get", "type": "Character", "field": "BallCooldown"})",
        R"({"cmd": "get", "type": "Character", "field": "NoSuchField"})",
        R"({"cmd": "set", "type": "Character", "field": "BallCooldown", "value": "fast"})",
        R"({"cmd": "get", "type": "Character", "field": "BallCooldown"})",
        R"({"cmd": "load", "level": 2})",
        R"({"cmd": "screenshot", "file": ")" + png + R"("})",
        R"({"cmd": "quit"})",
        R"({"cmd": "step"})",
    });
    // Thirteen commands are sent. The quit is answered and the step after it is not, which gives
    // 12. Checking the size first also keeps the indexes below in range.
    ASSERT_EQ(answers.size(), 12u) << "one answer a line, none after quit";
    EXPECT_TRUE(Has(answers[0], R"("ok":true)"));
    EXPECT_TRUE(Has(answers[1], R"("ok":false)"));
    EXPECT_TRUE(Has(answers[2], "no command 'fly'"));
    EXPECT_TRUE(Has(answers[3], R"("objects":["Character"])"));
    EXPECT_TRUE(Has(answers[5], R"("value":2.5)"));
    EXPECT_TRUE(Has(answers[6], "has no field 'NoSuchField'"));
    EXPECT_TRUE(Has(answers[7], R"("ok":false)"));
    // The cooldown is set to 2.5, then the text "fast" is refused, and this second read must still
    // find 2.5.
    EXPECT_TRUE(Has(answers[8], R"("value":2.5)")) << "a refused value leaves the field as it was";
    EXPECT_TRUE(Has(answers[9], R"("scene":"level_02")"));
    EXPECT_TRUE(Has(answers[10], R"("ok":true)"));
    EXPECT_TRUE(std::filesystem::exists(png));
}

TEST(Automation, ProgressMadeInOneRunIsThereInTheNext)
{
    ROLVAND_SKIP_WITHOUT_PROCESSES();
    rolvand::testing::TempContent folder;
    const std::string data = folder.Directory() + "/data";
    // There is no quit command: the session ends because the input does. The store is read before
    // the last 3 coins are added, so it shows 12, and the end of the run has to save the remaining
    // 3.
    const auto first = Session(data, {
        R"({"cmd": "step", "frames": 3})",
        R"({"cmd": "call", "type": "StatsManager", "method": "AddCoins", "argument": 12})",
        R"({"cmd": "call", "type": "LevelManager", "method": "CompleteLevel"})",
        R"({"cmd": "store", "key": "Level"})",
        R"({"cmd": "store", "key": "Coin"})",
        // Paid after the finish; the input then ends as the player closes the game before DEVAM.
        R"({"cmd": "call", "type": "StatsManager", "method": "AddCoins", "argument": 3})",
    });
    ASSERT_EQ(first.size(), 6u);
    EXPECT_TRUE(Has(first[3], R"("value":1)"));
    EXPECT_TRUE(Has(first[4], R"("value":12)")) << "the level's coins are stored with the level: " << first[4];
    // Level is read before any frame is stepped, so its value comes from the saved data and not
    // from play in this run.
    const auto second = Session(data, {R"({"cmd": "store", "key": "Level"})", R"({"cmd": "step", "frames": 3})",
        R"({"cmd": "get", "type": "LevelManager", "field": "LevelDatas"})", R"({"cmd": "store", "key": "Coin"})"});
    ASSERT_EQ(second.size(), 4u);
    EXPECT_TRUE(Has(second[0], R"("value":1)")) << second[0];
    // 12 coins saved with the level plus 3 saved at the end of the run make 15.
    EXPECT_TRUE(Has(second[3], R"("value":15)")) << "the quit stored the rest: " << second[3];
}

TEST(Automation, ABallBoughtInTheMarketIsStillOwnedAfterARestart)
{
    ROLVAND_SKIP_WITHOUT_PROCESSES();
    rolvand::testing::TempContent folder;
    const std::string data = folder.Directory() + "/data";
    // Buys the way a player would: opens the market, picks a tile and presses the buy button.
    // Tiles share one object path, so the index says which of them is tapped. The balance goes
    // from 1000 to 800.
    const auto first = Session(data, {
        R"({"cmd": "step", "frames": 5})",
        R"({"cmd": "call", "type": "StatsManager", "method": "AddCoins", "argument": 1000})",
        R"({"cmd": "tap", "object": "UI/MainMenu/BallsButton"})",
        R"({"cmd": "tap", "object": "UI/MarketPanel/MarketMainPanel/Items/MarketTile", "index": 1})",
        R"({"cmd": "tap", "object": "UI/MarketPanel/MarketMainPanel/BuyButton"})",
        R"({"cmd": "store", "key": "Coin"})",
    });
    ASSERT_EQ(first.size(), 6u);
    // Checks every step, because a tap that missed its object would otherwise show up only as a
    // wrong balance at the end.
    for (const std::string& answer : first)
        EXPECT_TRUE(Has(answer, R"("ok":true)")) << answer;
    EXPECT_TRUE(Has(first[5], R"("value":800)")) << "the ice ball costs 200: " << first[5];

    const auto second = Session(data, {
        R"({"cmd": "step", "frames": 5})",
        R"({"cmd": "store", "key": "Unlocked:balls/ice"})",
        R"({"cmd": "store", "key": "CurrentBall"})",
        R"({"cmd": "store", "key": "Coin"})",
    });
    ASSERT_EQ(second.size(), 4u);
    EXPECT_TRUE(Has(second[1], R"("value":1)")) << second[1];
    EXPECT_TRUE(Has(second[2], R"("value":1)")) << "still equipped: " << second[2];
    // The same 800 as before the restart: loading the owned ball neither charges for it again nor
    // gives the coins back.
    EXPECT_TRUE(Has(second[3], R"("value":800)")) << second[3];
}

TEST(Automation, StartingAtLevelKShowsItStoresItAndCompletingItStoresTheNext)
{
    ROLVAND_SKIP_WITHOUT_PROCESSES();
    rolvand::testing::TempContent folder;
    const std::string data = folder.Directory() + "/data";
    // The level is completed first and loaded afterwards; the title is read again only after
    // LoadLevel and five more frames.
    const auto answers = Session(data, {
        R"({"cmd": "step", "frames": 5})",
        R"({"cmd": "get", "object": "UI/MainMenu/Title", "component": "Text", "field": "Text"})",
        R"({"cmd": "store", "key": "Level"})",
        R"({"cmd": "call", "type": "LevelManager", "method": "CompleteLevel"})",
        R"({"cmd": "store", "key": "Level"})",
        R"({"cmd": "call", "type": "LevelManager", "method": "LoadLevel"})",
        R"({"cmd": "step", "frames": 5})",
        R"({"cmd": "get", "object": "UI/MainMenu/Title", "component": "Text", "field": "Text"})",
    }, "--level 3");
    ASSERT_EQ(answers.size(), 8u);
    EXPECT_TRUE(Has(answers[1], "SEVİYE 3")) << answers[1];
    // The stored number is one lower than the one on screen: level 3 is stored as 2, and
    // completing it stores 3, which is then shown as level 4.
    EXPECT_TRUE(Has(answers[2], R"("value":2)")) << answers[2];
    EXPECT_TRUE(Has(answers[4], R"("value":3)")) << answers[4];
    EXPECT_TRUE(Has(answers[7], "SEVİYE 4")) << answers[7];
}

// Hostile lines, one session: each gets one JSON answer that refuses it, and the session is still there after.
TEST(Automation, BadLinesAreRefusedOneByOneAndTheSessionGoesOn)
{
    ROLVAND_SKIP_WITHOUT_PROCESSES();
    struct Case {
        // Held as raw bytes, because some lines are deliberately not valid UTF-8: 0xff and 0xfe
        // never occur in it, 0xc3 needs a continuation byte, which 0x28 is not, and 0xe2 0x82
        // lacks its third byte.
        std::string line;
        std::string error;  // a fragment of the refusal
    };
    // Correctly balanced, so the depth is the one thing wrong with it. A parser that recursed
    // without a limit could run out of stack on 50000 levels.
    const std::string deep = std::string(50000, '[') + std::string(50000, ']');
    // Some values are chosen for how they could slip through. 18446744073709551615 is the largest
    // unsigned 64-bit number and would turn into -1 if converted to a signed one. On Linux
    // /dev/full can be opened but fails on writing, while the missing folder already fails on
    // opening. The escaped NUL is decoded by the JSON parser, and a C-style path would end there,
    // at /tmp/shot.
    const std::vector<Case> cases = {
        {"{\"cmd\": \"list\", \"type\": \"\xff\xfe\"}", "not a valid command"},
        {"\xc3\x28 garbage \xe2\x82", "not a valid command"},
        // The field's error quotes the value cut short; the cut must not split the multi-byte characters.
        {R"({"cmd": "set", "type": "Character", "field": "BallCooldown", "value": ")" + std::string(40, 'a') +
                std::string(20, '\xc3') + "\"}", "not a valid command"},
        {R"({"cmd": "set", "type": "Character", "field": "BallCooldown", "value": ")" + std::string(30, 'a') +
                "\u00e7\u00e7\u00e7\u00e7\u00e7\u00e7\u00e7\u00e7\u00e7\u00e7\u00e7\u00e7\u00e7\u00e7\u00e7\"}",
            "expected a finite number"},
        {R"({"cmd": "set", "type": "Character", "field": "BallCooldown", "value": )" + deep + "}",
            "deeper than 64 levels"},
        {R"({"cmd": "step", "frames": 1e10})", "\"frames\" must be a whole number"},
        {R"({"cmd": "step", "frames": 2.5})", "\"frames\" must be a whole number"},
        {R"({"cmd": "step", "frames": -1})", "\"frames\" must be a whole number"},
        {R"({"cmd": "load", "level": 1e29})", "\"level\" must be a whole number"},
        {R"({"cmd": "load", "level": 18446744073709551615})", "\"level\" must be a whole number"},
        {R"({"cmd": "tap", "object": "UI/MainMenu/BallsButton", "index": -3})", "\"index\" must be a whole number"},
        {R"({"cmd": "pointer", "action": "down", "x": 1e300, "y": 5})", "\"x\" must be a number within"},
        {R"({"cmd": "call", "type": "StatsManager", "method": "AddCoins", "argument": 1e29})",
            "\"argument\" must be a whole number"},
        {R"({"cmd": "call", "type": "StatsManager", "method": "AddCoins", "argument": "many"})",
            "\"argument\" must be a whole number"},
        {R"({"cmd": "load", "scene": "no_such_scene"})", "no scene 'no_such_scene'"},
        {R"({"cmd": "screenshot", "file": "/dev/full"})", "the picture could not be made"},
        {R"({"cmd": "screenshot", "file": "/tmp/shot\u0000.png"})", "holds a NUL character"},
        {R"({"cmd": "screenshot", "file": "/no/such/folder/shot.png"})", "the picture could not be made"},
    };
    rolvand::testing::TempContent folder;
    // A valid command goes first, which shifts the answers: the one for cases[i] is at i + 1.
    std::vector<std::string> lines = {R"({"cmd": "step", "frames": 3})"};
    for (const Case& c : cases)
        lines.push_back(c.line);
    // A valid command goes last, so its answer proves that the session still works after all the
    // refusals.
    lines.push_back(R"({"cmd": "step", "frames": 1})");
    const auto answers = Session(folder.Directory() + "/data", lines);
    ASSERT_EQ(answers.size(), lines.size()) << "one answer a line, and the session lasted to the end";
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].error);
        const std::string& answer = answers[i + 1];
        // An error may quote part of the bad input, and the answer must be valid JSON even then.
        // accept reports failure by its result, whereas parse would throw.
        ASSERT_TRUE(nlohmann::json::accept(answer)) << answer;
        const auto parsed = nlohmann::json::parse(answer);
        // The default is true, so an answer without an "ok" field fails the check instead of
        // passing as a refusal.
        EXPECT_EQ(parsed.value("ok", true), false) << answer;
        // Looks in the parsed text because quotes inside the message are escaped in the raw
        // answer, where a fragment such as "frames" in quotes would not match.
        EXPECT_TRUE(Has(parsed.value("error", ""), cases[i].error)) << answer;
    }
    EXPECT_TRUE(Has(answers.back(), R"("ok":true)")) << answers.back();
}

TEST(Automation, CoinsBeyondTheIntRangeSaturateAndAreSavedSo)
{
    ROLVAND_SKIP_WITHOUT_PROCESSES();
    rolvand::testing::TempContent folder;
    // 2147483647 is the largest 32-bit int. The second call would take the total past it, so the
    // sum has to stop at that value and not wrap to a negative one. The store is read after
    // LoadLevel, so the check covers the saved number as well as the running total.
    const auto answers = Session(folder.Directory() + "/data", {
        R"({"cmd": "step", "frames": 3})",
        R"({"cmd": "call", "type": "StatsManager", "method": "AddCoins", "argument": 2147483647})",
        R"({"cmd": "call", "type": "StatsManager", "method": "AddCoins", "argument": 2147483647})",
        R"({"cmd": "call", "type": "LevelManager", "method": "LoadLevel"})",
        R"({"cmd": "store", "key": "Coin"})",
    });
    ASSERT_EQ(answers.size(), 5u);
    EXPECT_TRUE(Has(answers[4], R"("value":2147483647)")) << answers[4];
}
