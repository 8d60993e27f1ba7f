#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "game/economy/stats_manager.h"
#include "game/enemies/coin_pool.h"
#include "game/enemies/enemy.h"
#include "game/enemies/enemy_data.h"
#include "game/enemies/enemy_spawner.h"
#include "game/game_types.h"
#include "game/level_objects/breakable_wall.h"
#include "game/level_objects/bridge.h"
#include "game/level_objects/button.h"
#include "game/level_objects/coin.h"
#include "game/level_objects/coin_chest.h"
#include "game/level_objects/finish_line.h"
#include "game/level_objects/killer.h"
#include "game/player/character.h"
#include "game/traps/trap.h"
#include "platform/content/content_database.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/scene/world.h"
#include "tests/game/level_objects/level_objects_fixture.h"
#include "tests/support/test_world.h"

using namespace Rolvand::Scripts;
using platform::SceneObject;

namespace {

constexpr int GROUND_MASK = 1 << 13;

// The shipped game launched from its start scene (so the character and the managers are the real ones), then
// one of the levels opened by file name.
struct ShippedLevel : ::testing::Test {
    ShippedLevel()
    {
        RegisterGameTypes();
        platform::ContentErrors errors;
        EXPECT_TRUE(database.Load(errors)) << (errors.empty() ? "" : errors.front().ToString());
        database.Install(world.World());
        platform::SceneManager::LoadScene(0);
        world.Step(3);
    }

    void Open(const std::string& scene)
    {
        world.World().RequestLoadFile(scene);
        world.Step(2);
        ASSERT_EQ(platform::SceneManager::ActiveScene().Name(), scene);
        ASSERT_NE(Character::Character::Instance(), nullptr) << "the level spawns the character";
    }
    // The first touch of the main menu: from here on the level can end (and its enemies chase).
    void OpenAndStart(const std::string& scene)
    {
        Open(scene);
        Hero().LevelStart();
    }

    Character::Character& Hero() { return *Character::Character::Instance(); }
    void Teleport(glm::vec3 position) { Hero().GetTransform().SetPosition(position); }

    static bool OnGround(glm::vec3 at)
    {
        return platform::Physics::Raycast({at.x, at.y + 2.0f, at.z}, {0, -1, 0}, 4.0f, GROUND_MASK);
    }

    // Poses and active flags of everything below `root`, to tell whether a trap did anything at all.
    static std::vector<float> Snapshot(const SceneObject& root)
    {
        std::vector<float> s;
        for (platform::Transform* t : root.GetComponentsInChildren<platform::Transform>(true)) {
            const glm::vec3 p = t->Position();
            const glm::quat q = t->Rotation();
            const glm::vec3 k = t->LocalScale();
            s.insert(s.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w, k.x, k.y, k.z,
                                  t->Owner().ActiveInHierarchy() ? 1.0f : 0.0f});
        }
        return s;
    }

    Enemy::Enemy& PlaceChaser(glm::vec3 at)
    {
        const auto* data = database.Get<Enemy::EnemyData>("enemies/chaser");
        EXPECT_TRUE(data && data->EnemyPrefab);
        return platform::Instantiate(*data->EnemyPrefab, at, glm::quat(1, 0, 0, 0));
    }

    rolvand::testing::TestWorld world{0.02f};
    platform::ContentDatabase database{ROLVAND_CONTENT_DIR};
    rolvand::testing::CompletionCounter completions;
};

}  // namespace

