/*
 * Inspects the game's content by running it, and reports what it finds as errors named by file and
 * object. CheckLevels first reads the start scene's managers in the staging area, then loads the
 * other scenes of the build one after another and hands each to the checks that look up its live
 * objects. The figures of a level are taken before its gate is tried, because that trial raises
 * the cleared events and runs the level on. What the levels have in common, such as the fever
 * target and the number of themes, is held in the Catalogue or compared after the loop.
 * AffordableAt and Table turn the collected figures into text and touch no scene.
 */
#include "game/level/level_checker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "game/economy/ball_data.h"
#include "game/enemies/coin_pool.h"
#include "game/enemies/enemy_data.h"
#include "game/enemies/enemy_spawner.h"
#include "game/enemies/wave_spawner_selector.h"
#include "game/level_objects/bridge.h"
#include "game/level_objects/coin.h"
#include "game/level_objects/coin_chest.h"
#include "game/level/level_manager.h"
#include "game/level_objects/finish_line.h"
#include "game/player/character.h"
#include "game/player/character_data.h"
#include "game/player/player_spawner.h"
#include "game/ui/progression_map.h"
#include "platform/content/content_database.h"
#include "platform/navigation/nav_mesh.h"
#include "platform/physics/rigidbody.h"
#include "platform/navigation/navigation_world.h"
#include "platform/base/log.h"
#include "platform/physics/collider.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/world.h"

namespace Rolvand::Scripts::LevelDatas {
namespace {

// How far a point may lie from the mesh and still count as on it (a spawner stands on the ground's top face,
// which the mesh follows within its cell height).
constexpr float ON_MESH = 1.5f;
// Wave levels are held to exactly this number of spawners; a level without waves may have as many
// as it likes.
constexpr int WAVE_LEVEL_SPAWNERS = 4;
constexpr float FRAME = 1.0f / 60.0f;
// Long enough for an opening gate to have sunk, with a margin.
constexpr float GATE_WATCH_SECONDS = InGame::FinishLine::GATE_SECONDS + 0.5f;

// Ties findings to the scene or record being checked, so that a check only names the object and
// the message. It keeps a reference to the caller's list and must not outlive it.
struct LevelCheck {
    std::string file;
    platform::ContentErrors& errors;

