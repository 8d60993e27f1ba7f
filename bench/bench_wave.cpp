// The wave benchmark: a wave level in a level-sized scene (60 x 250 with walls, as bench_physics_nav's) whose
// four spawners along the middle lane hold 400 chasers of the shipped templates at once, while the character
// walks the lane from one end to the other, 60 fps, headless. Each chaser chases by its own sight rule (a ray
// of its kind's length toward the character); only chasers that moved count as chasing.
//
// The baseline is the platform alone doing the same work on the same chasers: agents of the same size and
// speed at the same start points, a kinematic trigger capsule each, the same walk of the character, and every
// frame the same sight ray per agent that, when it sees the character, sends the agent after it. What the
// ratio adds on top is the game: the enemies' behaviours, animators, spawners.
//
// Prints `name: value` lines at the end (refused when fewer chasers moved than named, or the character died):
//   wave_frame_ms_p99_400      the 99th-percentile frame of the wave level (goal <= 4)
//   wave_over_platform_ratio   that frame / the baseline's 99th-percentile frame (goal <= 1.2)
//   wave_over_platform_median_ratio   the same for the medians
//
// Run: cmake --preset release && cmake --build --preset release --target bench_wave && build/release/bench/bench_wave

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "bench/bench_level.h"
#include "bench/bench_report.h"
#include "game/enemies/enemy.h"
#include "game/enemies/enemy_data.h"
#include "game/enemies/enemy_spawner.h"
#include "game/game_types.h"
#include "game/player/character.h"
#include "platform/animation/animation_library.h"
#include "platform/content/content_database.h"
#include "platform/navigation/nav_mesh_agent.h"
#include "platform/navigation/navigation_world.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/platform_types.h"
#include "platform/base/log.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/world.h"

namespace {

using namespace bench;

constexpr float FRAME = 1.0f / 60.0f;
constexpr int WARMUP_FRAMES = 60;
constexpr int AGENTS = 400;
// The spawn areas' width across the lane: the chasers stand within their sight's reach of the walk.
constexpr float SPAWN_WIDTH = 24.0f;
// One walk of the lane (230 units at 4 units a second) and a little more: every chaser has had its chance to
// see the character, and a p99 rests on the slowest 36 frames.
int MeasuredFrames() { return bench::Scaled(3600, 240); }
// A chaser that got this far from where it was spawned has chased.
constexpr float MOVED = 1.0f;

// One chaser as the wave spawned it: where, how big and fast, and its sight rule.
struct Chaser {
    glm::vec3 start;
    float radius;
    float height;
    float speed;
    float acceleration;
    float sight;
    std::uint32_t mask;
};

// What a run did besides its frame times.
struct Run {
    std::vector<double> times;
    int moved = 0;
    int peakMoving = 0;  // the most chasers moving in one frame
    bool characterDied = false;
};

int CountMoved(const std::vector<Chaser>& chasers, const std::vector<glm::vec3>& farthest)
{
    int moved = 0;
    for (std::size_t i = 0; i < chasers.size(); ++i)
        moved += glm::length(farthest[i] - chasers[i].start) >= MOVED ? 1 : 0;
    return moved;
}

glm::vec3 CharacterTarget(int frame) { return bench::CharacterTarget(frame, FRAME, 0.0f); }

void Level()
{
    auto box = [](const char* name, const Box& b, int layer) {
        platform::SceneObject& o = platform::SceneObject::Create(name);
        o.SetLayer(layer);
        o.GetTransform().SetPosition(b.center);
        o.AddComponent<platform::BoxCollider>().Size = b.size;
    };
    box("Ground", {{0, -0.5f, LEVEL_LENGTH / 2}, {LEVEL_WIDTH, 1, LEVEL_LENGTH}}, GROUND_LAYER);
    for (const Box& w : Walls())
        box("Wall", w, WALL_LAYER);
    platform::NavigationSettings settings;
    settings.AgentRadius = AGENT_RADIUS;
    settings.AgentHeight = AGENT_HEIGHT;
    platform::NavigationWorld::Current().SetSettings(settings);
    platform::NavigationWorld::Current().Build();
}

double Percentile(std::vector<double> times, double p)
{
    std::sort(times.begin(), times.end());
    return times[std::min(times.size() - 1, static_cast<std::size_t>(p * static_cast<double>(times.size())))];
}

template <class F>
std::vector<double> Timed(F&& frame)
{
    std::vector<double> times;
    for (int f = 0; f < WARMUP_FRAMES + MeasuredFrames(); ++f) {
        const auto start = std::chrono::steady_clock::now();
        frame(f);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (f >= WARMUP_FRAMES)
            times.push_back(ms);
    }
    return times;
}

// --- The wave level ---------------------------------------------------------------------------------------

// The character as the game has it (body, capsule, Character), walking the lane.
struct Walker {
    platform::Rigidbody* body = nullptr;

