// 500 humanoids of the demo scene, with shadows and the game's UI over them, drawn offscreen (EGL surfaceless).
// Prints `name: value` lines: draw_calls_500 (every draw of one frame: shadow pass, scene, transparent, immediate
// and the UI) and submit_ms_500 (CPU time of the render call that builds and submits one frame; the GPU's own
// time is excluded by waiting for it outside the measured span). build_ms_500 is the renderer's own share of
// that: gathering, culling and laying out the instances, before any GL call. The figures are refused when the
// scene is not 500 humanoids under a drawn UI.
//
// Mesa's software driver (llvmpipe) shades vertices inside the draw call, on the caller's thread; a GPU does that
// work on its own. So that submit_ms measures what this renderer asks of the CPU, not the software GPU, the
// benchmark runs Mesa's GL thread (mesa_glthread=true) unless the environment says otherwise: the calls are
// queued on the calling thread and carried out by the driver's own thread, as a phone's GPU driver does.
// driver_thread says whether that thread was running (looked up among the process's threads, not taken from the
// setting), render_mode names the way it ran. build_ms_500 is the median over every measured frame; frame_ms_500,
// for information, the median whole frame with the wait for the driver and the GPU. submit_ms_500_moving, also for
// information, is submit_ms_500 while every humanoid moves between frames: nothing of the last frame's instances
// can be kept then; build_ms_500_moving is its build_ms. submit_ms_500_nowait, for information, is the render call's time when frames follow each
// other as in the game's own loop, without waiting for the driver in between: NOWAIT_FRAMES frames back to back,
// the wait only after the last, each frame's call timed. A call that makes the driver catch up (a GL query)
// shows there as the whole previous frame's work.

#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_report.h"
#include "core/core_types.h"
#include "game/game_types.h"
#include "platform/content/content_database.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/graphics/offscreen_target.h"
#include "platform/graphics/renderer.h"
#include "platform/platform_types.h"
#include "platform/base/log.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/world.h"

namespace {

constexpr int HUMANOIDS = 500;
constexpr int COLUMNS = 25;

struct Scene {
    std::unique_ptr<platform::Runtime> runtime;
    std::unique_ptr<platform::ContentDatabase> content;
    std::unique_ptr<platform::OffscreenTarget> target;
    platform::Renderer* renderer = nullptr;
    int renderers = 0;
    int humanoids = 0;
    std::vector<platform::Transform*> crowd;  // the humanoids' roots
};

Scene* g_scene = nullptr;
std::vector<double> g_frameSeconds;  // every measured frame, the wait for the driver included
std::vector<double> g_buildMilliseconds;  // the renderer's own figure of every measured frame
std::vector<double> g_buildMovingMilliseconds;  // the same while the crowd moves
platform::Renderer::FrameStats g_stats;   // of the last frame of the still crowd

// Whether Mesa's GL thread runs: its queue's thread is named "<program>:gl0".
bool DriverThreadRunning()
{
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (std::getline(comm, name) && name.size() > 4 && name.compare(name.size() - 4, 4, ":gl0") == 0)
            return true;
    }
    return false;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return std::nan("");
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

bool Build(Scene& s)
{
    s.runtime = std::make_unique<platform::Runtime>();
    s.content = std::make_unique<platform::ContentDatabase>(ROLVAND_CONTENT_DIR);
    platform::ContentErrors errors;
    if (!s.content->Load(errors)) {
        std::fprintf(stderr, "bench_render: %zu content errors, the first: %s\n", errors.size(),
            errors.empty() ? "" : errors.front().ToString().c_str());
        return false;
    }
    s.content->Install(s.runtime->GetWorld());
    s.runtime->GetWorld().RequestLoadFile("demo");
    s.runtime->Frame(1.0f / 60.0f);

    platform::SceneObject* model = platform::FindObject("Humanoid 1");
    if (!model) {
        std::fprintf(stderr, "bench_render: the demo scene has no 'Humanoid 1'\n");
        return false;
    }
    for (int i = 0; i < HUMANOIDS; ++i) {
        const float x = (static_cast<float>(i % COLUMNS) - (COLUMNS - 1) * 0.5f) * 1.3f;
        const float z = static_cast<float>(i / COLUMNS) * 1.6f;
        platform::Instantiate(*model, {x, 0.0f, z}, platform::Transform::EulerToQuat({0, 180.0f + i * 7.0f, 0}));
    }
    // Only the copies stay: exactly 500 humanoids on the demo ground among its props.
    for (platform::SceneObject* root : s.runtime->GetWorld().ActiveScene().RootObjects())
        if (root->Name().rfind("Humanoid", 0) == 0 && root->Name().find("(") == std::string::npos &&
            root->Name() != model->Name())
            platform::DestroyImmediate(*root);
    platform::DestroyImmediate(*model);
    // The game's UI, as every level has it: its menu over the scene.
    if (platform::SceneObject* ui = s.content->Template("ui"))
        platform::Instantiate(*ui, glm::vec3(0.0f), glm::quat(1, 0, 0, 0));
    else
        std::fprintf(stderr, "bench_render: no 'ui' template\n");
    s.runtime->Frame(1.0f / 60.0f);

    std::string error;
    s.target = platform::OffscreenTarget::Create(540, 960, error);
    if (!s.target) {
        std::fprintf(stderr, "bench_render: %s\n", error.c_str());
        return false;
    }
    s.renderer = &s.runtime->Service<platform::Renderer>();
    s.renderer->SetTarget(s.target->Framebuffer(), 540, 960);
    s.renderers = static_cast<int>(platform::MeshRenderer::AllEnabled().size());
    for (platform::SceneObject* root : s.runtime->GetWorld().ActiveScene().RootObjects())
        if (root->ActiveInHierarchy() && root->Name().rfind("Humanoid", 0) == 0) {
            ++s.humanoids;
            s.crowd.push_back(&root->GetTransform());
        }
    return true;
}

void RenderFrame500(benchmark::State& state)
{
    Scene& s = *g_scene;
    for (int i = 0; i < 3; ++i)  // the renderer's instance buffers, used in turn, each written once
        s.renderer->RenderFrame();
    glFinish();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        s.renderer->RenderFrame();
        const auto end = std::chrono::steady_clock::now();
        glFinish();
        const auto finished = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        g_buildMilliseconds.push_back(s.renderer->LastFrame().buildMilliseconds);
        g_frameSeconds.push_back(std::chrono::duration<double>(finished - start).count());
    }
    g_stats = s.renderer->LastFrame();
}