    void Error(const std::string& object, const std::string& message) { errors.push_back({file, object, message}); }
};

// Snaps a point to the navigation mesh within ON_MESH. On false `onMesh` is left as it was, so a
// caller must test the result before reading it.
bool OnMesh(glm::vec3 point, glm::vec3& onMesh)
{
    platform::NavMeshHit hit;
    if (!platform::NavMesh::SamplePosition(point, ON_MESH, hit))
        return false;
    onMesh = hit.position;
    return true;
}

// Tests in order of dependence: the finish can only be judged from a spawner that is unique and on
// the mesh, so an earlier finding ends the check and hides the later ones until it is put right.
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
    // `end` is only passed on when the first test has filled it. A finish off the mesh and one on
    // a cut-off piece of it give the same message.
    if (!OnMesh(finish.GetTransform().Position(), end) || !platform::NavMesh::IsReachable(start, end, ON_MESH))
        check.Error(finish.Name(), "the finish line cannot be reached from the player spawner");
}

// Checks where each spawner can place enemies, then whether the level as a whole is a proper wave
// level.
void CheckEnemySpawners(LevelCheck& check)
{
    const auto spawners = platform::FindObjectsOfType<Enemy::EnemySpawner>();
    bool waves = false;
    for (const Enemy::EnemySpawner* s : spawners) {
        // One wave is a plain spawner; a second wave on just one spawner makes the whole level a
        // wave level.
        waves |= s->waves.size() > 1;
        const glm::vec3 c = s->GetTransform().Position();
        // The area is centred on the spawner and laid along the world's x and z axes, with `y` of
        // the 2D size used as depth. A spawnArea of (4, 6) gives corners 2 to each side and 3 to
        // front and back; the centre is tried as the fifth point.
        const glm::vec2 half = s->spawnArea * 0.5f;
        for (const glm::vec2 corner : {glm::vec2(-half.x, -half.y), glm::vec2(half.x, -half.y), glm::vec2(-half.x, half.y),
                 glm::vec2(half.x, half.y), glm::vec2(0.0f)}) {
            glm::vec3 onMesh;
            if (!OnMesh(c + glm::vec3(corner.x, 0.0f, corner.y), onMesh)) {
                check.Error(s->Owner().Name(), "its spawn area reaches off the navigation mesh");
                // One finding per spawner is enough, even if several of its points are off the
                // mesh.
                break;
            }
        }
    }
    const bool selector = !platform::FindObjectsOfType<Enemy::WaveSpawnerSelector>().empty();
    // Waves and selector belong together. Four spawners with a selector pass; waves without a
    // selector fail, and so does a selector with three spawners. A level with neither is not
    // counted at all.
    if ((waves || selector) && (!selector || spawners.size() != WAVE_LEVEL_SPAWNERS))
        check.Error("EnemySpawner", "a wave level needs " + std::to_string(WAVE_LEVEL_SPAWNERS) +
                                        " spawners and a wave spawner selector (it has " +
                                        std::to_string(spawners.size()) + (selector ? " and a selector)" : ", no selector)"));
}

// Compares each chest's payout with its pool. A pool of 10 that cannot be extended is reported for
// a payout of 12, while an extendable one passes at any size.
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

// Uses the same signs as CheckEnemySpawners: more than one wave on a spawner, or a selector in the
// level. Keep the two in step, or a level could be checked as one kind and counted as the other.
bool IsWaveLevel(const std::vector<Enemy::EnemySpawner*>& spawners)
{
    return std::any_of(spawners.begin(), spawners.end(), [](const Enemy::EnemySpawner* s) { return s->waves.size() > 1; }) ||
           !platform::FindObjectsOfType<Enemy::WaveSpawnerSelector>().empty();
}

// A wave level is fought to its end: its finish stays shut while waves are to come and opens after the last.
// The gate is tried for real: the level is told its waves (or its gate zone) are cleared and run until the
// gate has had time to sink.
void CheckGate(LevelCheck& check, platform::Runtime& runtime)
{
    InGame::FinishLine* finish = platform::FindObjectOfType<InGame::FinishLine>();
    if (!finish)
        return;
    const auto spawners = platform::FindObjectsOfType<Enemy::EnemySpawner>();
    // Copied before the frames below run, since the finish may be gone by the time the last
    // finding needs its name.
    const std::string name = finish->Owner().Name();
    // A gateZone of 0 or more opens the gate on that zone; a negative one opens it on the waves,
    // which is what a wave level needs.
    if (IsWaveLevel(spawners) && (!finish->gated || finish->gateZone >= 0)) {
        check.Error(name, "the finish line of a wave level can be crossed while waves are still to come "
                          "(it needs \"gated\": true, opening on the waves)");
        return;
    }
    if (!finish->gated)
        return;
    // The trial below raises the zone's event itself, so it cannot notice that no spawner carries
    // that zone. This has to be found beforehand.
    if (finish->gateZone >= 0 && std::none_of(spawners.begin(), spawners.end(),
                                     [&](const Enemy::EnemySpawner* s) { return s->ZoneIndex == finish->gateZone; })) {
        check.Error(name, "the gate opens on zone " + std::to_string(finish->gateZone) + ", which no spawner has");
        return;
    }
    // A shut finish has a solid collider, and opening turns it into a trigger. Without this look
    // beforehand, a gate that was open from the start would pass the trial.
    const platform::Collider* line = finish->GetComponent<platform::Collider>();
    if (finish->IsOpen() || !line || line->IsTrigger) {
        check.Error(name, "the gated finish line is open before its enemies are cleared");
        return;
    }
    // The level's own code runs during the trial and may destroy the finish, so it is reached
    // through a Ref that is tested again afterwards.
    platform::Ref<InGame::FinishLine> watched(finish);
    if (finish->gateZone >= 0)
        Enemy::EnemySpawner::OnZoneCleaned.Raise(finish->gateZone);
    else
        Enemy::EnemySpawner::OnWavesCleaned.Raise();
    for (float t = 0.0f; t < GATE_WATCH_SECONDS; t += FRAME)
        runtime.Frame(FRAME);
    // The gate's height is read in its parent's space and may stay up to half a unit above
    // GATE_DROP. A finish without a gate object counts as not sunk and is reported.
    const platform::SceneObject* gate = watched ? watched->gate.Get() : nullptr;
    const bool sunk = gate && gate->GetTransform().LocalPosition().y <= InGame::FinishLine::GATE_DROP + 0.5f;
    // The order matters: `line` is a plain pointer and is only read once `watched` has shown that
    // the finish still exists.
    if (!watched || !watched->IsOpen() || !line->IsTrigger || !sunk)
        check.Error(name, "the gate does not open when the enemies are cleared");
}

struct WaveFigures {
    int enemies = 0;
    int coins = 0;  // dropped by those enemies
};

// Adds up one wave, with one coin for each enemy whose data drops coins and has a coin prefab.
// Three enemies that drop and two that don't give 5 enemies and 3 coins. An entry without data
// still counts its enemies.
WaveFigures Count(const Enemy::EnemySpawner::Wave& wave)
{
    WaveFigures f;
    for (const auto& entry : wave.EnemyWaveDatas) {
        f.enemies += entry.Count;
        if (entry.EnemyData && entry.EnemyData->DropCoin && entry.EnemyData->CoinPrefab)
            f.coins += entry.Count;
    }
    return f;
}

// What the level's spawners can put out of play: every wave of a plain spawner; in a wave level each wave
// comes from one of the four spawners, so it counts with the fewest of theirs.
WaveFigures EnemiesOutOfPlay(const std::vector<Enemy::EnemySpawner*>& spawners, bool waveLevel)
{
    WaveFigures total;
    std::size_t waves = 0;
    for (const Enemy::EnemySpawner* s : spawners) {
        // The longest list sets how many waves a wave level is counted for.
        waves = std::max(waves, s->waves.size());
        if (!waveLevel)
            for (const auto& wave : s->waves) {
                const WaveFigures f = Count(wave);
                total.enemies += f.enemies;
                total.coins += f.coins;
            }
    }
    for (std::size_t w = 0; waveLevel && w < waves; ++w) {
        // -1 means no spawner has been looked at yet. With 5, 3, 4 and 3 enemies in wave w the
        // total grows by 3, and the coins come from that same wave; on a tie the first spawner's
        // wave is kept. A spawner whose list is too short for w counts as 0 enemies, which makes
        // the whole wave count 0.
        WaveFigures fewest{-1, 0};
        for (const Enemy::EnemySpawner* s : spawners) {
            const WaveFigures f = w < s->waves.size() ? Count(s->waves[w]) : WaveFigures{};
            if (fewest.enemies < 0 || f.enemies < fewest.enemies)
                fewest = f;
        }
        total.enemies += std::max(0, fewest.enemies);
        total.coins += fewest.coins;
    }
    return total;
}

// Sums the values in a whole subtree. It serves groups that are not in play: a bridge's hidden
// coins and the finish line's prefab.
int CoinsUnder(const platform::SceneObject& root)
{
    int coins = 0;
    for (const Market::Coin* coin : root.GetComponentsInChildren<Market::Coin>(true))
        coins += coin->Value();
    return coins;
}

// Reads the level as it stands right after loading. It must run before CheckGate, whose raised
// events can bring out coins that are added separately here.
LevelFigures Figures(const std::string& scene)
{
    LevelFigures f;
    f.scene = scene;
    const auto spawners = platform::FindObjectsOfType<Enemy::EnemySpawner>();
    const bool waveLevel = IsWaveLevel(spawners);
    const WaveFigures enemies = EnemiesOutOfPlay(spawners, waveLevel);
    f.enemies = enemies.enemies;
    f.coins = enemies.coins;
    for (const Market::Coin* coin : platform::FindObjectsOfType<Market::Coin>())
        f.coins += coin->Value();
    // A group that is already active has its coins in the sum above, so only hidden ones are
    // added; otherwise they would count twice.
    for (const InGame::Bridge* bridge : platform::FindObjectsOfType<InGame::Bridge>())
        if (const platform::SceneObject* group = bridge->CoinsParent.Get(); group && !group->ActiveInHierarchy())
            f.coins += CoinsUnder(*group);
    // A chest of 20 coins worth 2 each adds 40.
    for (const Market::CoinChest* chest : platform::FindObjectsOfType<Market::CoinChest>())
        f.coins += chest->CoinSpawnCount * chest->PerCoinValue;
    // Without a finish line the reward stays 0 and the level counts as not gated.
    if (const InGame::FinishLine* finish = platform::FindObjectOfType<InGame::FinishLine>()) {
        f.reward = finish->CompletionReward;
        f.gated = finish->gated;
        // The coin group comes out when the waves are cleared, at once on a bonus level (and is then among the
        // coins counted above).
        if (waveLevel && !finish->isBonusLevel && finish->coinsParentPrefab)
            f.coins += CoinsUnder(*finish->coinsParentPrefab);
    }
    return f;
}

// The fever target of every playable character (the highest is the one the check holds the levels to).
int FeverTarget()
{
    // Stays 0 when no content is installed or no character has a usable prefab, and CheckFever
    // then has nothing to compare.
    int target = 0;
    if (platform::ContentDatabase* content = platform::ContentDatabase::Current())
        for (const platform::Record* r : content->RecordsUnder("characters/"))
            if (const auto* data = dynamic_cast<const Character::CharacterData*>(r))
                if (const platform::SceneObject* prefab = data->PlayerPrefab.Get())
                    if (const Character::Character* c = prefab->GetComponentInChildren<Character::Character>(true))
                        target = std::max(target, c->feverTargetCount);
    return target;
}

std::vector<ItemPrice> Prices()
{
    std::vector<ItemPrice> items;
    if (platform::ContentDatabase* content = platform::ContentDatabase::Current())
        for (const char* folder : {"balls/", "characters/"})
            for (const platform::Record* r : content->RecordsUnder(folder))
                if (const auto* item = dynamic_cast<const Market::UnlockableItem*>(r); item && item->IsPurchasable)
                    items.push_back({item->ItemName, item->MarketPrice});
    // Items of equal price keep the order they were collected in, balls before characters, so the
    // table comes out the same each time for the same records.
    std::stable_sort(items.begin(), items.end(), [](const ItemPrice& a, const ItemPrice& b) { return a.price < b.price; });
    return items;
}

// One level that reaches the target is enough. With a target of 30, levels of 12, 25 and 31
// enemies pass, while 12, 25 and 28 are reported with 28 as the most.
void CheckFever(const std::vector<LevelFigures>& levels, int target, platform::ContentErrors& errors)
{
    if (target <= 0 || levels.empty())
        return;
    int most = 0;
    for (const LevelFigures& f : levels)
        most = std::max(most, f.enemies);
    if (most < target)
        errors.push_back({"records/characters", "feverTargetCount",
            "no level puts the fever target of " + std::to_string(target) + " enemies out of play (the most is " +
                std::to_string(most) + ")"});
}

// What the start scene's managers hold that the levels are checked against.
struct Catalogue {
    int concepts = -1;  // themes of the level manager; -1 when there is none
    bool mapReported = false;  // every level carries the same UI: one finding is enough
};

// A map that names fewer or more themes than there are leaves every name blank.
void CheckProgressionMaps(LevelCheck& check, const platform::Scene& scene, Catalogue& catalogue)
{
    // Without a level manager there is no number of themes to compare with.
    if (catalogue.concepts < 0 || catalogue.mapReported)
        return;
    for (const auto& object : scene.Objects()) {  // the map's panel is hidden: every object, not only active ones
        const auto* map = object->GetComponent<ProgressionMap>();
        if (map && static_cast<int>(map->levelNameTexts.size()) != catalogue.concepts) {
            check.Error(object->Name(), "the progression map has " + std::to_string(map->levelNameTexts.size()) +
                                            " theme labels for " + std::to_string(catalogue.concepts) + " themes");
            // Stops the check for later levels only; the loop goes on, so a second differing map
            // in this same level is still named.
            catalogue.mapReported = true;
        }
    }
}

// A ball template outside its record's mass or scale range jumps to the range's size at the first push.
void CheckBallTemplates(const platform::ContentDatabase& database, platform::ContentErrors& errors)
{
    // Allows for float rounding at the ends of a range: with a lower end of 0.5, a value of
    // 0.49995 still passes.
    constexpr float SLACK = 1e-4f;
    auto inside = [&](float v, glm::vec2 range) { return v >= range.x - SLACK && v <= range.y + SLACK; };
    // A stream prints 0.5 as "0.5", where std::to_string would give "0.500000".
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
        // The x axis stands for the whole template; y and z are not looked at.
        const float scale = prefab.GetTransform().LocalScale().x;
        if (!inside(scale, ball->ScaleRange))
            check.Error("BallPrefab", "the template's scale " + number(scale) + " is outside the ScaleRange " +
                                          text(ball->ScaleRange));
        // A template without a rigidbody has no mass to compare and is passed over.
        if (const auto* body = prefab.GetComponent<platform::Rigidbody>(); body && !inside(body->Mass(), ball->MassRange))
            check.Error("BallPrefab", "the template's mass " + number(body->Mass()) + " is outside the MassRange " +
                                          text(ball->MassRange));
    }
}

