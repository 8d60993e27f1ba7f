// The game's own benchmark, headless, on the shipped content:
//   startup_to_first_frame_ms  register the types, load and install the content, run the start scene's frame and
//                              the first level's first frame, as the program does from its start (goal <= 300)
//   level_load_ms_max          the slowest frame that builds a level scene, over every level of the build
//                              (goal <= 100)
//   frame_ms_p99               the 99th-percentile frame while the bot plays the first 10 levels, or as many as
//                              the build has; the bot's own look at the world is inside the time (goal <= 2)
//   peak_rss_mb                the process's peak resident memory at the end (goal <= 150)
// The lines starting with '#' say what was measured.
//
// Run: cmake --preset release && cmake --build --preset release --target bench_game && build/release/bench/bench_game

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/core_types.h"
#include "game/autoplay/autoplay_session.h"
#include "game/game_types.h"
#include "game/player/character.h"
#include "platform/content/content_database.h"
#include "platform/input/input.h"
#include "platform/platform_types.h"
#include "platform/base/log.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/world.h"
#include "platform/store/memory_store.h"
#include "platform/store/store.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float FRAME = 1.0f / 60.0f;
constexpr int LEVELS_PLAYED = 10;
constexpr int MAX_FRAMES_TO_FIRST_LEVEL = 10;

double Milliseconds(Clock::time_point since) { return std::chrono::duration<double, std::milli>(Clock::now() - since).count(); }

double Percentile(std::vector<double> times, double p)
{
    if (times.empty())
        return 0.0;
    std::sort(times.begin(), times.end());
    return times[std::min(times.size() - 1, static_cast<std::size_t>(p * static_cast<double>(times.size())))];
}

void LoadContent(platform::ContentDatabase& content, platform::Runtime& runtime)
{
    platform::ContentErrors errors;
    if (!content.Load(errors)) {
        std::fprintf(stderr, "content: %zu errors, the first: %s\n", errors.size(), errors.front().ToString().c_str());
        std::exit(2);
    }
    content.Install(runtime.GetWorld());
}

// From nothing to the first frame of the first level, then every level of the build loaded in turn.
void StartupAndLevelLoads(double& startupMs, double& levelLoadMaxMs)
{
    const Clock::time_point start = Clock::now();
    platform::RegisterPlatformTypes();
    Pelmora::Core::RegisterCoreTypes();
    Rolvand::Scripts::RegisterGameTypes();
    platform::Runtime runtime;
    platform::ContentDatabase content(ROLVAND_CONTENT_DIR);
    LoadContent(content, runtime);
    platform::MemoryStore store;
    platform::Store::SetCurrent(&store);
    platform::World& world = runtime.GetWorld();
    world.RequestLoad(0);
    int frames = 0;
    // The start scene's frame chooses the level; the frame after builds it and runs its first step.
    do {
        runtime.Frame(FRAME);
    } while (!Rolvand::Scripts::Character::Character::Instance() && ++frames < MAX_FRAMES_TO_FIRST_LEVEL);
    startupMs = Milliseconds(start);
    if (!Rolvand::Scripts::Character::Character::Instance())
        std::printf("# no level came up within %d frames of the start\n", MAX_FRAMES_TO_FIRST_LEVEL);

    levelLoadMaxMs = 0.0;
    std::string slowest;
    const int scenes = static_cast<int>(world.BuildList().size());
    for (int i = 1; i < scenes; ++i) {
        world.RequestLoad(i);
        const Clock::time_point loadStart = Clock::now();
        runtime.Frame(FRAME);
        const double ms = Milliseconds(loadStart);
        if (ms > levelLoadMaxMs) {
            levelLoadMaxMs = ms;
            slowest = world.BuildList()[static_cast<std::size_t>(i)];
        }
    }
    std::printf("# %d level scenes loaded; the slowest, %s, in %.2f ms\n", scenes - 1, slowest.c_str(), levelLoadMaxMs);
    runtime.AppQuit();
    platform::Store::SetCurrent(nullptr);
}

// The bot from a fresh start through the first levels of the catalogue, every frame timed.
std::vector<double> BotPlaying(int& attempts)
{
    platform::Runtime runtime;
    platform::ContentDatabase content(ROLVAND_CONTENT_DIR);
    LoadContent(content, runtime);
    platform::MemoryStore store;
    platform::Store::SetCurrent(&store);
    platform::Input::SetScreenSize(540, 960);
    runtime.GetWorld().RequestLoad(0);

    const int levels = std::min(LEVELS_PLAYED, static_cast<int>(runtime.GetWorld().BuildList().size()) - 1);
    Rolvand::Scripts::Autoplay::AutoplaySession session(runtime, levels, FRAME);
    session.OnResult = [](const Rolvand::Scripts::Autoplay::AutoplayResult& r) { std::printf("# %s\n", r.Line().c_str()); };
    std::vector<double> times;
    for (;;) {
        const Clock::time_point frameStart = Clock::now();
        const bool more = session.Frame();
        times.push_back(Milliseconds(frameStart));
        if (!more)
            break;
    }
    std::printf("# %s over %zu frames\n", session.Summary().c_str(), times.size());
    attempts = levels;
    runtime.AppQuit();
    platform::Store::SetCurrent(nullptr);
    return times;
}

}  // namespace

int main()
{
    platform::Log::SetEcho(false);
    double startupMs = 0.0;
    double levelLoadMaxMs = 0.0;
    StartupAndLevelLoads(startupMs, levelLoadMaxMs);
    int attempts = 0;
    const std::vector<double> frames = BotPlaying(attempts);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);

    std::printf("# bot frames: %d attempts, median %.3f ms, max %.3f ms\n", attempts, Percentile(frames, 0.5),
        Percentile(frames, 1.0));
    std::printf("startup_to_first_frame_ms: %.1f\n", startupMs);
    std::printf("level_load_ms_max: %.1f\n", levelLoadMaxMs);
    std::printf("frame_ms_p99: %.3f\n", Percentile(frames, 0.99));
    std::printf("peak_rss_mb: %.1f\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    return 0;
}
