#pragma once

#include <string>

namespace rolvand::testing {

// What the rolvand program did when run once with some arguments.
struct ProgramRun {
    int exitCode = -1;
    std::string output;  // standard output and standard error, interleaved
};

// Runs the built program (ROLVAND_BINARY) with `arguments` and waits for it to end.
ProgramRun RunProgram(const std::string& arguments);

}  // namespace rolvand::testing