// The start scene's managers, read from their authored fields without running them (built dormant into the
// staging scene, then discarded).
Catalogue CheckStartScene(platform::World& world, platform::ContentErrors& errors)
{
    // Returned as it is when nothing can be read: concepts stays -1, and CheckProgressionMaps then
    // does nothing.
    Catalogue catalogue;
    platform::ContentDatabase* database = platform::ContentDatabase::Current();
    if (!database || world.BuildList().empty())
        return catalogue;
    CheckBallTemplates(*database, errors);
    LevelCheck check{"scenes/" + world.BuildList().front() + ".json", errors};
    // Complaints from this build are collected apart and do not reach the caller's list.
    platform::ContentErrors unreadable;
    // Staging is emptied before and after, so that only the start scene's objects are found here
    // and none of them are left behind.
    world.DiscardStaging();
    if (database->BuildScene(world.BuildList().front(), world.Staging(), unreadable)) {
        for (const auto& object : world.Staging().Objects()) {
            const auto* manager = object->GetComponent<Managers::LevelManager>();
            if (!manager)
                continue;
            catalogue.concepts = static_cast<int>(manager->LevelConcepts.size());
            for (std::size_t i = 0; i < manager->LevelDatas.size(); ++i) {
                // Empty entries can be seen only because the manager lies dormant: once it runs,
                // LevelManager::InitCurrentLevel erases them from the list and the later indices
                // shift.
                const LevelData* level = manager->LevelDatas[i];
                const std::string entry = "LevelDatas[" + std::to_string(i) + "]";
                // Scene 0 is the start scene, so a build of 11 scenes has levels 1 to 10.
                if (!level)
                    check.Error(object->Name(), entry + " is empty: every catalogue entry names a level");
                else if (level->SceneIndex < 1 || level->SceneIndex >= static_cast<int>(world.BuildList().size()))
                    check.Error(object->Name(), entry + " (" + level->Id() + ") plays scene " +
                                                    std::to_string(level->SceneIndex) + ", which is no level of the build");
            }
        }
    }
    world.DiscardStaging();
    return catalogue;
}

}  // namespace

