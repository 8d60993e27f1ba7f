// The runtime's own costs: dispatching the frame step, resuming routines, finding what the pointer is over in
// the UI, and writing the store. Prints `name: value` lines; every ratio is against a baseline measured in the
// same run.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_report.h"
#include "bench/store_latency.h"
#include "platform/platform_types.h"
#include "platform/base/log.h"
#include "platform/input/input.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"

namespace {

constexpr int BEHAVIOURS = 10'000;
constexpr int ROUTINES = 10'000;
// Small enough that no physics step falls due while the frame step is measured.
constexpr float FRAME_TIME = 0.0001f;

// A behaviour whose frame step only bumps a counter, so the figure is the cost of reaching it, not of its work.
// It overrides OnFrame and nothing else, as most behaviours of the game do.
std::uint64_t g_steps = 0;

class Counter final : public platform::Behaviour {
protected:
    void OnFrame() override { ++g_steps; }
};

struct World {
    std::unique_ptr<platform::Runtime> runtime;
    std::vector<Counter*> counters;

    explicit World(int behaviours)
    {
        platform::RuntimeSettings settings;
        settings.fixedDeltaTime = 1000.0f;  // never due: only the frame step is measured
        runtime = std::make_unique<platform::Runtime>(settings);
        for (int i = 0; i < behaviours; ++i)
            counters.push_back(&platform::SceneObject::Create("m").AddComponent<Counter>());
        runtime->Frame(FRAME_TIME);  // start them
    }
};

// Both sides of the dispatch figure run on this one world: the same behaviours at the same addresses, so the
// figure does not move with where the allocator happened to put a second world's objects. Any other benchmark
// lets it go first (one runtime at a time).
std::unique_ptr<World> g_dispatchWorld;

World& DispatchWorld()
{
    if (!g_dispatchWorld)
        g_dispatchWorld = std::make_unique<World>(BEHAVIOURS);
    return *g_dispatchWorld;
}

void ReleaseDispatchWorld() { g_dispatchWorld.reset(); }

// Refuses a figure whose two sides did not do the same work: every behaviour stepped once per frame on each.
void CheckSteps(benchmark::State& state, std::uint64_t before)
{
    const std::uint64_t expected = static_cast<std::uint64_t>(state.iterations()) * BEHAVIOURS;
    if (g_steps - before != expected)
        state.SkipWithError("the behaviours were not each stepped once per frame");
}

void FrameThroughRuntime(benchmark::State& state)
{
    World& world = DispatchWorld();
    const std::uint64_t before = g_steps;
    for (auto _ : state)
        world.runtime->Frame(FRAME_TIME);
    CheckSteps(state, before);
}

// The baseline: the same hook on the same objects, through a plain loop of virtual calls.
void FrameAsPlainLoop(benchmark::State& state)
{
    World& world = DispatchWorld();
    const std::vector<platform::Behaviour*> behaviours(world.counters.begin(), world.counters.end());
    const std::uint64_t before = g_steps;
    for (auto _ : state)
        for (platform::Behaviour* b : behaviours)
            platform::BehaviourHooks::Frame(*b);
    CheckSteps(state, before);
}

platform::Routine Waiter()
{
    while (true)
        co_await platform::NextFrame();
}

class Host final : public platform::Behaviour {};

void FrameWithRoutines(benchmark::State& state)
{
    ReleaseDispatchWorld();
    World world(0);
    Host& host = platform::SceneObject::Create("host").AddComponent<Host>();
    for (int i = 0; i < state.range(0); ++i)
        host.StartRoutine(Waiter());
    world.runtime->Frame(FRAME_TIME);
    for (auto _ : state)
        world.runtime->Frame(FRAME_TIME);
}

// A screen of the size of the game's menus: panels under groups, each with a row of images, and the pointer over
// the first image of the first panel, so that every element above it is tried first.
constexpr int UI_PANELS = 12;
constexpr int UI_IMAGES_PER_PANEL = 10;
const glm::vec2 UI_POINTER{60.0f, 60.0f};

struct UiScreen {
    World world{(ReleaseDispatchWorld(), 0)};
    platform::UiSystem* ui = nullptr;
    platform::Component* expected = nullptr;

