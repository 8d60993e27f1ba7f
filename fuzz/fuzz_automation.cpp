// The automation command line, on the shipped content: every input is a session of lines. Each line must get
// exactly one JSON answer and the session must go on; a line that would run for long (many frames, a picture)
// is left out, since time is not what this target looks for.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/automation.h"
#include "fuzz/fuzz_types.h"
#include "platform/content/content_database.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/world.h"
#include "platform/store/memory_store.h"
#include "platform/store/store.h"

namespace {

constexpr int MAX_FRAMES = 30;

bool Slow(const std::string& line)
{
    if (line.find("screenshot") != std::string::npos)
        return true;
    const auto command = nlohmann::json::parse(line, nullptr, false);
    if (!command.is_object())
        return false;
    const auto frames = command.find("frames");
    return frames != command.end() && (!frames->is_number() || frames->get<double>() > MAX_FRAMES);
}

struct Session {
    platform::Runtime runtime;
    platform::ContentDatabase content{ROLVAND_CONTENT_DIR};
    platform::MemoryStore store;

    Session()
    {
        platform::ContentErrors errors;
        if (!content.Load(errors))
            __builtin_trap();
        content.Install(runtime.GetWorld());
        platform::Store::SetCurrent(&store);
        runtime.GetWorld().RequestLoad(0);
        runtime.Frame(1.0f / 60.0f);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    rolvand::fuzz::RegisterAllTypesOnce();
    // Lives as long as the process and is never destroyed: at exit the scene's own registries (renderers,
    // lights, cameras) may already be gone, and tearing the game down after them would read freed memory.
    static Session& session = *new Session;
    std::istringstream lines(std::string(reinterpret_cast<const char*>(data), size));
    std::string line;
    std::string kept;
    int expected = 0;
    while (std::getline(lines, line)) {
        if (line.find_first_not_of(" \t\r") == std::string::npos || Slow(line))
            continue;
        kept += line + '\n';
        ++expected;
        if (line.find("quit") != std::string::npos)
            break;
    }
    std::istringstream in(kept);
    std::ostringstream out;
    rolvand::app::RunAutomation(session.runtime, in, out);

    // Every answer is one line of JSON with an "ok"; a "quit" may end the session early.
    std::istringstream answers(out.str());
    int count = 0;
    while (std::getline(answers, line)) {
        const auto answer = nlohmann::json::parse(line, nullptr, false);
        if (answer.is_discarded() || !answer.is_object() || !answer.contains("ok"))
            __builtin_trap();
        ++count;
    }
    if (count > expected)
        __builtin_trap();
    return 0;
}