    void Step(int frame)
    {
        const glm::vec3 to = CharacterTarget(frame) - body->Position();
        body->SetVelocity({to.x * 2.0f, body->Velocity().y, to.z * 2.0f});
    }
};

Run WaveLevel(std::vector<Chaser>& chasers)
{
    using namespace Rolvand::Scripts;
    platform::RuntimeSettings settings;
    platform::Runtime runtime(settings);
    // Records name templates, which are built into the running world.
    platform::ContentDatabase content(ROLVAND_CONTENT_DIR);
    platform::ContentErrors errors;
    if (!content.Load(errors)) {
        std::fprintf(stderr, "content: %zu errors, the first: %s\n", errors.size(), errors.front().ToString().c_str());
        std::exit(2);
    }
    content.Install(runtime.GetWorld());
    platform::AnimationLibrary::Instance().SetContentDirectory(ROLVAND_CONTENT_DIR);
    Level();

    platform::SceneObject& c = platform::SceneObject::Create("Character");
    c.SetActive(false);
    c.SetTag("Player");
    c.SetLayer(CHARACTER_LAYER);
    c.GetTransform().SetPosition(CharacterTarget(0));
    auto& body = c.AddComponent<platform::Rigidbody>();
    body.SetConstraints(platform::FreezeRotation);
    auto& capsule = c.AddComponent<platform::CapsuleCollider>();
    capsule.Center = {0, 0.8f, 0};
    capsule.Radius = 0.22f;
    capsule.Height = 1.6f;
    auto& character = c.AddComponent<Character::Character>();
    platform::SceneObject::Create("BallTarget", &c.GetTransform());
    c.SetActive(true);
    character.LevelStart();

    // Four spawners along the lane, each releasing 100 chasers of the three kinds at the level's first frame,
    // near enough to the lane that each sees the character as it walks by.
    const auto* chaser = content.Get<Enemy::EnemyData>("enemies/chaser");
    const auto* fast = content.Get<Enemy::EnemyData>("enemies/chaser_fast");
    const auto* big = content.Get<Enemy::EnemyData>("enemies/chaser_big");
    if (!chaser || !fast || !big) {
        std::fprintf(stderr, "enemy records missing\n");
        std::abort();
    }
    std::vector<Enemy::EnemySpawner*> spawners;
    for (int i = 0; i < 4; ++i) {
        platform::SceneObject& o = platform::SceneObject::Create("Spawner");
        o.SetActive(false);
        o.GetTransform().SetPosition({0, 0, 40.0f + 55.0f * static_cast<float>(i)});
        auto& s = o.AddComponent<Enemy::EnemySpawner>();
        s.spawnArea = {SPAWN_WIDTH, 40};
        s.waves = {Enemy::EnemySpawner::Wave{{{chaser, 50}, {fast, 30}, {big, 20}}}};
        spawners.push_back(&s);
    }
    for (auto* s : spawners)
        s->Owner().SetActive(true);
    runtime.Frame(FRAME);

    std::vector<platform::NavMeshAgent*> agents;
    for (auto* s : spawners)
        for (const auto& e : s->CurrentEnemies()) {
            auto* agent = e ? e->GetComponent<platform::NavMeshAgent>() : nullptr;
            const Enemy::EnemyData* data = e ? e->GetEnemyData() : nullptr;
            if (!agent || !data)
                continue;
            agents.push_back(agent);
            chasers.push_back({agent->GetTransform().Position(), agent->Radius, agent->Height, agent->Speed,
                agent->Acceleration, data->TargetActivateDistance, data->TargetLayerMask.value});
        }
    std::printf("# wave level: %zu chasers out\n", chasers.size());

    Run run;
    Walker walker{&body};
    std::vector<glm::vec3> farthest;
    for (const Chaser& ch : chasers)
        farthest.push_back(ch.start);
    run.times = Timed([&](int frame) {
        walker.Step(frame);
        runtime.Frame(FRAME);
        // Counted inside the timed span, as the baseline counts its own: a few hundred loads on both sides.
        int moving = 0;
        for (std::size_t i = 0; i < agents.size(); ++i) {
            const glm::vec3 p = agents[i]->GetTransform().Position();
            if (glm::length(p - chasers[i].start) > glm::length(farthest[i] - chasers[i].start))
                farthest[i] = p;
            moving += agents[i]->Enabled() && glm::length(agents[i]->Velocity()) > 0.1f ? 1 : 0;
        }
        run.peakMoving = std::max(run.peakMoving, moving);
    });
    run.moved = CountMoved(chasers, farthest);
    run.characterDied = character.IsDead();
    return run;
}

// --- The platform alone, on the same chasers ---------------------------------------------------------------

Run PlatformWorkload(const std::vector<Chaser>& chasers)
{
    platform::RuntimeSettings settings;
    platform::Runtime runtime(settings);
    Level();
    platform::SceneObject& c = platform::SceneObject::Create("Character");
    c.SetLayer(CHARACTER_LAYER);
    c.GetTransform().SetPosition(CharacterTarget(0));
    auto& body = c.AddComponent<platform::Rigidbody>();
    body.SetConstraints(platform::FreezeRotation);
    auto& capsule = c.AddComponent<platform::CapsuleCollider>();
    capsule.Center = {0, 0.8f, 0};
    capsule.Radius = 0.22f;
    capsule.Height = 1.6f;
    std::vector<platform::NavMeshAgent*> agents;
    for (const Chaser& ch : chasers) {
        platform::SceneObject& a = platform::SceneObject::Create("Agent");
        a.SetLayer(AGENT_LAYER);
        a.GetTransform().SetPosition(ch.start);
        a.AddComponent<platform::Rigidbody>().SetKinematic(true);
        auto& cap = a.AddComponent<platform::CapsuleCollider>();
        cap.Radius = ch.radius;
        cap.Height = ch.height;
        cap.Center = {0, ch.height / 2, 0};
        cap.IsTrigger = true;
        auto& agent = a.AddComponent<platform::NavMeshAgent>();
        agent.Radius = ch.radius;
        agent.Height = ch.height;
        agent.Speed = ch.speed;
        agent.Acceleration = ch.acceleration;
        agents.push_back(&agent);
    }
    runtime.Frame(FRAME);

    Run run;
    Walker walker{&body};
    std::vector<glm::vec3> farthest;
    for (const Chaser& ch : chasers)
        farthest.push_back(ch.start);
    const glm::vec3 eye(0.0f, Rolvand::Scripts::Enemy::Enemy::EYE_HEIGHT, 0.0f);
    run.times = Timed([&](int frame) {
        walker.Step(frame);
        runtime.Frame(FRAME);
        const glm::vec3 target = body.Position();
        int moving = 0;
        for (std::size_t i = 0; i < agents.size(); ++i) {
            // The chaser's sight rule: a ray of its kind's length that must meet the character first.
            const glm::vec3 p = agents[i]->GetTransform().Position();
            platform::RaycastHit hit;
            if (platform::Physics::Raycast(p + eye, target - p, hit, chasers[i].sight,
                    static_cast<int>(chasers[i].mask)) &&
                (hit.rigidbody == &body))
                agents[i]->SetDestination(target);
            if (glm::length(p - chasers[i].start) > glm::length(farthest[i] - chasers[i].start))
                farthest[i] = p;
            moving += glm::length(agents[i]->Velocity()) > 0.1f ? 1 : 0;
        }
        run.peakMoving = std::max(run.peakMoving, moving);
    });
    run.moved = CountMoved(chasers, farthest);
    return run;
}

}  // namespace

