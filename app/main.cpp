// rolvand: the desktop window, the headless runner and the tools, chosen by the command line.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <exception>
#include <future>
#include <iostream>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/automation.h"
#include "app/autoplay_runner.h"
#include "app/explore_runner.h"
#include "app/command_line.h"
#include "app/offscreen.h"
#ifdef __EMSCRIPTEN__
#include "app/page_app.h"
#endif
#include "app/session.h"
#include "app/window_app.h"
#include "core/core_types.h"
#include "game/game_types.h"
#include "game/level/level_manager.h"
#include "game/level/level_checker.h"
#include "platform/content/content_database.h"
#include "platform/platform_types.h"
#include "platform/base/log.h"
#include "platform/base/threads.h"
#include "platform/runtime/runtime.h"
#include "platform/services/attribution_service.h"
#include "platform/store/memory_store.h"
#include "platform/store/sqlite_store.h"
#include "platform/store/store.h"
#include "platform/ui/ui_atlas.h"

namespace {

constexpr int EXIT_OK = 0;
constexpr int EXIT_RUNTIME_ERROR = 1;
constexpr int EXIT_BAD_INPUT = 2;
constexpr float HEADLESS_FRAME_TIME = 1.0f / 60.0f;

// Whether the program tears the game down piece by piece when a run ends. It need not: once the store is closed
// nothing is left to save, and the system takes a whole process back far faster than the world, the scene, the
// physics and the GL context are freed one by one (tens of milliseconds of a start-and-screenshot run). A build
// with a leak checker still does, so that the checker sees what is left.
#ifndef __has_feature
#define __has_feature(x) 0
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__EMSCRIPTEN__) || __has_feature(address_sanitizer) || \
    __has_feature(leak_sanitizer)
constexpr bool TEAR_DOWN_AT_EXIT = true;
#else
constexpr bool TEAR_DOWN_AT_EXIT = false;
#endif

volatile std::sig_atomic_t g_stop = 0;

void RequestStop(int) { g_stop = 1; }

void RegisterTypes()
{
    platform::RegisterPlatformTypes();
    Pelmora::Core::RegisterCoreTypes();
    Rolvand::Scripts::RegisterGameTypes();
}

int CheckContent(const std::string& contentDir)
{
    platform::Runtime runtime;
    platform::ContentDatabase content(contentDir);
    platform::ContentErrors errors = content.CheckAll();
    // The levels are opened only when every file reads: a broken file would be reported again by each level.
    if (errors.empty()) {
        content.Install(runtime.GetWorld());
        Rolvand::Scripts::LevelDatas::CatalogueFigures figures;
        Rolvand::Scripts::LevelDatas::CheckLevels(runtime, errors, &figures);
        std::printf("%s", figures.Table().c_str());
    }
    for (const platform::ContentError& e : errors)
        std::printf("%s\n", e.ToString().c_str());
    if (errors.empty()) {
        std::printf("content: no errors\n");
        return EXIT_OK;
    }
    std::printf("content: %zu error%s\n", errors.size(), errors.size() == 1 ? "" : "s");
    return EXIT_BAD_INPUT;
}

// The progress store: a file in the data folder, or memory when no file can be kept (said once in the log).
std::unique_ptr<platform::KeyValueStore> OpenStore(const std::string& dataDir)
{
    const std::string path = (std::filesystem::path(dataDir) / "store.db").string();
    if (auto store = platform::SqliteStore::Open(path))
        return store;
    platform::Log::Warning("Progress will not be saved: no store could be opened at " + path);
    return std::make_unique<platform::MemoryStore>(true);
}