int LevelFigures::TypicalPays() const
{
    // Rounds to the nearest coin, halves upwards for positive amounts: 10 coins and a reward of 20
    // give 7.5, rounded to 8, and so 28.
    return reward + static_cast<int>(std::lround(static_cast<float>(coins) * CatalogueFigures::TYPICAL_SHARE));
}

// Plays the levels through with a running balance. The items are bought strictly in turn, so one
// that is too dear holds up all those behind it. Pays of 30, 30, 50 and prices of 20, 35, 90 give
// 1, 2, 0: 10 is left after the first purchase, 5 after the second, and the final 55 does not
// reach 90.
std::vector<int> AffordableAt(const std::vector<int>& pays, const std::vector<ItemPrice>& items)
{
    std::vector<int> at(items.size(), 0);
    // Wider than int, so that the sum over a long catalogue does not overflow.
    long long balance = 0;
    std::size_t next = 0;
    for (std::size_t level = 0; level < pays.size() && next < items.size(); ++level) {
        balance += pays[level];
        // A loop and not a single test, because one level's pay can cover several items.
        while (next < items.size() && balance >= items[next].price) {
            balance -= items[next].price;
            at[next++] = static_cast<int>(level) + 1;
        }
    }
    return at;
}

// Writes a line per level, then the fever line, then a line per item. The items are judged by the
// typical pay and not by the full one, so the table shows when an ordinary player can buy them.
std::string CatalogueFigures::Table() const
{
    std::string out;
    char line[200];
    std::vector<int> typical;
    int feverLevels = 0;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const LevelFigures& f = levels[i];
        typical.push_back(f.TypicalPays());
        // Adds 1 for a level that reaches the target. With a target of 0 no level counts, or all
        // of them would seem to reach it.
        feverLevels += feverTarget > 0 && f.enemies >= feverTarget;
        // The number is the entry's place in `levels`, counted from 1, which is also how
        // AffordableAt numbers the levels in the item lines.
        std::snprintf(line, sizeof line, "level %zu (%s): enemies %d, coins %d + reward %d = %d, typical %d%s\n", i + 1,
            f.scene.c_str(), f.enemies, f.coins, f.reward, f.Pays(), f.TypicalPays(), f.gated ? ", gated" : "");
        out += line;
    }
    std::snprintf(line, sizeof line, "fever target %d: within reach in %d of %zu levels\n", feverTarget, feverLevels,
        levels.size());
    out += line;
    const std::vector<int> at = AffordableAt(typical, items);
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (at[i] > 0)
            std::snprintf(line, sizeof line, "item %s (%d coins): affordable after level %d\n", items[i].name.c_str(),
                items[i].price, at[i]);
        else
            std::snprintf(line, sizeof line, "item %s (%d coins): not affordable within the catalogue\n",
                items[i].name.c_str(), items[i].price);
        out += line;
    }
    return out;
}

