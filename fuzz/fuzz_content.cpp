// The content reader on one file of any kind: the first byte picks a scene, a template (used by a scene) or a
// record; the rest is the file. The shipped content is the seed corpus (scripts/fuzz puts the byte in front).
// Whatever the bytes, loading must end with the file read or refused, never a crash, a hang or a leak.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz/fuzz_types.h"
#include "platform/content/content_database.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/world.h"

namespace {

constexpr const char* PROJECT = R"({"scenes": ["main"], "tags": ["Player", "Enemy"], "layers": {"8": "Player"}})";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    rolvand::fuzz::RegisterAllTypesOnce();
    // Never destroyed, for the reason the automation target gives: the scene's registries may go first at exit.
    static platform::Runtime& runtime = *new platform::Runtime;
    const std::string dir = rolvand::fuzz::ScratchDirectory() + "/content";
    std::filesystem::remove_all(dir);
    rolvand::fuzz::WriteFile(dir + "/project.json", PROJECT, std::char_traits<char>::length(PROJECT));

    const char* file = nullptr;
    std::string scene = R"({"objects": []})";
    switch (data[0] % 3) {
    case 0: file = "/scenes/main.json"; break;
    case 1:
        file = "/prefabs/fuzzed.json";
        scene = R"({"objects": [{"prefab": "fuzzed"}]})";
        break;
    default: file = "/records/fuzzed/one.json"; break;
    }
    rolvand::fuzz::WriteFile(dir + file, data + 1, size - 1);
    if (data[0] % 3 != 0)
        rolvand::fuzz::WriteFile(dir + "/scenes/main.json", scene.data(), scene.size());

    platform::World& world = runtime.GetWorld();
    platform::ContentDatabase database(dir);
    platform::ContentErrors errors;
    if (database.Load(errors)) {
        database.Install(world);
        world.DiscardStaging();
        if (database.BuildScene("main", world.Staging(), errors))
            world.GoLive(world.Staging());
    }
    // Nothing of one input (objects, templates) is left for the next.
    world.Clear();
    platform::ContentDatabase::SetCurrent(nullptr);
    return 0;
}
