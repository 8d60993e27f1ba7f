// The runtime's own costs: dispatching the frame step, resuming routines and writing the store.
// Prints `name: value` lines; every ratio is against a baseline measured in the same run.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/store_latency.h"
#include "platform/platform_types.h"
#include "platform/base/log.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/world.h"

namespace {

constexpr int BEHAVIOURS = 10'000;
constexpr int ROUTINES = 10'000;
// Small enough that no physics step falls due while the frame step is measured.
constexpr float FRAME_TIME = 0.0001f;

// What a typical behaviour does in its frame step: moves its object a little.
class Mover final : public platform::Behaviour {
public:
    void Step() { OnFrame(); }

protected:
    void OnFrame() override { GetTransform().Translate({0.001f, 0.0f, 0.0005f}, platform::Space::World); }
};

// The same call through a plain virtual interface, for the baseline.
struct Steppable {
    virtual ~Steppable() = default;
    virtual void Step() = 0;
};
struct MoverCall final : Steppable {
    Mover* mover;
    explicit MoverCall(Mover* m) : mover(m) {}
    void Step() override { mover->Step(); }
};

struct World {
    std::unique_ptr<platform::Runtime> runtime;
    std::vector<Mover*> movers;

    explicit World(int behaviours)
    {
        platform::RuntimeSettings settings;
        settings.fixedDeltaTime = 1000.0f;  // never due: only the frame step is measured
        runtime = std::make_unique<platform::Runtime>(settings);
        for (int i = 0; i < behaviours; ++i)
            movers.push_back(&platform::SceneObject::Create("m").AddComponent<Mover>());
        runtime->Frame(FRAME_TIME);  // start them
    }
};

void FrameThroughRuntime(benchmark::State& state)
{
    World world(BEHAVIOURS);
    for (auto _ : state)
        world.runtime->Frame(FRAME_TIME);
}

void FrameAsPlainLoop(benchmark::State& state)
{
    World world(BEHAVIOURS);
    std::vector<std::unique_ptr<Steppable>> calls;
    for (Mover* m : world.movers)
        calls.push_back(std::make_unique<MoverCall>(m));
    for (auto _ : state)
        for (auto& c : calls)
            c->Step();
}

platform::Routine Waiter()
{
    while (true)
        co_await platform::NextFrame();
}

class Host final : public platform::Behaviour {};

void FrameWithRoutines(benchmark::State& state)
{
    World world(0);
    Host& host = platform::SceneObject::Create("host").AddComponent<Host>();
    for (int i = 0; i < state.range(0); ++i)
        host.StartRoutine(Waiter());
    world.runtime->Frame(FRAME_TIME);
    for (auto _ : state)
        world.runtime->Frame(FRAME_TIME);
}

// Keeps each benchmark's time per iteration, in nanoseconds, by name.
class Collector final : public benchmark::ConsoleReporter {
public:
    // Plain text, so the figures below stand on lines of their own.
    Collector() : ConsoleReporter(OO_Tabular) {}

    std::map<std::string, double> nanoseconds;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Aggregate ? r.aggregate_name == "median" : true)
                nanoseconds[r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args)] =
                    r.GetAdjustedRealTime();
    }
};

}  // namespace

int main(int argc, char** argv)
{
    platform::Log::SetEcho(false);
    platform::RegisterPlatformTypes();
    benchmark::RegisterBenchmark("frame_runtime", FrameThroughRuntime)->Repetitions(5)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("frame_plain", FrameAsPlainLoop)->Repetitions(5)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("frame_routines", FrameWithRoutines)
        ->Arg(0)
        ->Arg(ROUTINES)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
    benchmark::Initialize(&argc, argv);
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();

    auto& ns = collector.nanoseconds;
    const double dispatchRatio = ns["frame_runtime"] / ns["frame_plain"];
    const double resumeNs = (ns["frame_routines/" + std::to_string(ROUTINES)] - ns["frame_routines/0"]) / ROUTINES;
    const std::string dir = (std::filesystem::temp_directory_path() / "rolvand-bench-store").string();
    std::filesystem::create_directories(dir);
    const double p99 = MeasureStoreWriteP99Us(dir);
    std::filesystem::remove_all(dir);

    std::printf("dispatch_ratio: %.3f\n", dispatchRatio);
    std::printf("routine_resume_ns: %.1f\n", resumeNs);
    std::printf("store_write_p99_us: %.0f\n", p99);
    return 0;
}
