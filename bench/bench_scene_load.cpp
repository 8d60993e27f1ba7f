// How a scene's load time grows with its object count: a generated scene of N plain objects (each with a child
// and a position) loaded through the world as the game loads a level: read, built, made live.
//   scene_load_100k_s           seconds to load 100,000 objects (goal < 1)
//   scene_load_growth_10x       load time of 100,000 objects over that of 10,000 (10 when linear; the old
//                               one-by-one move into the live scene made it about 100)
//
// Run: cmake --preset release && cmake --build --preset release --target bench_scene_load &&
//      build/release/bench/bench_scene_load

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "platform/content/content_database.h"
#include "platform/platform_types.h"
#include "platform/base/log.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/scene.h"
#include "platform/scene/world.h"

namespace {

namespace fs = std::filesystem;

void WriteScene(const fs::path& file, int objects)
{
    std::ofstream out(file);
    out << "{\"objects\": [";
    // Half of the objects are roots, each with one child, as level dressing is laid out.
    for (int i = 0; i < objects / 2; ++i)
        out << (i ? "," : "") << "{\"name\": \"Prop " << i << "\", \"position\": [" << i % 100 << ", 0, " << i / 100
            << "], \"children\": [{\"name\": \"Part\", \"position\": [0, 1, 0]}]}";
    out << "]}";
}

double LoadSeconds(platform::Runtime& runtime, const std::string& scene, int expectedObjects)
{
    platform::World& world = runtime.GetWorld();
    world.RequestLoadFile("empty");
    world.ApplyPendingLoad();
    world.RequestLoadFile(scene);
    const auto start = std::chrono::steady_clock::now();
    world.ApplyPendingLoad();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (world.LastLoadFailed() || static_cast<int>(world.ActiveScene().Objects().size()) != expectedObjects) {
        std::fprintf(stderr, "scene %s: loaded %zu objects, not %d\n", scene.c_str(),
            world.ActiveScene().Objects().size(), expectedObjects);
        std::exit(1);
    }
    return seconds;
}

}  // namespace

int main()
{
    platform::Log::SetEcho(false);
    platform::RegisterPlatformTypes();
    const fs::path dir = fs::temp_directory_path() / ("rolvand-bench-scene-" + std::to_string(getpid()));
    fs::create_directories(dir / "scenes");
    std::ofstream(dir / "project.json") << R"({"scenes": ["empty"]})";
    std::ofstream(dir / "scenes" / "empty.json") << R"({"objects": []})";
    WriteScene(dir / "scenes" / "small.json", 10000);
    WriteScene(dir / "scenes" / "large.json", 100000);

    platform::Runtime runtime;
    platform::ContentDatabase content(dir.string());
    platform::ContentErrors errors;
    if (!content.Load(errors))
        return 1;
    content.Install(runtime.GetWorld());
    // The best of three: a load is one long step, and the first also warms the allocator.
    double small = 1e9;
    double large = 1e9;
    for (int run = 0; run < 3; ++run) {
        small = std::min(small, LoadSeconds(runtime, "small", 10000));
        large = std::min(large, LoadSeconds(runtime, "large", 100000));
    }
    fs::remove_all(dir);
    std::printf("# a scene of N objects (half roots, each with a child) read, built and made live; best of 3\n");
    std::printf("scene_load_10k_s: %.3f\n", small);
    std::printf("scene_load_100k_s: %.3f\n", large);
    std::printf("scene_load_growth_10x: %.1f\n", large / small);
    return 0;
}
