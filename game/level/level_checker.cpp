#include "game/level/level_checker.h"

#include <sstream>
#include <string>
#include <vector>

#include "game/economy/ball_data.h"
#include "game/enemies/coin_pool.h"
#include "game/enemies/enemy_spawner.h"
#include "game/enemies/wave_spawner_selector.h"
#include "game/level_objects/coin_chest.h"
#include "game/level/level_manager.h"
#include "game/level_objects/finish_line.h"
#include "game/player/player_spawner.h"
#include "game/ui/progression_map.h"
#include "platform/content/content_database.h"
#include "platform/navigation/nav_mesh.h"
#include "platform/physics/rigidbody.h"
#include "platform/navigation/navigation_world.h"
#include "platform/base/log.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/world.h"

namespace Rolvand::Scripts::LevelDatas {
namespace {

// How far a point may lie from the mesh and still count as on it (a spawner stands on the ground's top face,
// which the mesh follows within its cell height).
constexpr float ON_MESH = 1.5f;
constexpr int WAVE_LEVEL_SPAWNERS = 4;

struct LevelCheck {
    std::string file;
    platform::ContentErrors& errors;

    void Error(const std::string& object, const std::string& message) { errors.push_back({file, object, message}); }
};

bool OnMesh(glm::vec3 point, glm::vec3& onMesh)
{
    platform::NavMeshHit hit;
    if (!platform::NavMesh::SamplePosition(point, ON_MESH, hit))
        return false;
    onMesh = hit.position;
    return true;
}

void CheckSpawnAndFinish(LevelCheck& check)
{
    const auto spawners = platform::FindObjectsOfType<Character::PlayerSpawner>();
    if (spawners.size() != 1) {
        check.Error("PlayerSpawner", "a level needs exactly one player spawner, not " + std::to_string(spawners.size()));
        return;
    }
    const platform::SceneObject& spawner = spawners.front()->Owner();
    glm::vec3 start;
    if (!OnMesh(spawner.GetTransform().Position(), start)) {
        check.Error(spawner.Name(), "the player spawner does not stand on the navigation mesh");
        return;
    }
    const auto finishes = platform::FindObjectsOfType<InGame::FinishLine>();
    if (finishes.empty()) {
        check.Error("FinishLine", "a level needs a finish line");
        return;
    }
    const platform::SceneObject& finish = finishes.front()->Owner();
    glm::vec3 end;
    if (!OnMesh(finish.GetTransform().Position(), end) || !platform::NavMesh::IsReachable(start, end, ON_MESH))
        check.Error(finish.Name(), "the finish line cannot be reached from the player spawner");
}

void CheckEnemySpawners(LevelCheck& check)
{
    const auto spawners = platform::FindObjectsOfType<Enemy::EnemySpawner>();
    bool waves = false;
    for (const Enemy::EnemySpawner* s : spawners) {
        waves |= s->waves.size() > 1;
        const glm::vec3 c = s->GetTransform().Position();
        const glm::vec2 half = s->spawnArea * 0.5f;
        for (const glm::vec2 corner : {glm::vec2(-half.x, -half.y), glm::vec2(half.x, -half.y), glm::vec2(-half.x, half.y),
                 glm::vec2(half.x, half.y), glm::vec2(0.0f)}) {
            glm::vec3 onMesh;
            if (!OnMesh(c + glm::vec3(corner.x, 0.0f, corner.y), onMesh)) {
                check.Error(s->Owner().Name(), "its spawn area reaches off the navigation mesh");
                break;
            }
        }
    }
    const bool selector = !platform::FindObjectsOfType<Enemy::WaveSpawnerSelector>().empty();
    if ((waves || selector) && (!selector || spawners.size() != WAVE_LEVEL_SPAWNERS))
        check.Error("EnemySpawner", "a wave level needs " + std::to_string(WAVE_LEVEL_SPAWNERS) +
                                        " spawners and a wave spawner selector (it has " +
                                        std::to_string(spawners.size()) + (selector ? " and a selector)" : ", no selector)"));
}

void CheckCoinChests(LevelCheck& check)
{
    for (const Market::CoinChest* chest : platform::FindObjectsOfType<Market::CoinChest>()) {
        const Market::CoinPool* pool = chest->CoinPool.Get();
        if (!pool) {
            check.Error(chest->Owner().Name(), "the coin chest has no coin pool");
            continue;
        }
        if (!pool->IsExtendable && pool->PoolSize < chest->CoinSpawnCount)
            check.Error(chest->Owner().Name(), "the coin pool holds " + std::to_string(pool->PoolSize) +
                                                   " coins for a payout of " + std::to_string(chest->CoinSpawnCount));
    }
}

// What the start scene's managers hold that the levels are checked against.
struct Catalogue {
    int concepts = -1;  // themes of the level manager; -1 when there is none
    bool mapReported = false;  // every level carries the same UI: one finding is enough
};

// A map that names fewer or more themes than there are leaves every name blank.
void CheckProgressionMaps(LevelCheck& check, const platform::Scene& scene, Catalogue& catalogue)
{
    if (catalogue.concepts < 0 || catalogue.mapReported)
        return;
    for (const auto& object : scene.Objects()) {  // the map's panel is hidden: every object, not only active ones
        const auto* map = object->GetComponent<ProgressionMap>();
        if (map && static_cast<int>(map->levelNameTexts.size()) != catalogue.concepts) {
            check.Error(object->Name(), "the progression map has " + std::to_string(map->levelNameTexts.size()) +
                                            " theme labels for " + std::to_string(catalogue.concepts) + " themes");
            catalogue.mapReported = true;
        }
    }
}

// A ball template outside its record's mass or scale range jumps to the range's size at the first push.
void CheckBallTemplates(const platform::ContentDatabase& database, platform::ContentErrors& errors)
{
    constexpr float SLACK = 1e-4f;
    auto inside = [&](float v, glm::vec2 range) { return v >= range.x - SLACK && v <= range.y + SLACK; };
    auto number = [](float v) {
        std::ostringstream out;
        out << v;
        return out.str();
    };
    auto text = [&](glm::vec2 range) { return number(range.x) + " .. " + number(range.y); };
    for (const platform::Record* record : database.RecordsUnder("")) {
        const auto* ball = dynamic_cast<const Market::BallData*>(record);
        if (!ball || !ball->BallPrefab)
            continue;
        const platform::SceneObject& prefab = *ball->BallPrefab;
        LevelCheck check{"records/" + ball->Id() + ".json", errors};
        const float scale = prefab.GetTransform().LocalScale().x;
        if (!inside(scale, ball->ScaleRange))
            check.Error("BallPrefab", "the template's scale " + number(scale) + " is outside the ScaleRange " +
                                          text(ball->ScaleRange));
        if (const auto* body = prefab.GetComponent<platform::Rigidbody>(); body && !inside(body->Mass(), ball->MassRange))
            check.Error("BallPrefab", "the template's mass " + number(body->Mass()) + " is outside the MassRange " +
                                          text(ball->MassRange));
    }
}

// The start scene's managers, read from their authored fields without running them (built dormant into the
// staging scene, then discarded).
Catalogue CheckStartScene(platform::World& world, platform::ContentErrors& errors)
{
    Catalogue catalogue;
    platform::ContentDatabase* database = platform::ContentDatabase::Current();
    if (!database || world.BuildList().empty())
        return catalogue;
    CheckBallTemplates(*database, errors);
    LevelCheck check{"scenes/" + world.BuildList().front() + ".json", errors};
    platform::ContentErrors unreadable;
    world.DiscardStaging();
    if (database->BuildScene(world.BuildList().front(), world.Staging(), unreadable)) {
        for (const auto& object : world.Staging().Objects()) {
            const auto* manager = object->GetComponent<Managers::LevelManager>();
            if (!manager)
                continue;
            catalogue.concepts = static_cast<int>(manager->LevelConcepts.size());
            for (std::size_t i = 0; i < manager->LevelDatas.size(); ++i)
                if (!manager->LevelDatas[i])
                    check.Error(object->Name(), "LevelDatas[" + std::to_string(i) + "] is empty: every catalogue entry names a level");
        }
    }
    world.DiscardStaging();
    return catalogue;
}

}  // namespace

void CheckLevels(platform::Runtime& runtime, platform::ContentErrors& errors)
{
    // Made before the first load, so that every level gets its mesh built as it goes live.
    runtime.Service<platform::NavigationWorld>();
    platform::World& world = runtime.GetWorld();
    const std::vector<std::string> scenes = world.BuildList();
    Catalogue catalogue = CheckStartScene(world, errors);
    // The levels' own complaints (there are no managers here) are not the check's findings.
    const bool echo = platform::Log::EchoEnabled();
    platform::Log::SetEcho(false);
    for (std::size_t i = 1; i < scenes.size(); ++i) {
        world.RequestLoad(static_cast<int>(i));
        runtime.Frame(1.0f / 60.0f);
        LevelCheck check{"scenes/" + scenes[i] + ".json", errors};
        if (!platform::NavMesh::HasMesh()) {
            check.Error("", "the level has no walkable ground (layer 13) for a navigation mesh");
            continue;
        }
        CheckSpawnAndFinish(check);
        CheckEnemySpawners(check);
        CheckCoinChests(check);
        CheckProgressionMaps(check, world.ActiveScene(), catalogue);
    }
    platform::Log::SetEcho(echo);
}

}  // namespace Rolvand::Scripts::LevelDatas
