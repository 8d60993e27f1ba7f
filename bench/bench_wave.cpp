// The wave benchmark: a wave level in a level-sized scene (60 x 250 with walls, as bench_physics_nav's) whose
// four spawners along the middle lane hold 400 chasers of the shipped templates at once, while the character
// walks the lane from one end to the other, 60 fps, headless. Each chaser chases by its own sight rule (a ray
// of its kind's length toward the character); only chasers that moved count as chasing.
//
// The baseline is the platform alone doing the same work on the same chasers: the project's physics settings
// (step and layer matrix), agents with the same settings at the same start points, each with the trigger
// capsule of its kind on the enemies' layer, the same walk of the character, and in each frame step the same
// sight ray per agent under the same rule, which, when it meets the character, sends the agent after it. The
// character is knocked down now and then by chasers that reach it: while it lies on its knocked layer no ray
// meets it, so the baseline's character takes the layer and capsule the wave's had in each frame. What the
// ratio adds on top is the game: the enemies' behaviours, animators, spawners, the character.
//
// Every round repeats the same run frame for frame (the runtime seeds its generator, and the rounds are checked
// to match), so frame n costs the same work in each. The machine's speed, though, drifts from moment to moment
// on a shared or virtual machine, and a slow spell lands on whichever frames run through it: over one run, the
// slowest 1% is mostly such frames. So the two sides run by turns, five rounds each (one in a short run), the
// side that goes first changing from round to round; each frame's time is its median over the rounds, and the
// figures are percentiles over the frames of those times. A spell that slows a frame in fewer than half the
// rounds then does not show. Each round's own figures are printed too.
// Prints `name: value` lines at the end (refused when fewer chasers moved than named, the character died, or
// the two sides did not keep as many chasers moving at once, at the peak or on average):
//   wave_frame_ms_p99_400      the 99th-percentile frame of the wave level (goal <= 4)
//   wave_over_platform_ratio   that frame / the baseline's 99th-percentile frame (goal <= 1.2)
//   wave_over_platform_median_ratio   the same for the medians
//
// Run: cmake --preset release && cmake --build --preset release --target bench_wave && build/release/bench/bench_wave

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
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
#include "platform/scene/behaviour.h"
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

// One chaser as the wave spawned it: where, its agent's settings, its trigger capsule and its sight rule.
struct Chaser {
    glm::vec3 start;
    float radius;
    float height;
    float speed;
    float acceleration;
    float angularSpeed;
    float stoppingDistance;
    glm::vec3 capsuleCenter;
    float capsuleRadius;
    float capsuleHeight;
    float sight;
    std::uint32_t mask;
};

// The character as the chasers' rays met it in one frame: its layer (knocked down or not) and capsule height.
struct CharacterState {
    int layer;
    float capsuleHeight;
};

// What a run did besides its frame times.
struct Run {
    std::vector<double> times;
    int moved = 0;
    int peakMoving = 0;        // the most chasers moving in one frame
    double meanMoving = 0.0;   // chasers moving in a frame, on average over the measured frames
    bool characterDied = false;
};

// Counts the chasers moving this frame and how far each got from its start; the run's peak and mean follow.
struct MovingCount {
    std::vector<glm::vec3> farthest;
    long long total = 0;

    explicit MovingCount(const std::vector<Chaser>& chasers)
    {
        for (const Chaser& ch : chasers)
            farthest.push_back(ch.start);
    }