// `finished` receives the session of a run that went to its end, its store closed, for the caller to drop.
int Run(const rolvand::app::CommandLine& cl, std::unique_ptr<rolvand::app::Session>& finished)
{
    const std::string contentDir = cl.contentDir.empty() ? ROLVAND_CONTENT_DIR : cl.contentDir;
    if (!std::filesystem::is_directory(contentDir)) {
        std::fprintf(stderr, "rolvand: no content folder at %s\n", contentDir.c_str());
        return EXIT_BAD_INPUT;
    }
    if (cl.checkContent) {
        platform::Log::SetEchoInfo(false);
        return CheckContent(contentDir);
    }
    platform::RuntimeSettings settings;
    settings.seed = cl.seed;
    // A screenshot draws offscreen, so it renders even on a machine that is otherwise headless.
    settings.headless = cl.headless && (cl.screenshot.empty() || cl.autoplay);
    // `--headless` means no sound too, even when a screenshot makes the runtime draw.
    settings.sound = !cl.headless;
    const bool offscreenShot = !cl.screenshot.empty() && !cl.automation && !cl.explore && !cl.autoplay;
    // What the first drawn frame needs and the content does not, made meanwhile on threads of their own: the
    // offscreen context, and the UI atlas (its sprites painted and its font baked on the CPU).
    std::optional<rolvand::app::PendingOffscreen> offscreen;
    if (offscreenShot)
        offscreen.emplace();
    std::future<void> atlas;
    if (!settings.headless && platform::THREADS_AVAILABLE)
        atlas = std::async(std::launch::async, [] {
            platform::UiAtlas::Get();
#ifdef __GLIBC__
            // The painting's scratch pictures were this thread's: its heap would keep them for the process.
            malloc_trim(0);
#endif
        });
    auto session = std::make_unique<rolvand::app::Session>(settings, contentDir);
    platform::Runtime& runtime = session->runtime;

    platform::ContentDatabase& content = session->content;
    platform::ContentErrors errors;
    if (!content.Load(errors)) {
        for (const platform::ContentError& e : errors)
            std::fprintf(stderr, "%s\n", e.ToString().c_str());
        std::fprintf(stderr, "rolvand: the content has errors; see rolvand --check-content\n");
        return EXIT_BAD_INPUT;
    }
    content.Install(runtime.GetWorld());

    // The bot plays from a fresh start and leaves the player's progress alone; so does the explorer, unless it is
    // given a data folder of its own to play on.
    const bool memoryStore = cl.autoplay || (cl.explore && cl.dataDir.empty());
    session->store = memoryStore
        ? std::make_unique<platform::MemoryStore>()
        : OpenStore(cl.dataDir.empty() ? rolvand::app::DefaultDataDirectory() : cl.dataDir);
    platform::Store::SetCurrent(session->store.get());

    if (cl.events) {
        for (const platform::TrackedEvent& e : platform::ListTrackedEvents())
            std::printf("%lld %s %s\n", e.id, e.time.c_str(), e.token.c_str());
        platform::Store::SetCurrent(nullptr);
        return EXIT_OK;
    }

    platform::World& world = runtime.GetWorld();
    std::error_code missing;
    if (!cl.scene.empty() &&
        !std::filesystem::is_regular_file(std::filesystem::path(contentDir) / "scenes" / (cl.scene + ".json"), missing)) {
        std::fprintf(stderr, "rolvand: no scene '%s' in %s/scenes\n", cl.scene.c_str(), contentDir.c_str());
        platform::Store::SetCurrent(nullptr);
        return EXIT_BAD_INPUT;
    }
    // Level K is the K-th level of the build, as the HUD counts them ("SEVİYE K").
    const int levels = static_cast<int>(world.BuildList().size()) - 1;
    if (cl.level > levels) {
        std::fprintf(stderr, "rolvand: --level %d is not in the build (levels 1 to %d)\n", cl.level, levels);
        platform::Store::SetCurrent(nullptr);
        return EXIT_BAD_INPUT;
    }
    // The level manager plays it: the HUD, the stored progress and the next level follow from there.
    if (cl.level > 0)
        Rolvand::Scripts::Managers::LevelManager::StartAt(cl.level - 1);
    // Every start goes through the start scene, whose managers (progress, sound, services) live for the process;
    // a scene asked for by name then replaces the level they chose.
    world.RequestLoad(0);
    const bool otherScene = !cl.scene.empty() && cl.scene != world.BuildList().front();
    // A scene asked for at start that cannot be built is bad content: the program says so and stops (exit 2)
    // instead of running an empty scene. Loaded here, not in the first frame, so that can be known.
    world.ApplyPendingLoad();
    if (otherScene && !world.LastLoadFailed()) {
        runtime.Frame(HEADLESS_FRAME_TIME);
        world.RequestLoadFile(cl.scene);
        world.ApplyPendingLoad();
    }
    if (world.LastLoadFailed()) {
        std::fprintf(stderr, "rolvand: the scene '%s' could not be built; see the log above or rolvand --check-content\n",
            world.ActiveScene().Name().c_str());
        platform::Store::SetCurrent(nullptr);
        return EXIT_BAD_INPUT;
    }

    int result = EXIT_OK;
    if (cl.automation) {
        // Answers go to standard output, so the log stays on standard error.
        result = rolvand::app::RunAutomation(runtime, std::cin, std::cout);
    } else if (cl.explore) {
        result = rolvand::app::RunExplore(runtime, cl.steps >= 0 ? cl.steps : rolvand::app::DEFAULT_EXPLORE_STEPS, cl.seed, memoryStore ? "in memory" : "in " + cl.dataDir,
            !memoryStore, std::cout);
    } else if (cl.autoplay) {
        result = rolvand::app::RunAutoplay(runtime, cl.levels, std::cout, cl.frames, cl.screenshot);
    } else if (offscreenShot) {
        if (!rolvand::app::RenderOffscreen(runtime, *offscreen, cl.frames > 0 ? cl.frames : 1, cl.screenshot))
            result = EXIT_RUNTIME_ERROR;
        runtime.AppQuit();
#ifdef __EMSCRIPTEN__
    } else if (!cl.headless) {
        // The browser runs the page's loop after main has returned: the session goes with it.
        return rolvand::app::RunPage(std::move(session));
#endif
    } else if (!cl.headless) {
        rolvand::app::WindowOptions options;
        options.maxFrames = cl.frames;
        result = rolvand::app::RunWindow(runtime, options);
    } else {
        std::signal(SIGINT, RequestStop);
        std::signal(SIGTERM, RequestStop);
        if (cl.frames == 0)
            platform::Log::Info("Running headless; Ctrl+C stops");
        for (int frame = 0; !g_stop && (cl.frames == 0 || frame < cl.frames); ++frame)
            runtime.Frame(HEADLESS_FRAME_TIME);
        runtime.AppQuit();
    }
    platform::Store::SetCurrent(nullptr);
    session->store.reset();
    finished = std::move(session);
    return result;
}
}  // namespace

int main(int argc, char** argv)
{
    std::string error;
    const auto cl = rolvand::app::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!cl) {
        std::fprintf(stderr, "rolvand: %s\n\n%s", error.c_str(), rolvand::app::Usage().c_str());
        return EXIT_BAD_INPUT;
    }
    if (cl->help) {
        std::printf("%s", rolvand::app::Usage().c_str());
        return EXIT_OK;
    }
    try {
        RegisterTypes();
        std::unique_ptr<rolvand::app::Session> finished;
        const int result = Run(*cl, finished);
        if (finished && !TEAR_DOWN_AT_EXIT) {
            std::cout.flush();
            std::fflush(nullptr);
            std::_Exit(result);
        }
        return result;
    } catch (const std::filesystem::filesystem_error& e) {
        // The content folder or the data folder cannot be walked (a symbolic link loop, a permission).
        std::fprintf(stderr, "rolvand: %s\n", e.what());
        return EXIT_BAD_INPUT;
    } catch (const std::exception& e) {
        platform::Log::Error(std::string("rolvand stopped: ") + e.what());
        return EXIT_RUNTIME_ERROR;
    }
}
