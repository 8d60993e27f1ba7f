/*
 * Turns the argument list into a CommandLine, checking each value as it is read and the
 * combinations of options once all are known. The first mistake ends the parse with a message and
 * no result. The help text and the default folder for saved progress are made here too.
 */
#include "app/command_line.h"

#include <cstdlib>

namespace rolvand::app {
namespace {

// Accepts the text only if strtoll used all of it and the result lies in [min, max]; on failure
// out is left alone. "12" gives 12, while "12x" stops at the x and is refused.
bool ParseInt(const std::string& text, long long min, long long max, long long& out)
{
    // strtoll reads an empty text as 0 without an error, so it has to be caught here.
    if (text.empty())
        return false;
    char* end = nullptr;
    // strtoll reports overflow through errno but never clears it, so a value left by an earlier
    // call would make a good number fail.
    errno = 0;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value < min || value > max)
        return false;
    out = value;
    return true;
}

}  // namespace

// The exit codes in the last line are the ones main and the runners return, so the two must change
// together.
std::string Usage()
{
    return "usage: rolvand [options]\n"
           "  --headless          no window and no sound\n"
           "  --frames N          stop after N frames\n"
           "  --seed S            seed of the random generator (default 1)\n"
           "  --data-dir DIR      where the saved progress lives (default $XDG_DATA_HOME/rolvand)\n"
           "  --content-dir DIR   the content folder to run (default: the one built with)\n"
           "  --level K           play level K (from 1) and keep it as the progress\n"
           "  --scene NAME        open one scene by file name (content/scenes/NAME.json)\n"
           "  --screenshot FILE   render the last frame to a PNG (no display needed)\n"
           "  --check-content     load every content file and list every error\n"
           "  --events            list the tracked attribution events\n"
           "  --autoplay          a bot plays (with --levels N)\n"
           "  --automation        JSON commands on standard input, answers on standard output\n"
           "  --explore           a random player walks the game and checks its rules (with --steps N)\n"
           "exit codes: 0 success, 1 runtime error, 2 bad arguments or content\n";
}

std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string& error)
{
    CommandLine cl;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument and moves i past it, so the loop does not read it again as an
        // option. Anything starting with "--" counts as a missing value: "--scene --headless" is
        // an error. A single dash passes, so "--frames -5" gets as far as the range test.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        // Works in long long so that the range is tested before the value is narrowed; each range
        // given below fits the field it is stored in.
        auto number = [&](long long min, long long max, long long& out) {
            std::string text;
            if (!value(text))
                return false;
            if (!ParseInt(text, min, max, out)) {
                error = a + " needs a whole number from " + std::to_string(min) + " to " + std::to_string(max) +
                        ", not '" + text + "'";
                return false;
            }
            return true;
        };
        long long n = 0;
        // A repeated option is no error: the last value given stands.
        if (a == "--headless") cl.headless = true;
        else if (a == "--check-content") cl.checkContent = true;
        else if (a == "--events") cl.events = true;
        else if (a == "--autoplay") cl.autoplay = true;
        else if (a == "--automation") cl.automation = true;
        else if (a == "--explore") cl.explore = true;
        else if (a == "--help" || a == "-h") cl.help = true;
        else if (a == "--frames") { if (!number(1, 1'000'000'000, n)) return std::nullopt; cl.frames = static_cast<int>(n); }
        else if (a == "--seed") { if (!number(0, 0x7fffffffffffffffLL, n)) return std::nullopt; cl.seed = static_cast<std::uint64_t>(n); }
        else if (a == "--level") { if (!number(1, 1'000'000, n)) return std::nullopt; cl.level = static_cast<int>(n); }
        else if (a == "--levels") { if (!number(1, 1'000'000, n)) return std::nullopt; cl.levels = static_cast<int>(n); }
        else if (a == "--steps") { if (!number(0, 100'000'000, n)) return std::nullopt; cl.steps = static_cast<int>(n); }
        else if (a == "--data-dir") { if (!value(cl.dataDir)) return std::nullopt; }
        else if (a == "--content-dir") { if (!value(cl.contentDir)) return std::nullopt; }
        else if (a == "--scene") {
            if (!value(cl.scene)) return std::nullopt;
            // A scene is a file name, never a path: nothing outside content/scenes can be opened.
            if (cl.scene.find('/') != std::string::npos || cl.scene.find('\\') != std::string::npos ||
                cl.scene.find("..") != std::string::npos) {
                error = "--scene takes a scene's file name without folders, not '" + cl.scene + "'";
                return std::nullopt;
            }
        }
        else if (a == "--screenshot") { if (!value(cl.screenshot)) return std::nullopt; }
        else {
            error = "unknown option '" + a + "'";
            return std::nullopt;
        }
    }
    // These checks wait for the whole list, so the order of the options does not matter. An
    // accepted --levels is at least 1, so 0 means it was not given.
    if (cl.levels > 0 && !cl.autoplay) {
        error = "--levels goes with --autoplay";
        return std::nullopt;
    }
    // Zero steps is a valid request, which is why the field uses -1 for "not given".
    if (cl.steps >= 0 && !cl.explore) {
        error = "--steps goes with --explore";
        return std::nullopt;
    }
    // Each flag counts as 0 or 1, so a sum above 1 means that two modes were asked for.
    if (static_cast<int>(cl.explore) + static_cast<int>(cl.autoplay) + static_cast<int>(cl.automation) > 1) {
        error = "choose one of --explore, --autoplay and --automation";
        return std::nullopt;
    }
    if (cl.explore && (cl.level >= 0 || !cl.scene.empty())) {
        error = "--explore starts where the saved progress points; it takes no --level or --scene";
        return std::nullopt;
    }
    if (cl.level >= 0 && !cl.scene.empty()) {
        error = "--level and --scene cannot be used together";
        return std::nullopt;
    }
    return cl;
}

// An empty variable is treated like an unset one. Without either variable the folder is relative
// to the working directory.
std::string DefaultDataDirectory()
{
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::string(xdg) + "/rolvand";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/rolvand";
    return ".rolvand";
}

}  // namespace rolvand::app