    // `measured`: a frame of the measured span, which the peak and mean are taken over.
    void Frame(const std::vector<Chaser>& chasers, const std::vector<platform::NavMeshAgent*>& agents, Run& run,
        bool measured)
    {
        int moving = 0;
        for (std::size_t i = 0; i < agents.size(); ++i) {
            const glm::vec3 p = agents[i]->GetTransform().Position();
            if (glm::length(p - chasers[i].start) > glm::length(farthest[i] - chasers[i].start))
                farthest[i] = p;
            moving += agents[i]->Enabled() && glm::length(agents[i]->Velocity()) > 0.1f ? 1 : 0;
        }
        if (!measured)
            return;
        run.peakMoving = std::max(run.peakMoving, moving);
        total += moving;
    }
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

// Times `frame` for each frame; `check` runs after it, outside the time.
template <class F, class C>
std::vector<double> Timed(F&& frame, C&& check)
{
    std::vector<double> times;
    for (int f = 0; f < WARMUP_FRAMES + MeasuredFrames(); ++f) {
        const auto start = std::chrono::steady_clock::now();
        frame(f);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (f >= WARMUP_FRAMES)
            times.push_back(ms);
        check(f);
    }
    return times;
}

// The project's content: templates and records for the wave level, physics step and layer matrix for both.
void LoadContent(platform::ContentDatabase& content, platform::Runtime& runtime)
{
    platform::ContentErrors errors;
    if (!content.Load(errors)) {
        std::fprintf(stderr, "content: %zu errors, the first: %s\n", errors.size(), errors.front().ToString().c_str());
        std::exit(2);
    }
    content.Install(runtime.GetWorld());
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

// Notes, in the frame step where the chasers cast their rays, what their rays meet of the character.
class CharacterProbe final : public platform::Behaviour {
public:
    platform::CapsuleCollider* capsule = nullptr;
    std::vector<CharacterState>* states = nullptr;

private:
    void OnFrame() override { states->push_back({Owner().Layer(), capsule->Height}); }
};

Run WaveLevel(std::vector<Chaser>& chasers, std::vector<CharacterState>& states)
{
    using namespace Rolvand::Scripts;
    platform::RuntimeSettings settings;
    platform::Runtime runtime(settings);
    // Records name templates, which are built into the running world.
    platform::ContentDatabase content(ROLVAND_CONTENT_DIR);
    LoadContent(content, runtime);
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
            const auto* trigger = e->GetComponent<platform::CapsuleCollider>();
            if (!trigger || !trigger->IsTrigger || trigger->Direction != 1) {
                std::fprintf(stderr, "a chaser's template lost its upright trigger capsule\n");
                std::abort();
            }
            agents.push_back(agent);
            chasers.push_back({agent->GetTransform().Position(), agent->Radius, agent->Height, agent->Speed,
                agent->Acceleration, agent->AngularSpeed, agent->StoppingDistance, trigger->Center, trigger->Radius,
                trigger->Height, data->TargetActivateDistance,
                static_cast<std::uint32_t>(data->TargetLayerMask.value)});
        }
    std::printf("# wave level: %zu chasers out\n", chasers.size());
    auto& probe = c.AddComponent<CharacterProbe>();
    probe.capsule = &capsule;
    probe.states = &states;

    Run run;
    Walker walker{&body};
    MovingCount count(chasers);
    run.times = Timed(
        [&](int frame) {
            walker.Step(frame);
            runtime.Frame(FRAME);
        },
        // Counted outside the time, as the baseline counts its own: the count is the benchmark's check, not
        // the level's work, and its loads of the agents cost each side according to where its agents lie.
        [&](int frame) { count.Frame(chasers, agents, run, frame >= WARMUP_FRAMES); });
    run.moved = CountMoved(chasers, count.farthest);
    run.meanMoving = static_cast<double>(count.total) / static_cast<double>(run.times.size());
    run.characterDied = character.IsDead();
    return run;
}

// --- The platform alone, on the same chasers ---------------------------------------------------------------

// Each frame step, the wave's sight rule for every agent (Enemy::IsCharacterVisible and SetNavmeshActive): a
// ray from eye height toward the character's, of the kind's length, that must meet the character first; one
// that does sends the agent (re-enabled if need be) after the character, one that does not leaves it walking
// to where it was last sent. Before the rays the character takes the layer and capsule the wave's had.
class SightAndChase final : public platform::Behaviour {
public:
    const std::vector<Chaser>* chasers = nullptr;
    std::vector<platform::NavMeshAgent*> agents;
    platform::SceneObject* character = nullptr;
    platform::CapsuleCollider* capsule = nullptr;
    const std::vector<CharacterState>* states = nullptr;

private:
    void OnFrame() override
    {
        if (_frame < states->size()) {
            const CharacterState& state = (*states)[_frame++];
            if (character->Layer() != state.layer)
                character->SetLayer(state.layer);
            capsule->Height = state.capsuleHeight;
        }
        const glm::vec3 up(0.0f, Rolvand::Scripts::Enemy::Enemy::EYE_HEIGHT, 0.0f);
        const glm::vec3 target = character->GetTransform().Position();
        for (std::size_t i = 0; i < agents.size(); ++i) {
            const glm::vec3 from = agents[i]->GetTransform().Position() + up;
            const glm::vec3 toward = target + up - from;
            bool sees = glm::dot(toward, toward) < 1e-8f;
            platform::RaycastHit hit;
            if (!sees && platform::Physics::Raycast(from, toward, hit, (*chasers)[i].sight,
                             static_cast<int>((*chasers)[i].mask)))
                sees = &(hit.rigidbody ? hit.rigidbody->Owner() : hit.collider->Owner()) == character;
            if (!sees)
                continue;
            if (!agents[i]->Enabled())
                agents[i]->SetEnabled(true);
            agents[i]->SetDestination(target);
        }
    }

