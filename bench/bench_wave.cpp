// The wave benchmark: a wave level in a level-sized scene (60 x 250 with walls, as bench_physics_nav's) whose
// four spawners hold 400 chasers of the shipped templates at once, every one chasing the character, which
// walks up and down the middle lane; 600 frames at 60 fps, headless. The same program then runs the
// platform-only workload of bench_physics_nav at 400 agents (agents, crowd, triggers, one visibility ray each)
// for the ratio.
//
// Prints `name: value` lines at the end:
//   wave_frame_ms_p99_400      the 99th-percentile frame of the wave level (goal <= 4)
//   wave_over_platform_ratio   that frame / the platform workload's 99th-percentile frame (goal <= 1.5)
//
// Run: cmake --preset release && cmake --build --preset release --target bench_wave && build/release/bench/bench_wave

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "bench/bench_level.h"
#include "game/enemies/enemy.h"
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
constexpr int MEASURED_FRAMES = 600;
constexpr int AGENTS = 400;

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
    for (int f = 0; f < WARMUP_FRAMES + MEASURED_FRAMES; ++f) {
        const auto start = std::chrono::steady_clock::now();
        frame(f);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (f >= WARMUP_FRAMES)
            times.push_back(ms);
    }
    return times;
}

// --- The wave level ---------------------------------------------------------------------------------------

std::vector<double> WaveLevel()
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

    // Four spawners along the level, each releasing 100 chasers of the three kinds at the level's first frame.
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
        o.GetTransform().SetPosition({0, 0, 30.0f + 55.0f * static_cast<float>(i)});
        auto& s = o.AddComponent<Enemy::EnemySpawner>();
        s.spawnArea = {LEVEL_WIDTH - 6, 40};
        s.waves = {Enemy::EnemySpawner::Wave{{{chaser, 50}, {fast, 30}, {big, 20}}}};
        spawners.push_back(&s);
    }
    for (auto* s : spawners)
        s->Owner().SetActive(true);
    runtime.Frame(FRAME);
    int alive = 0;
    for (auto* s : spawners)
        alive += static_cast<int>(s->CurrentEnemies().size());
    std::printf("# wave level: %d chasers out\n", alive);

    auto times = Timed([&](int frame) {
        const glm::vec3 at = body.Position();
        const glm::vec3 to = CharacterTarget(frame) - at;
        body.SetVelocity({to.x * 2.0f, body.Velocity().y, to.z * 2.0f});
        runtime.Frame(FRAME);
    });
    int chasing = 0;
    for (auto* s : spawners)
        for (const auto& e : s->CurrentEnemies())
            chasing += e && e->GetComponent<platform::NavMeshAgent>()->Enabled() ? 1 : 0;
    std::printf("# wave level: %d of %d chasers still chasing at the end\n", chasing, alive);
    return times;
}

// --- The platform-only workload of bench_physics_nav --------------------------------------------------------

std::vector<double> PlatformWorkload()
{
    platform::RuntimeSettings settings;
    platform::Runtime runtime(settings);
    Level();
    platform::SceneObject& c = platform::SceneObject::Create("Character");
    c.SetLayer(CHARACTER_LAYER);
    c.GetTransform().SetPosition(CharacterTarget(0) + glm::vec3(0, 1, 0));
    auto& character = c.AddComponent<platform::Rigidbody>();
    character.SetConstraints(platform::FreezeRotation);
    auto& capsule = c.AddComponent<platform::CapsuleCollider>();
    capsule.Radius = 0.4f;
    capsule.Height = 1.8f;
    std::vector<platform::NavMeshAgent*> agents;
    std::uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    for (int i = 0; i < AGENTS; ++i) {
        platform::SceneObject& a = platform::SceneObject::Create("Agent");
        a.SetLayer(AGENT_LAYER);
        a.GetTransform().SetPosition({(next() - 0.5f) * (LEVEL_WIDTH - 4.0f), 0.0f, 2 + next() * (LEVEL_LENGTH - 4)});
        a.AddComponent<platform::Rigidbody>().SetKinematic(true);
        auto& cap = a.AddComponent<platform::CapsuleCollider>();
        cap.Radius = AGENT_RADIUS;
        cap.Height = AGENT_HEIGHT;
        cap.Center = {0, AGENT_HEIGHT / 2, 0};
        cap.IsTrigger = true;
        auto& agent = a.AddComponent<platform::NavMeshAgent>();
        agent.Radius = AGENT_RADIUS;
        agent.Height = AGENT_HEIGHT;
        agent.Speed = 3.5f;
        agents.push_back(&agent);
    }
    runtime.Frame(FRAME);
    return Timed([&](int frame) {
        const glm::vec3 at = character.Position();
        for (auto* agent : agents)
            agent->SetDestination(at);
        const glm::vec3 to = CharacterTarget(frame) - at;
        character.SetVelocity({to.x * 2.0f, character.Velocity().y, to.z * 2.0f});
        runtime.Frame(FRAME);
        for (auto* agent : agents) {
            const glm::vec3 from = agent->GetTransform().Position() + glm::vec3(0, 1, 0);
            const glm::vec3 d = character.Position() - from;
            platform::Physics::Raycast(from, d, glm::length(d), 1 << WALL_LAYER);
        }
    });
}

}  // namespace

int main()
{
    platform::Log::SetEcho(false);
    platform::RegisterPlatformTypes();
    Rolvand::Scripts::RegisterGameTypes();
    const std::vector<double> platformTimes = PlatformWorkload();
    const std::vector<double> waveTimes = WaveLevel();
    const double platformP99 = Percentile(platformTimes, 0.99);
    const double waveP99 = Percentile(waveTimes, 0.99);
    std::printf("# platform workload, %d agents: median %.3f ms, p99 %.3f ms\n", AGENTS, Percentile(platformTimes, 0.5), platformP99);
    std::printf("# wave level, %d chasers: median %.3f ms, p99 %.3f ms\n", AGENTS, Percentile(waveTimes, 0.5), waveP99);
    std::printf("wave_frame_ms_p99_400: %.3f\n", waveP99);
    std::printf("wave_over_platform_ratio: %.3f\n", waveP99 / platformP99);
    return 0;
}