int main()
{
    platform::Log::SetEcho(false);
    platform::RegisterPlatformTypes();
    Rolvand::Scripts::RegisterGameTypes();
    std::vector<Chaser> chasers;
    const Run wave = WaveLevel(chasers);
    const Run base = PlatformWorkload(chasers);
    const double waveP99 = Percentile(wave.times, 0.99);
    const double baseP99 = Percentile(base.times, 0.99);
    std::printf("# wave level: %d of %zu chasers moved, at most %d at once, over %zu frames\n", wave.moved,
        chasers.size(), wave.peakMoving, wave.times.size());
    std::printf("# platform alone: %d of %zu agents moved, at most %d at once\n", base.moved, chasers.size(),
        base.peakMoving);
    std::printf("# wave level: median %.3f ms, p99 %.3f ms\n", Percentile(wave.times, 0.5), waveP99);
    std::printf("# platform alone: median %.3f ms, p99 %.3f ms\n", Percentile(base.times, 0.5), baseP99);

    // A short run walks too little of the lane for every chaser to see the character; it checks the rest.
    const int required = bench::ShortRun() ? 1 : AGENTS;
    std::string why;
    if (static_cast<int>(chasers.size()) != AGENTS)
        why = std::to_string(chasers.size()) + " chasers were spawned, not " + std::to_string(AGENTS);
    else if (wave.moved < required)
        why = "only " + std::to_string(wave.moved) + " of the chasers moved";
    else if (wave.characterDied)
        why = "the character died, so the chasers stopped";
    bench::Figure("wave_frame_ms_p99_400", waveP99, "%.3f", why);
    // The baseline must have done the same: as many agents moving, give or take the crowd's own jostling.
    std::string baseWhy = why;
    if (baseWhy.empty() && std::abs(base.moved - wave.moved) > AGENTS / 20)
        baseWhy = "the platform alone moved " + std::to_string(base.moved) + " agents, the wave " +
                  std::to_string(wave.moved);
    bench::Figure("wave_over_platform_ratio", waveP99 / baseP99, "%.3f", baseWhy);
    bench::Figure("wave_over_platform_median_ratio",
        Percentile(wave.times, 0.5) / Percentile(base.times, 0.5), "%.3f", baseWhy);
    return bench::ExitCode();
}