    std::size_t _frame = 0;
};

Run PlatformWorkload(const std::vector<Chaser>& chasers, const std::vector<CharacterState>& states)
{
    platform::RuntimeSettings settings;
    platform::Runtime runtime(settings);
    platform::ContentDatabase content(ROLVAND_CONTENT_DIR);
    LoadContent(content, runtime);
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
        a.SetLayer(Rolvand::Scripts::Enemy::Enemy::ENEMY_LAYER);
        a.GetTransform().SetPosition(ch.start);
        auto& cap = a.AddComponent<platform::CapsuleCollider>();
        cap.Radius = ch.capsuleRadius;
        cap.Height = ch.capsuleHeight;
        cap.Center = ch.capsuleCenter;
        cap.IsTrigger = true;
        auto& agent = a.AddComponent<platform::NavMeshAgent>();
        agent.Radius = ch.radius;
        agent.Height = ch.height;
        agent.Speed = ch.speed;
        agent.Acceleration = ch.acceleration;
        agent.AngularSpeed = ch.angularSpeed;
        agent.StoppingDistance = ch.stoppingDistance;
        agents.push_back(&agent);
    }
    runtime.Frame(FRAME);
    // Like the wave's chasers, from the frame after the agents joined.
    auto& sight = platform::SceneObject::Create("Sight").AddComponent<SightAndChase>();
    sight.chasers = &chasers;
    sight.agents = agents;
    sight.character = &c;
    sight.capsule = &capsule;
    sight.states = &states;

    Run run;
    Walker walker{&body};
    MovingCount count(chasers);
    run.times = Timed(
        [&](int frame) {
            walker.Step(frame);
            runtime.Frame(FRAME);
        },
        [&](int frame) { count.Frame(chasers, agents, run, frame >= WARMUP_FRAMES); });
    run.moved = CountMoved(chasers, count.farthest);
    run.meanMoving = static_cast<double>(count.total) / static_cast<double>(run.times.size());
    return run;
}

}  // namespace