void CheckLevels(platform::Runtime& runtime, platform::ContentErrors& errors, CatalogueFigures* figures)
{
    // Made before the first load, so that every level gets its mesh built as it goes live.
    runtime.Service<platform::NavigationWorld>();
    platform::World& world = runtime.GetWorld();
    const std::vector<std::string> scenes = world.BuildList();
    // Has to come before the loop, since the map check in each level needs the number of themes.
    Catalogue catalogue = CheckStartScene(world, errors);
    // The levels' own complaints (there are no managers here) are not the check's findings.
    const bool echo = platform::Log::EchoEnabled();
    // Silenced for the loop only; the caller's setting is put back after it.
    platform::Log::SetEcho(false);
    std::vector<LevelFigures> levels;
    // Starts at 1 because scene 0 is the start scene, which has just been checked without being
    // run.
    for (std::size_t i = 1; i < scenes.size(); ++i) {
        // This only asks for the load. The frame that follows makes the scene live and gets its
        // mesh built, and the checks below rely on both.
        world.RequestLoad(static_cast<int>(i));
        runtime.Frame(1.0f / 60.0f);
        LevelCheck check{"scenes/" + scenes[i] + ".json", errors};
        if (!platform::NavMesh::HasMesh()) {
            check.Error("", "the level has no walkable ground (layer 13) for a navigation mesh");
            // The placement checks would mean nothing without a mesh, so the level is passed over
            // entirely and adds no figures either.
            continue;
        }
        CheckSpawnAndFinish(check);
        CheckEnemySpawners(check);
        CheckCoinChests(check);
        levels.push_back(Figures(scenes[i]));
        CheckProgressionMaps(check, world.ActiveScene(), catalogue);
        // Kept last: it tells the level that its enemies are cleared and runs it for many frames,
        // after which the other checks would see a changed level.
        CheckGate(check, runtime);
    }
    platform::Log::SetEcho(echo);
    const int feverTarget = FeverTarget();
    // Must come before the figures are handed over, since `levels` is moved from there and is no
    // longer usable afterwards.
    CheckFever(levels, feverTarget, errors);
    // A caller that wants only the errors passes null, and the prices are then not collected.
    if (figures) {
        figures->levels = std::move(levels);
        figures->items = Prices();
        figures->feverTarget = feverTarget;
    }
}

}  // namespace Rolvand::Scripts::LevelDatas