// The same frame while the whole crowd walks: before each measured frame every humanoid steps (outside the
// measured span, as the game's own logic would), so the renderer recomputes every part's matrix and sends every
// instance again.
void RenderFrame500Moving(benchmark::State& state)
{
    Scene& s = *g_scene;
    float step = 0.0f;
    for (auto _ : state) {
        step = step > 0.0f ? -0.01f : 0.01f;
        for (platform::Transform* t : s.crowd)
            t->SetPosition(t->Position() + glm::vec3(step, 0.0f, 0.0f));
        const auto start = std::chrono::steady_clock::now();
        s.renderer->RenderFrame();
        const auto end = std::chrono::steady_clock::now();
        glFinish();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        g_buildMovingMilliseconds.push_back(s.renderer->LastFrame().buildMilliseconds);
    }
}

// Frames submitted back to back, as the game's loop does with no wait between them.
constexpr int NOWAIT_FRAMES = 4;

void RenderFrame500NoWait(benchmark::State& state)
{
    Scene& s = *g_scene;
    for (auto _ : state) {
        double seconds = 0.0;
        for (int i = 0; i < NOWAIT_FRAMES; ++i) {
            const auto start = std::chrono::steady_clock::now();
            s.renderer->RenderFrame();
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        glFinish();
        state.SetIterationTime(seconds / NOWAIT_FRAMES);
    }
}

class Collector final : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> seconds;

    double Get(const std::string& name) const
    {
        const auto it = seconds.find(name);
        return it == seconds.end() ? std::nan("") : it->second;
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            // The median of the repetitions, or the one run of a short run.
            if (!r.error_occurred && (r.run_type == Run::RT_Aggregate ? r.aggregate_name == "median"
                                                                      : !seconds.count(r.run_name.function_name)))
                seconds[r.run_name.function_name] = r.GetAdjustedRealTime();
    }
};

// A frame benchmark timed by hand (the wait for the driver stays outside), reported as its median.
void Register(const char* name, void (*frame)(benchmark::State&), int iterations, int repetitions)
{
    benchmark::RegisterBenchmark(name, frame)
        ->UseManualTime()
        ->Iterations(iterations)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(repetitions)
        ->ReportAggregatesOnly(true);
}

}  // namespace

int main(int argc, char** argv)
{
    setenv("mesa_glthread", "true", 0);
    // The log stays on (on standard error): a scene that does not load says why.
    platform::RegisterPlatformTypes();
    Pelmora::Core::RegisterCoreTypes();
    Rolvand::Scripts::RegisterGameTypes();
    Scene scene;
    if (!Build(scene)) {
        bench::Refuse("submit_ms_500", "the demo scene or the offscreen context could not be made");
        return bench::ExitCode();
    }
    g_scene = &scene;
    scene.renderer->RenderFrame();
    glFinish();
    const bool driverThread = DriverThreadRunning();
    Register("render_frame_500", RenderFrame500, bench::Scaled(20, 3), bench::Scaled(5, 1));
    Register("render_frame_500_moving", RenderFrame500Moving, bench::Scaled(20, 3), bench::Scaled(3, 1));
    Register("render_frame_500_nowait", RenderFrame500NoWait, bench::Scaled(10, 2), bench::Scaled(3, 1));
    benchmark::Initialize(&argc, argv);
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();

    const platform::Renderer::FrameStats stats = g_stats;
    std::printf("driver_thread: %d\n", driverThread ? 1 : 0);
    std::printf("render_mode: %s\n", driverThread ? "driver_thread" : "direct");
    std::printf("renderers_500: %d\n", scene.renderers);
    std::printf("instances_drawn_500: %d\n", stats.instancesDrawn);
    std::printf("shadow_casters_500: %d\n", stats.shadowCasters);
    std::printf("ui_draw_calls_500: %d\n", stats.overlayDrawCalls);
    std::string why;
    if (scene.humanoids != HUMANOIDS)
        why = std::to_string(scene.humanoids) + " humanoids in the scene, not " + std::to_string(HUMANOIDS);
    else if (stats.overlayDrawCalls == 0)
        why = "the UI drew nothing";
    else if (stats.instancesDrawn == 0)
        why = "no instance was drawn";
    bench::Figure("draw_calls_500", stats.drawCalls, "%.0f", why);
    bench::Figure("submit_ms_500", collector.Get("render_frame_500"), "%.3f", why);
    bench::Figure("build_ms_500", Median(g_buildMilliseconds), "%.3f", why);
    bench::Figure("frame_ms_500", Median(g_frameSeconds) * 1000.0, "%.3f", why);
    bench::Figure("submit_ms_500_moving", collector.Get("render_frame_500_moving"), "%.3f", why);
    bench::Figure("build_ms_500_moving", Median(g_buildMovingMilliseconds), "%.3f", why);
    bench::Figure("submit_ms_500_nowait", collector.Get("render_frame_500_nowait"), "%.3f", why);
    scene.renderer->ReleaseGpu();
    scene.target.reset();
    return bench::ExitCode();
}