// Every level of this content ends at one finish line that stands on the ground straight ahead of the
// spawner, and walking into it completes the level once; a gated line completes nothing until its waves (or its
// gate zone) are cleared.
TEST_F(ShippedLevel, EveryLevelEndsAtOneFinishLineOnTheGroundAheadAndCrossingItCompletesTheLevelOnce)
{
    const std::vector<std::string>& scenes = database.Project().scenes;
    ASSERT_GE(scenes.size(), 31u) << "the start scene and thirty levels";
    int gatedLevels = 0;
    for (std::size_t i = 1; i < scenes.size(); ++i) {
        const std::string& scene = scenes[i];
        SCOPED_TRACE(scene);
        OpenAndStart(scene);
        const auto lines = platform::FindObjectsOfType<InGame::FinishLine>();
        ASSERT_EQ(lines.size(), 1u);
        InGame::FinishLine& finish = *lines.front();
        const platform::Collider* volume = finish.GetComponent<platform::Collider>();
        ASSERT_NE(volume, nullptr);
        EXPECT_EQ(volume->IsTrigger, !finish.gated) << "only a trigger volume counts a crossing";
        const glm::vec3 from = Hero().GetTransform().Position();
        const glm::vec3 to = finish.GetTransform().Position();
        EXPECT_GT(to.z, from.z + 20.0f) << "the finish lies well ahead";
        const int samples = static_cast<int>(glm::distance(from, to) / 0.5f);
        int gaps = 0;
        for (int i = 0; i <= samples; ++i)
            gaps += OnGround(glm::mix(from, to, static_cast<float>(i) / static_cast<float>(samples))) ? 0 : 1;
        EXPECT_EQ(gaps, 0) << "ground (or a bridge deck) all the way from the spawner to the finish";
        const int before = completions.count;
        if (finish.gated) {
            ++gatedLevels;
            // The gate alone: the level's slabs and spike beds, which run once it has started, are put away.
            for (InGame::Killer* killer : platform::FindObjectsOfType<InGame::Killer>())
                killer->Owner().SetActive(false);
            Teleport(to + glm::vec3(0.0f, 0.0f, -1.5f));
            world.StepSeconds(1.0f);
            EXPECT_FALSE(Hero().IsLevelCompleted()) << "the shut gate stops the character";
            EXPECT_LT(Hero().GetTransform().Position().z, to.z);
            if (finish.gateZone >= 0)
                Enemy::EnemySpawner::OnZoneCleaned.Raise(finish.gateZone);
            else
                Enemy::EnemySpawner::OnWavesCleaned.Raise();
            world.StepSeconds(InGame::FinishLine::GATE_SECONDS);
            EXPECT_TRUE(finish.IsOpen());
        }
        Teleport(to + glm::vec3(0.0f, 0.0f, -1.5f));
        world.Step(2);
        Teleport(to);
        EXPECT_TRUE(world.StepUntil([&] { return Hero().IsLevelCompleted(); }, 100));
        world.StepSeconds(1.5f);
        EXPECT_EQ(completions.count, before + 1);
    }
    EXPECT_GE(gatedLevels, 6) << "every wave arena and the zone levels that need it";
}

