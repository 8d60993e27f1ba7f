#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rolvand::app {

// What the program was asked to do.
struct CommandLine {
    bool headless = false;
    int frames = 0;  // 0: until the window closes (or, headless, until the process is told to stop)
    std::uint64_t seed = 1;
    std::string dataDir;     // empty: the user's data folder
    std::string contentDir;  // empty: the content the program was built with
    int level = -1;
    std::string scene;
    std::string screenshot;
    bool checkContent = false;
    bool events = false;
    bool autoplay = false;
    int levels = 0;
    bool automation = false;
    bool explore = false;
    int steps = -1;  // -1: the explorer's default
    bool help = false;
};

// Parses the arguments (without the program name). On a mistake returns nothing and sets `error`.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string& error);

// The help text.
std::string Usage();

// $XDG_DATA_HOME/rolvand, or ~/.local/share/rolvand.
std::string DefaultDataDirectory();

}  // namespace rolvand::app