    UiScreen()
    {
        platform::Input::SetScreenSize(1080, 1920);
        auto& canvasObject = platform::SceneObject::Create("canvas");
        canvasObject.AddComponent<platform::Canvas>();
        for (int p = 0; p < UI_PANELS; ++p) {
            auto& panel = platform::SceneObject::Create("panel", &canvasObject.GetTransform());
            auto& rect = panel.AddComponent<platform::RectTransform>();
            rect.AnchorMin = {0.0f, 0.0f};
            rect.AnchorMax = {1.0f, 1.0f};
            rect.SizeDelta = {0.0f, 0.0f};
            panel.AddComponent<platform::CanvasGroup>();
            for (int i = 0; i < UI_IMAGES_PER_PANEL; ++i) {
                auto& image = platform::SceneObject::Create("image", &panel.GetTransform());
                auto& r = image.AddComponent<platform::RectTransform>();
                r.AnchorMin = r.AnchorMax = r.Pivot = {0.0f, 0.0f};
                // The first panel's first image under the pointer, the rest further up the screen.
                r.AnchoredPosition = {100.0f * static_cast<float>(i), p == 0 ? 0.0f : 1000.0f};
                r.SizeDelta = {90.0f, 90.0f};
                platform::Image& graphic = image.AddComponent<platform::Image>();
                if (p == 0 && i == 0)
                    expected = &graphic;
            }
        }
        ui = &world.runtime->Service<platform::UiSystem>();
        world.runtime->Frame(FRAME_TIME);
    }
};

// The kept list of hit targets, as the event system asks it every frame.
void UiHitKept(benchmark::State& state)
{
    UiScreen screen;
    for (auto _ : state) {
        platform::Component* hit = screen.ui->HitAt(UI_POINTER);
        benchmark::DoNotOptimize(hit);
        if (hit != screen.expected) {
            state.SkipWithError("the pointer is not over the first image");
            break;
        }
    }
}

// The baseline: the same question answered by walking the canvases for their elements.
void UiHitWalked(benchmark::State& state)
{
    UiScreen screen;
    for (auto _ : state) {
        const std::vector<platform::UiElement> elements = screen.ui->Collect();
        const platform::UiElement* hit = platform::UiSystem::Raycast(elements, UI_POINTER);
        benchmark::DoNotOptimize(hit);
        if (!hit || hit->component != screen.expected) {
            state.SkipWithError("the pointer is not over the first image");
            break;
        }
    }
}

// Keeps each benchmark's time per iteration, in nanoseconds, by name.
class Collector final : public benchmark::ConsoleReporter {
public:
    // Plain text, so the figures below stand on lines of their own.
    Collector() : ConsoleReporter(OO_Tabular) {}

    std::map<std::string, double> nanoseconds;

    // NaN for a benchmark that did not finish, so its figure is refused.
    double Get(const std::string& name) const
    {
        const auto it = nanoseconds.find(name);
        return it == nanoseconds.end() ? std::nan("") : it->second;
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (!r.error_occurred && (r.run_type == Run::RT_Aggregate ? r.aggregate_name == "median" : true))
                nanoseconds[r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args)] =
                    r.GetAdjustedRealTime();
    }
};

}  // namespace

int main(int argc, char** argv)
{
    platform::Log::SetEcho(false);
    platform::RegisterPlatformTypes();
    const int repetitions = bench::Scaled(5, 1);
    const double minTime = bench::ShortRun() ? 0.01 : 0.0;
    auto settle = [&](benchmark::internal::Benchmark* b) {
        b->Repetitions(repetitions)->ReportAggregatesOnly(true);
        if (minTime > 0.0)
            b->MinTime(minTime);
    };
    settle(benchmark::RegisterBenchmark("frame_runtime", FrameThroughRuntime));
    settle(benchmark::RegisterBenchmark("frame_plain", FrameAsPlainLoop));
    settle(benchmark::RegisterBenchmark("frame_routines", FrameWithRoutines)->Arg(0)->Arg(ROUTINES));
    settle(benchmark::RegisterBenchmark("ui_hit_kept", UiHitKept));
    settle(benchmark::RegisterBenchmark("ui_hit_walked", UiHitWalked));
    benchmark::Initialize(&argc, argv);
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    ReleaseDispatchWorld();
    benchmark::Shutdown();

    const double runtimeNs = collector.Get("frame_runtime");
    const double plainNs = collector.Get("frame_plain");
    const double resumeNs =
        (collector.Get("frame_routines/" + std::to_string(ROUTINES)) - collector.Get("frame_routines/0")) / ROUTINES;
    const std::string dir = (std::filesystem::temp_directory_path() / "rolvand-bench-store").string();
    std::filesystem::create_directories(dir);
    const double p99 = MeasureStoreWriteP99Us(dir, bench::Scaled(2000, 200));
    std::filesystem::remove_all(dir);

    bench::Figure("dispatch_ratio", runtimeNs / plainNs);
    bench::Figure("dispatch_ns_per_behaviour", runtimeNs / BEHAVIOURS, "%.2f");
    bench::Figure("plain_ns_per_behaviour", plainNs / BEHAVIOURS, "%.2f");
    bench::Figure("routine_resume_ns", resumeNs, "%.1f");
    const double uiKeptNs = collector.Get("ui_hit_kept");
    bench::Figure("ui_hit_ns", uiKeptNs, "%.0f");
    bench::Figure("ui_hit_over_walk", uiKeptNs / collector.Get("ui_hit_walked"));
    bench::Figure("store_write_p99_us", p99, "%.0f");
    return bench::ExitCode();
}