// A button pressed by the character sets off what it is wired to, and the trap kills (or freezes) an enemy
// standing in its path; every trap of the trap levels hangs on some button.
TEST_F(ShippedLevel, EveryButtonSetsOffItsTrapAndTheTrapReachesTheEnemyInItsPath)
{
    struct Case {
        const char* scene;
        const char* button;
        const char* target;
        glm::vec3 enemyAt;
        bool freezes;
    };
    const Case cases[] = {
        {"traps_01", "Machine Button", "SnowBallMachine", {-5.0f, 0.0f, 3.0f}, false},
        {"traps_01", "Plow Button", "Plow Rail", {0.0f, 0.0f, 22.0f}, false},
        {"traps_01", "Pendulum Button", "Pendulum", {0.0f, 0.0f, 44.0f}, false},
        {"traps_01", "Press Button", "PressTrap", {0.0f, 0.0f, 70.0f}, false},
        {"traps_02", "Freeze Button", "FreezeTrap", {2.0f, 0.0f, -4.0f}, true},
        {"traps_02", "Brush Button", "Brush", {3.0f, 0.0f, 17.0f}, false},
        {"traps_02", "Ball Button", "BallPlatform", {0.0f, 0.0f, 32.0f}, false},
        {"traps_02", "Bomb Button", "ExplosiveBall", {0.0f, 0.0f, 51.0f}, false},
        {"traps_02", "Log Button", "LogPlatform", {0.0f, 0.0f, 86.0f}, false},
    };
    std::string opened;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + ": " + c.button);
        if (opened != c.scene) {
            Open(c.scene);
            opened = c.scene;
            std::set<const SceneObject*> wired;
            for (const InGame::Button* b : platform::FindObjectsOfType<InGame::Button>())
                for (const auto& e : b->ActionsToTrigger.entries)
                    wired.insert(e.target.Get());
            for (const Trap::Trap* trap : platform::FindObjectsOfType<Trap::Trap>())
                EXPECT_TRUE(wired.count(&trap->Owner())) << trap->Owner().Name() << " hangs on no button";
        }
        SceneObject* buttonObject = platform::FindObject(c.button);
        SceneObject* target = platform::FindObject(c.target);
        ASSERT_TRUE(buttonObject && target);
        InGame::Button* button = buttonObject->GetComponent<InGame::Button>();
        ASSERT_NE(button, nullptr);
        ASSERT_FALSE(button->ActionsToTrigger.Empty());

        Enemy::Enemy& enemy = PlaceChaser(c.enemyAt);
        platform::Ref<Enemy::Enemy> enemyRef = enemy;
        world.Step(2);
        ASSERT_FALSE(enemy.IsDead()) << "nothing kills it before the trap goes off";
        const std::vector<float> before = Snapshot(*target);

        Teleport(buttonObject->GetTransform().Position());
        ASSERT_TRUE(world.StepUntil([&] { return button->IsTriggered(); }, 20)) << "the character presses it";
        world.StepSeconds(0.3f);
        EXPECT_NE(Snapshot(*target), before) << "the trap moved";
        const bool reached = world.StepUntil(
            [&] { return enemyRef && (c.freezes ? enemyRef->IsFrozen() : enemyRef->IsDead()); }, 250);
        EXPECT_TRUE(reached) << (c.freezes ? "the enemy freezes" : "the enemy in its path dies");
        Teleport({0.0f, 0.0f, -15.0f});
        world.StepSeconds(3.0f);
        if (enemyRef)
            platform::DestroyImmediate(enemyRef->Owner());
    }
}

// The button of the second props level smashes the ice wall it is wired to.
TEST_F(ShippedLevel, TheWallButtonBreaksItsWall)
{
    Open("props_02");
    SceneObject* buttonObject = platform::FindObject("Wall Button");
    SceneObject* wallObject = platform::FindObject("Ice Wall 3");
    ASSERT_TRUE(buttonObject && wallObject);
    InGame::BreakableWall& wall = *wallObject->GetComponent<InGame::BreakableWall>();
    ASSERT_TRUE(wall.solidWall && wall.fracturedWall);
    EXPECT_FALSE(wall.fracturedWall->ActiveSelf());
    Teleport(buttonObject->GetTransform().Position());
    world.StepSeconds(0.5f);
    EXPECT_FALSE(wall.solidWall->ActiveSelf());
    EXPECT_TRUE(wall.fracturedWall->ActiveSelf());
}

// The bonus level lays out its coins at once, each on the ground between the walls; the last one collected
// completes the level, and not a coin before.
TEST_F(ShippedLevel, TheBonusLevelsLastCoinCompletesItOnce)
{
    OpenAndStart("bonus_01");
    InGame::FinishLine& finish = *platform::FindObjectOfType<InGame::FinishLine>();
    ASSERT_TRUE(finish.isBonusLevel);
    ASSERT_NE(finish.CoinGroup(), nullptr);
    std::vector<platform::Ref<Market::Coin>> coins;
    platform::Transform& group = finish.CoinGroup()->GetTransform();
    for (int i = 0; i < group.ChildCount(); ++i)
        if (Market::Coin* coin = group.GetChild(i)->Owner().GetComponent<Market::Coin>())
            coins.emplace_back(*coin);
    ASSERT_EQ(static_cast<int>(coins.size()), group.ChildCount()) << "every child of the group is a coin";
    ASSERT_EQ(finish.CoinAmount(), 30);
    for (const auto& coin : coins) {
        const glm::vec3 p = coin->GetTransform().Position();
        EXPECT_TRUE(OnGround(p)) << coin->Owner().Name();
        EXPECT_LT(std::abs(p.x), 7.5f) << "between the walls";
        EXPECT_LT(p.z, finish.GetTransform().Position().z) << "before the line";
    }
    const int before = completions.count;
    for (std::size_t i = 0; i + 1 < coins.size(); ++i)
        coins[i]->Collect();
    world.Step(2);
    EXPECT_EQ(completions.count, before);
    coins.back()->Collect();
    world.StepSeconds(1.5f);
    EXPECT_EQ(completions.count, before + 1);
    Teleport(finish.GetTransform().Position());
    world.StepSeconds(0.5f);
    EXPECT_EQ(completions.count, before + 1) << "crossing afterwards does not complete it again";
}

