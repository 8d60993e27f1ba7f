// The game's own benchmark, on the shipped content, each figure taken the way a player meets it:
//   startup_headless_ms        the whole program (`rolvand --headless --frames 2`, spawned, on a fresh data
//                              folder with a real store) from its start to the end of the first level's first
//                              frame, and out (goal <= 50); the median of a few runs
//   startup_drawn_ms           the same with the first frame drawn offscreen and saved (`--screenshot`)
//   startup_drawn_over_bare    that / a bare program that makes the same offscreen context, compiles the same
//                              shaders, reads the frame back and saves the game's own first picture (the same
//                              pixels, so the same compression work) (goal <= 1.5)
//   level_load_ms_max          in this process, on a real store in a temporary folder: the slowest level load
//                              through the level manager (complete the level, load the next: its store writes,
//                              then the frame that builds the scene), over the catalogue (goal <= 100)
//   frame_ms_p99               the 99th-percentile game frame (the runtime's own Frame, the bot's look at the
//                              world and its finger excluded) while the bot plays the first 10 levels on a real
//                              store (goal <= 0.5). The bot plays them three times over (once in a short run),
//                              the same frames each time; each frame's time is its median over the three, so that
//                              a slow spell of the machine that caught a frame once does not count as its cost
//   bot_frame_ms_p99           the same frames with the bot's own work, for comparison
//   peak_rss_mb                the largest peak resident memory of the headless play (this process) and of the
//                              drawn start (goal <= 150)
// A figure is refused when its setup is not what it claims (no level came up, the bot played fewer levels...).
// The lines starting with '#' say what was measured.
//
// Run: cmake --preset release && cmake --build --preset release --target bench_game rolvand &&
//      build/release/bench/bench_game

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <GLES3/gl3.h>
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_report.h"
#include "core/core_types.h"
#include "game/autoplay/autoplay_session.h"
#include "game/game_types.h"
#include "game/level/level_manager.h"
#include "game/player/character.h"
#include "platform/content/content_database.h"
#include "platform/graphics/gl_program.h"
#include "platform/graphics/offscreen_target.h"
#include "platform/graphics/renderer_shaders.h"
#include "platform/input/input.h"
#include "platform/platform_types.h"
#include "platform/base/log.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/world.h"
#include "platform/store/sqlite_store.h"
#include "platform/store/store.h"
#include "platform/ui/ui_shaders.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;
using Rolvand::Scripts::Character::Character;
constexpr float FRAME = 1.0f / 60.0f;
constexpr int LEVELS_PLAYED = 10;
constexpr int MAX_FRAMES_TO_FIRST_LEVEL = 10;
constexpr int WIDTH = 540;
constexpr int HEIGHT = 960;

double Milliseconds(Clock::time_point since) { return std::chrono::duration<double, std::milli>(Clock::now() - since).count(); }