int main()
{
    platform::Log::SetEcho(false);
    platform::RegisterPlatformTypes();
    Rolvand::Scripts::RegisterGameTypes();
    // Every round is the same run (the runtime seeds its generator). The platform needs the wave's run of the
    // character, so the wave is made first, and in every other round the platform then goes first on it.
    const int rounds = bench::Scaled(5, 1);
    std::vector<Chaser> chasers;
    std::vector<CharacterState> states;
    Run wave, base;
    std::vector<double> waveP99s, baseP99s, waveMedians, baseMedians, p99Ratios;
    std::vector<std::vector<double>> waveRounds, baseRounds;
    bool sameRounds = true;
    for (int round = 0; round < rounds; ++round) {
        std::vector<Chaser> roundChasers;
        std::vector<CharacterState> roundStates;
        if (round % 2 == 0) {
            wave = WaveLevel(roundChasers, roundStates);
            base = PlatformWorkload(roundChasers, roundStates);
        } else {
            base = PlatformWorkload(chasers, states);
            wave = WaveLevel(roundChasers, roundStates);
            sameRounds = sameRounds && roundStates.size() == states.size();
            for (std::size_t i = 0; sameRounds && i < states.size(); ++i)
                sameRounds = roundStates[i].layer == states[i].layer &&
                             roundStates[i].capsuleHeight == states[i].capsuleHeight;
        }
        if (round == 0) {
            chasers = roundChasers;
            states = roundStates;
        } else {
            sameRounds = sameRounds && roundChasers.size() == chasers.size() && roundStates.size() == states.size();
            for (std::size_t i = 0; sameRounds && i < chasers.size(); ++i)
                sameRounds = roundChasers[i].start == chasers[i].start;
        }
        waveP99s.push_back(bench::Percentile(wave.times, 0.99));
        baseP99s.push_back(bench::Percentile(base.times, 0.99));
        waveMedians.push_back(bench::Percentile(wave.times, 0.5));
        baseMedians.push_back(bench::Percentile(base.times, 0.5));
        p99Ratios.push_back(waveP99s.back() / baseP99s.back());
        waveRounds.push_back(wave.times);
        baseRounds.push_back(base.times);
        std::printf("# round %d (%s first): wave level median %.3f ms, p99 %.3f ms; platform alone median %.3f ms, "
                    "p99 %.3f ms; p99 ratio %.3f\n",
            round + 1, round % 2 == 0 ? "wave" : "platform", waveMedians.back(), waveP99s.back(), baseMedians.back(),
            baseP99s.back(), p99Ratios.back());
    }
    std::printf("# by rounds: wave p99 %.3f ms, platform p99 %.3f ms (medians of the rounds); the rounds' p99 ratios "
                "have the median %.3f\n",
        bench::Percentile(waveP99s, 0.5), bench::Percentile(baseP99s, 0.5), bench::Percentile(p99Ratios, 0.5));
    const std::vector<double> waveFrames = bench::FrameMedians(waveRounds);
    const std::vector<double> baseFrames = bench::FrameMedians(baseRounds);
    const double waveP99 = bench::Percentile(waveFrames, 0.99);
    const double baseP99 = bench::Percentile(baseFrames, 0.99);
    const double waveMedian = bench::Percentile(waveFrames, 0.5);
    const double baseMedian = bench::Percentile(baseFrames, 0.5);
    int knocked = 0;
    for (const CharacterState& state : states)
        knocked += state.layer != CHARACTER_LAYER ? 1 : 0;
    std::printf("# wave level: %d of %zu chasers moved, at most %d at once, %.1f on average, over %zu frames; "
                "the character lay knocked down in %d\n",
        wave.moved, chasers.size(), wave.peakMoving, wave.meanMoving, wave.times.size(), knocked);
    std::printf("# platform alone: %d of %zu agents moved, at most %d at once, %.1f on average\n", base.moved,
        chasers.size(), base.peakMoving, base.meanMoving);
    std::printf("# wave level: median %.3f ms, p99 %.3f ms (each frame's median over %d rounds)\n", waveMedian, waveP99,
        rounds);
    std::printf("# platform alone: median %.3f ms, p99 %.3f ms\n", baseMedian, baseP99);

    // A short run walks too little of the lane for every chaser to see the character; it checks the rest.
    const int required = bench::ShortRun() ? 1 : AGENTS;
    std::string why;
    if (!sameRounds)
        why = "the rounds did not repeat the same run";
    else if (static_cast<int>(chasers.size()) != AGENTS)
        why = std::to_string(chasers.size()) + " chasers were spawned, not " + std::to_string(AGENTS);
    else if (wave.moved < required)
        why = "only " + std::to_string(wave.moved) + " of the chasers moved";
    else if (wave.characterDied)
        why = "the character died, so the chasers stopped";
    bench::Figure("wave_frame_ms_p99_400", waveP99, "%.3f", why);
    // The baseline must have done the same: as many agents moved, and as many moving at once at the peak and
    // on average, give or take the crowd's own jostling (5 %).
    std::string baseWhy = why;
    const auto differ = [](double a, double b) { return std::abs(a - b) > 0.05 * std::max(a, b); };
    if (baseWhy.empty() && std::abs(base.moved - wave.moved) > AGENTS / 20)
        baseWhy = "the platform alone moved " + std::to_string(base.moved) + " agents, the wave " +
                  std::to_string(wave.moved);
    else if (baseWhy.empty() && differ(base.peakMoving, wave.peakMoving))
        baseWhy = "the platform alone kept at most " + std::to_string(base.peakMoving) +
                  " agents moving at once, the wave " + std::to_string(wave.peakMoving);
    else if (baseWhy.empty() && differ(base.meanMoving, wave.meanMoving))
        baseWhy = "the platform alone kept " + std::to_string(base.meanMoving) +
                  " agents moving on average, the wave " + std::to_string(wave.meanMoving);
    bench::Figure("wave_over_platform_ratio", waveP99 / baseP99, "%.3f", baseWhy);
    bench::Figure("wave_over_platform_median_ratio", waveMedian / baseMedian, "%.3f", baseWhy);
    return bench::ExitCode();
}