// A ball rolled into the chest of the chest level pays 20 coins of 5 from the chest's own pool and then
// completes the level, which adds the finish line's reward; crossing the line afterwards does not complete it
// again.
TEST_F(ShippedLevel, TheChestPaysAHundredCoinsFromItsPoolAndCompletesTheLevelOnce)
{
    OpenAndStart("chest_01");
    Market::CoinChest& chest = *platform::FindObjectOfType<Market::CoinChest>();
    ASSERT_TRUE(chest.CoinPool);
    EXPECT_GE(chest.CoinPool->IdleCount(), chest.CoinSpawnCount);
    const int balance = Managers::StatsManager::Instance().CoinAmount();
    const int before = completions.count;
    const glm::vec3 at = chest.GetTransform().Position();
    SceneObject& ball = rolvand::testing::MakeToucher("Ball", at + glm::vec3(0.0f, 0.8f, -4.0f), true);
    world.Step(2);
    ball.GetTransform().SetPosition(at + glm::vec3(0.0f, 0.8f, -0.5f));
    world.StepSeconds(1.6f);
    EXPECT_TRUE(chest.IsOpened());
    EXPECT_EQ(chest.PaidCoinCount(), 20);
    const InGame::FinishLine& finish = *platform::FindObjectOfType<InGame::FinishLine>();
    EXPECT_GT(finish.CompletionReward, 0);
    EXPECT_EQ(Managers::StatsManager::Instance().CoinAmount(), balance + 100 + finish.CompletionReward);
    EXPECT_EQ(completions.count, before + 1);
    Teleport(finish.GetTransform().Position());
    world.StepSeconds(0.5f);
    EXPECT_EQ(completions.count, before + 1);
}

// In the first props level the bridge over the river shows its coins when zone 0 is cleaned, while zone 1 still
// holds the level; cleaning zone 1 completes it.
TEST_F(ShippedLevel, TheBridgeShowsItsCoinsWhenItsZoneIsCleanedAndTheLastZoneEndsTheLevel)
{
    OpenAndStart("props_01");
    const InGame::Bridge& bridge = *platform::FindObjectOfType<InGame::Bridge>();
    ASSERT_TRUE(bridge.CoinsParent);
    EXPECT_FALSE(bridge.CoinsParent->ActiveSelf());
    auto* zone0 = platform::FindObject("Zone0")->GetComponent<Enemy::EnemySpawner>();
    auto* zone1 = platform::FindObject("Zone1")->GetComponent<Enemy::EnemySpawner>();
    ASSERT_TRUE(zone0 && zone1);
    ASSERT_FALSE(zone0->CurrentEnemies().empty());
    const int before = completions.count;
    for (auto enemy : std::vector<platform::Ref<Enemy::Enemy>>(zone0->CurrentEnemies()))
        if (enemy)
            enemy->Die();
    world.Step(3);
    EXPECT_TRUE(bridge.CoinsParent->ActiveSelf());
    EXPECT_EQ(completions.count, before);
    ASSERT_FALSE(zone1->CurrentEnemies().empty());
    for (auto enemy : std::vector<platform::Ref<Enemy::Enemy>>(zone1->CurrentEnemies()))
        if (enemy)
            enemy->Die();
    world.StepSeconds(1.5f);
    EXPECT_EQ(completions.count, before + 1);
}