// A folder of its own under the system's temporary folder, removed with it.
struct TempFolder {
    fs::path path;
    explicit TempFolder(const std::string& name)
        : path(fs::temp_directory_path() / ("rolvand-bench-" + name + "-" + std::to_string(getpid())))
    {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempFolder()
    {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// --- Whole processes ---------------------------------------------------------------------------------------

struct Process {
    double milliseconds = std::nan("");
    double peakRssMb = 0.0;
    int exitCode = -1;
};

// Runs `argv` to its end with standard input from `input` (or nothing) and standard output into `output` (or
// nowhere); the time is from the spawn to the exit.
Process Spawn(const std::vector<std::string>& argv, const std::string& input = "/dev/null",
    const std::string& output = "/dev/null")
{
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    Process p;
    pid_t pid = 0;
    const Clock::time_point start = Clock::now();
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return p;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return p;
    p.milliseconds = Milliseconds(start);
    p.peakRssMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    p.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return p;
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Whether two frames of a fresh start are the start scene's and the first level's: automation lists the
// level's character after them.
bool TwoFramesReachTheFirstLevel(const std::string& program, std::string& why)
{
    TempFolder folder("check");
    const fs::path commands = folder.path / "commands.jsonl";
    const fs::path answers = folder.path / "answers.jsonl";
    std::ofstream(commands) << "{\"cmd\": \"step\", \"frames\": 2}\n{\"cmd\": \"list\", \"type\": \"Character\"}\n";
    const Process p = Spawn({program, "--headless", "--automation", "--data-dir", (folder.path / "data").string()},
        commands.string(), answers.string());
    const std::string text = ReadFile(answers);
    if (p.exitCode != 0)
        why = "rolvand --automation exited with " + std::to_string(p.exitCode);
    else if (text.find("\"Character\"") == std::string::npos)
        why = "after two frames no level's character is up: " + text;
    return why.empty();
}

// The bare program of the drawn start's baseline: the same offscreen context, the same shaders compiled, linked
// and drawn with once, the frame read back, and the game's own first picture (raw RGBA, made before the timing) saved in its
// place. A cleared frame would compress far faster than the game's and flatter the baseline. Exit 0 when it all
// worked.
int BareProgram(const std::string& png, const std::string& reference)
{
    std::string error;
    auto target = platform::OffscreenTarget::Create(WIDTH, HEIGHT, error);
    if (!target)
        return 1;
    using namespace platform::shaders;
    const unsigned programs[] = {
        platform::BuildGlProgram(std::string(INSTANCE_INPUTS) + LIT_VERTEX, LIT_FRAGMENT, "bare"),
        platform::BuildGlProgram(std::string(INSTANCE_INPUTS) + SHADOW_VERTEX, SHADOW_FRAGMENT, "bare"),
        platform::BuildGlProgram(LINE_VERTEX, LINE_FRAGMENT, "bare"),
        platform::BuildGlProgram(platform::ui_shaders::VERTEX_SHADER, platform::ui_shaders::FRAGMENT_SHADER, "bare"),
    };
    glBindFramebuffer(GL_FRAMEBUFFER, target->Framebuffer());
    glClearColor(0.4f, 0.6f, 0.9f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // A driver compiles a program for real at its first draw: one draw with each, as the game's first frame does.
    for (unsigned p : programs) {
        glUseProgram(p);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    glFinish();
    std::vector<std::uint8_t> pixels = target->ReadPixels();
    std::ifstream in(reference, std::ios::binary);
    in.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
    if (in.gcount() != static_cast<std::streamsize>(pixels.size()))
        return 1;
    const bool saved = platform::WritePng(png, WIDTH, HEIGHT, pixels);
    for (unsigned p : programs)
        if (!p)
            return 1;
    return saved ? 0 : 1;
}

// The game's first drawn picture as raw RGBA of the bench's size, for the bare program to save. False when the
// drawn start gave none.
bool MakeReferencePicture(const std::string& program, const fs::path& folder, std::string& why)
{
    const fs::path png = folder / "reference.png";
    const Process d = Spawn({program, "--headless", "--frames", "2", "--data-dir", (folder / "data").string(),
        "--screenshot", png.string()});
    int width = 0, height = 0, channels = 0;
    stbi_uc* pixels = d.exitCode == 0 ? stbi_load(png.string().c_str(), &width, &height, &channels, 4) : nullptr;
    if (!pixels || width != WIDTH || height != HEIGHT) {
        why = "the drawn start gave no " + std::to_string(WIDTH) + " x " + std::to_string(HEIGHT) + " picture";
        stbi_image_free(pixels);
        return false;
    }
    std::ofstream out(folder / "reference.rgba", std::ios::binary);
    out.write(reinterpret_cast<const char*>(pixels), static_cast<std::streamsize>(width) * height * 4);
    stbi_image_free(pixels);
    return static_cast<bool>(out);
}

struct Startup {
    double headlessMs = std::nan("");
    double drawnMs = std::nan("");
    double bareMs = std::nan("");
    double drawnPeakRssMb = 0.0;
    std::string why;
};

// Fresh data folders every time: the first start of a new player, store file made on the way.
Startup WholeProcessStartup(const std::string& program, const std::string& self)
{
    Startup s;
    if (!TwoFramesReachTheFirstLevel(program, s.why))
        return s;
    TempFolder reference("reference");
    if (!MakeReferencePicture(program, reference.path, s.why))
        return s;
    const std::string referencePixels = (reference.path / "reference.rgba").string();
    std::vector<double> headless, drawn, bare;
    // Alternated, so that the machine's load weighs on all three alike.
    for (int run = 0; run < bench::Scaled(7, 1); ++run) {
        TempFolder folder("startup");
        const std::string data = (folder.path / "data").string();
        const Process h = Spawn({program, "--headless", "--frames", "2", "--data-dir", data});
        const Process d = Spawn({program, "--headless", "--frames", "2", "--data-dir", data + "-drawn", "--screenshot",
            (folder.path / "first.png").string()});
        const Process b = Spawn({self, "--bare-program", (folder.path / "bare.png").string(), referencePixels});
        if (h.exitCode != 0 || d.exitCode != 0 || b.exitCode != 0) {
            s.why = "a run failed (headless " + std::to_string(h.exitCode) + ", drawn " + std::to_string(d.exitCode) +
                    ", bare " + std::to_string(b.exitCode) + ")";
            return s;
        }
        if (!fs::exists(folder.path / "first.png") || fs::file_size(folder.path / "first.png") < 1000) {
            s.why = "the drawn start saved no picture";
            return s;
        }
        headless.push_back(h.milliseconds);
        drawn.push_back(d.milliseconds);
        bare.push_back(b.milliseconds);
        s.drawnPeakRssMb = std::max(s.drawnPeakRssMb, d.peakRssMb);
    }
    s.headlessMs = bench::Percentile(headless, 0.5);
    s.drawnMs = bench::Percentile(drawn, 0.5);
    s.bareMs = bench::Percentile(bare, 0.5);
    std::printf("# whole process, median of %zu: headless %.1f ms, drawn %.1f ms, bare program %.1f ms\n",
        headless.size(), s.headlessMs, s.drawnMs, s.bareMs);
    return s;
}

// --- In this process, on a real store ----------------------------------------------------------------------

struct Game {
    platform::Runtime runtime;
    platform::ContentDatabase content{ROLVAND_CONTENT_DIR};
    std::unique_ptr<platform::KeyValueStore> store;

    explicit Game(const fs::path& folder)
    {
        platform::ContentErrors errors;
        if (!content.Load(errors)) {
            std::fprintf(stderr, "content: %zu errors, the first: %s\n", errors.size(), errors.front().ToString().c_str());
            std::exit(2);
        }
        content.Install(runtime.GetWorld());
        store = platform::SqliteStore::Open((folder / "store.db").string());
        platform::Store::SetCurrent(store.get());
        platform::Input::SetScreenSize(WIDTH, HEIGHT);
        runtime.GetWorld().RequestLoad(0);
    }
    ~Game()
    {
        runtime.AppQuit();
        platform::Store::SetCurrent(nullptr);
    }
};

struct LevelLoads {
    double maxMs = std::nan("");
    std::string why;
};

// From the first level on, each level completed and the next loaded through the level manager, as the
// level-complete panel's button does; timed from the call to the end of the frame that builds the scene.
LevelLoads LevelLoadsThroughTheManager()
{
    TempFolder folder("levels");
    Game game(folder.path);
    if (!game.store)
        return {std::nan(""), "no store could be opened in " + folder.path.string()};
    int frames = 0;
    do {
        game.runtime.Frame(FRAME);
    } while (!Character::Instance() && ++frames < MAX_FRAMES_TO_FIRST_LEVEL);
    if (!Character::Instance())
        return {std::nan(""), "no level came up from the start scene"};

    auto& manager = Rolvand::Scripts::Managers::LevelManager::Instance();
    const int levels = static_cast<int>(game.runtime.GetWorld().BuildList().size()) - 1;
    LevelLoads result{0.0, {}};
    std::string slowest;
    int loaded = 0;
    for (int i = 1; i < std::min(levels, bench::Scaled(levels, 3)); ++i) {
        // By id: the new level's character may well sit where the old one's memory was.
        const auto before = Character::Instance()->Id();
        const Clock::time_point start = Clock::now();
        manager.CompleteLevel();
        manager.LoadLevel();
        game.runtime.Frame(FRAME);
        const double ms = Milliseconds(start);
        if (!Character::Instance() || Character::Instance()->Id() == before)
            return {std::nan(""), "level " + std::to_string(i + 1) + " did not come up"};
        ++loaded;
        if (ms > result.maxMs) {
            result.maxMs = ms;
            slowest = game.runtime.GetWorld().ActiveScene().Name();
        }
    }
    std::printf("# %d levels loaded through the level manager; the slowest, %s, in %.2f ms\n", loaded,
        slowest.c_str(), result.maxMs);
    return result;
}

struct Play {
    std::vector<double> gameMs;
    std::vector<double> botMs;
    std::string summary;  // the bot's line for the whole play
    std::string why;
};

// The bot from a fresh start through the first levels of the catalogue, every frame timed twice: the game's
// own frame, and the frame with the bot's work around it.
Play BotPlayingOnce()
{
    TempFolder folder("play");
    Game game(folder.path);
    Play play;
    if (!game.store) {
        play.why = "no store could be opened";
        return play;
    }
    const int levels =
        std::min(bench::Scaled(LEVELS_PLAYED, 1), static_cast<int>(game.runtime.GetWorld().BuildList().size()) - 1);
    Rolvand::Scripts::Autoplay::AutoplaySession session(game.runtime, levels, FRAME);
    session.OnResult = [](const Rolvand::Scripts::Autoplay::AutoplayResult& r) { std::printf("# %s\n", r.Line().c_str()); };
    for (;;) {
        const Clock::time_point frameStart = Clock::now();
        const bool more = session.Frame();
        play.botMs.push_back(Milliseconds(frameStart));
        play.gameMs.push_back(game.runtime.LastFrameSeconds() * 1000.0);
        if (!more)
            break;
    }
    play.summary = session.Summary();
    std::printf("# %s over %zu frames\n", play.summary.c_str(), play.gameMs.size());
    if (session.GaveUp() || static_cast<int>(session.Results().size()) < levels)
        play.why = "the bot played " + std::to_string(session.Results().size()) + " of " + std::to_string(levels) + " levels";
    return play;
}

// The same play a few times; every play must be the same run, frame for frame (the runtime seeds its generator).
Play BotPlaying()
{
    const int plays = bench::Scaled(3, 1);
    std::vector<std::vector<double>> game, bot;
    Play first;
    for (int i = 0; i < plays; ++i) {
        Play play = BotPlayingOnce();
        std::printf("# play %d: game frame p99 %.3f ms\n", i + 1, bench::Percentile(play.gameMs, 0.99));
        if (!play.why.empty())
            return play;
        if (i == 0)
            first = play;
        else if (play.gameMs.size() != first.gameMs.size() || play.summary != first.summary) {
            first.why = "the plays were not the same run";
            return first;
        }
        game.push_back(std::move(play.gameMs));
        bot.push_back(std::move(play.botMs));
    }
    first.gameMs = bench::FrameMedians(game);
    first.botMs = bench::FrameMedians(bot);
    return first;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--bare-program")
        return BareProgram(argv[2], argv[3]);

    platform::Log::SetEcho(false);
    platform::RegisterPlatformTypes();
    Pelmora::Core::RegisterCoreTypes();
    Rolvand::Scripts::RegisterGameTypes();

    const Startup startup = WholeProcessStartup(ROLVAND_PROGRAM, fs::read_symlink("/proc/self/exe").string());
    const LevelLoads loads = LevelLoadsThroughTheManager();
    const Play play = BotPlaying();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double selfPeakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    std::printf("# peak memory: headless play %.1f MB, drawn start %.1f MB\n", selfPeakMb, startup.drawnPeakRssMb);
    std::printf("# game frames: median %.3f ms, max %.3f ms; with the bot: median %.3f ms\n",
        bench::Percentile(play.gameMs, 0.5), bench::Percentile(play.gameMs, 1.0), bench::Percentile(play.botMs, 0.5));

    bench::Figure("startup_headless_ms", startup.headlessMs, "%.1f", startup.why);
    bench::Figure("startup_drawn_ms", startup.drawnMs, "%.1f", startup.why);
    bench::Figure("startup_drawn_over_bare", startup.drawnMs / startup.bareMs, "%.3f", startup.why);
    bench::Figure("level_load_ms_max", loads.maxMs, "%.1f", loads.why);
    bench::Figure("frame_ms_p99", bench::Percentile(play.gameMs, 0.99), "%.3f", play.why);
    bench::Figure("bot_frame_ms_p99", bench::Percentile(play.botMs, 0.99), "%.3f", play.why);
    bench::Figure("peak_rss_mb", std::max(selfPeakMb, startup.drawnPeakRssMb), "%.1f",
        startup.why.empty() ? "" : "the drawn start did not run: " + startup.why);
    return bench::ExitCode();
}
