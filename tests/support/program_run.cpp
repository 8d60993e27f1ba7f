/*
 * Runs the built program through the shell and collects its exit code and everything it printed.
 */
#include "tests/support/program_run.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>

namespace rolvand::testing {

ProgramRun RunProgram(const std::string& arguments)
{
    ProgramRun r;
    const std::string command = std::string(ROLVAND_BINARY) + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return r;
    std::array<char, 4096> buffer{};
    // Reading to the end before pclose keeps the program from blocking on a full pipe.
    while (std::fgets(buffer.data(), buffer.size(), pipe))
        r.output += buffer.data();
    const int status = pclose(pipe);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

}  // namespace rolvand::testing
