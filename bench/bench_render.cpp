// 500 humanoids of the demo scene, with shadows, drawn offscreen (EGL surfaceless). Prints `name: value` lines:
// draw_calls_500 (every draw of one frame: shadow pass, scene, transparent, immediate) and submit_ms_500 (CPU time
// of the render call that builds and submits one frame; the GPU's own time is excluded by waiting for it outside
// the measured span). build_ms_500 is the renderer's own share of that: gathering, culling and laying out the
// instances, before any GL call.
//
// Mesa's software driver (llvmpipe) shades vertices inside the draw call, on the caller's thread; a GPU does that
// work on its own. So that submit_ms measures what this renderer asks of the CPU, not the software GPU, the
// benchmark runs Mesa's GL thread (mesa_glthread=true) unless the environment says otherwise; driver_thread
// says which way it ran.

#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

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
};

Scene* g_scene = nullptr;

bool Build(Scene& s)
{
    s.runtime = std::make_unique<platform::Runtime>();
    s.content = std::make_unique<platform::ContentDatabase>(ROLVAND_CONTENT_DIR);
    platform::ContentErrors errors;
    if (!s.content->Load(errors))
        return false;
    s.content->Install(s.runtime->GetWorld());
    s.runtime->GetWorld().RequestLoadFile("demo");
    s.runtime->Frame(1.0f / 60.0f);

    platform::SceneObject* model = platform::FindObject("Humanoid 1");
    if (!model)
        return false;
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
    return true;
}

void RenderFrame500(benchmark::State& state)
{
    Scene& s = *g_scene;
    s.renderer->RenderFrame();
    glFinish();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        s.renderer->RenderFrame();
        const auto end = std::chrono::steady_clock::now();
        glFinish();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
}

class Collector final : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> seconds;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                seconds[r.run_name.function_name] = r.GetAdjustedRealTime();
    }
};

}  // namespace

int main(int argc, char** argv)
{
    setenv("mesa_glthread", "true", 0);
    const char* glthread = std::getenv("mesa_glthread");
    platform::Log::SetEcho(false);
    platform::RegisterPlatformTypes();
    Scene scene;
    if (!Build(scene)) {
        std::fprintf(stderr, "bench_render: the demo scene or the offscreen context could not be made\n");
        return 1;
    }
    g_scene = &scene;
    benchmark::RegisterBenchmark("render_frame_500", RenderFrame500)
        ->UseManualTime()
        ->Iterations(20)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
    benchmark::Initialize(&argc, argv);
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();

    const platform::Renderer::FrameStats stats = scene.renderer->LastFrame();
    std::printf("driver_thread: %d\n", glthread && std::string(glthread) == "true" ? 1 : 0);
    std::printf("renderers_500: %d\n", scene.renderers);
    std::printf("instances_drawn_500: %d\n", stats.instancesDrawn);
    std::printf("shadow_casters_500: %d\n", stats.shadowCasters);
    std::printf("draw_calls_500: %d\n", stats.drawCalls);
    std::printf("submit_ms_500: %.3f\n", collector.seconds["render_frame_500"]);
    std::printf("build_ms_500: %.3f\n", stats.buildMilliseconds);
    scene.renderer->ReleaseGpu();
    scene.target.reset();
    return 0;
}
