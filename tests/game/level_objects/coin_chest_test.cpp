/*
 * Rolls a ball into a coin chest and checks the payout, the haptic pulses and the completion of
 * the level that follows. ChestWorld builds the finish line, the pool and the chest, starts the
 * level and then takes its baselines, so Paid and the haptics record leave out what happened
 * during setup. A test rolls the ball in with RollBallIn and steps the world until
 * CompletionCounter sees the level end; the pool's size and extendability decide how much gets
 * paid.
 */
#include <gtest/gtest.h>

#include "game/economy/stats_manager.h"
#include "game/enemies/coin_pool.h"
#include "game/level_objects/coin.h"
#include "game/level_objects/coin_chest.h"
#include "game/level_objects/finish_line.h"
#include "platform/animation/animator.h"
#include "platform/graphics/particle_system.h"
#include "platform/physics/collider.h"
#include "platform/base/time.h"
#include "platform/services/haptics.h"
#include "tests/game/level_objects/level_objects_fixture.h"
#include "tests/game/player/player_world.h"

using namespace Rolvand::Scripts;
using platform::SceneObject;
using rolvand::testing::CompletionCounter;
using rolvand::testing::PlayerWorld;

namespace {

// A chest 10 units to the side of the character, with its animator and an effect, a finish line far away,
// and, unless told otherwise, a coin pool set up on creation.
struct ChestWorld {
    struct Options {
        bool withPool = true;
        // Zero with an extendable pool means the pool starts empty and makes coins as the chest
        // asks for them.
        int poolSize = 0;
        bool extendable = true;
    };

    // Options{} as a default argument would need the member initializers of Options before
    // ChestWorld is complete, which compilers reject, so a delegating constructor supplies it.
    ChestWorld() : ChestWorld(Options{}) {}
    explicit ChestWorld(Options o)
    {
        SceneObject& line = SceneObject::Create("FinishLine");
        line.GetTransform().SetPosition({0.0f, 0.0f, 80.0f});
        finish = &line.AddComponent<InGame::FinishLine>();

        if (o.withPool) {
            SceneObject& p = SceneObject::Create("Coin Pool");
            // The pool stays inactive while its fields are set, because InitOnAwake makes it read
            // them as soon as it is activated. The chest below is built the same way.
            p.SetActive(false);
            pool = &p.AddComponent<Market::CoinPool>();
            pool->PoolPrefab = &rolvand::testing::MakeCoinTemplate(w.world.World());
            pool->PoolSize = o.poolSize;
            pool->InitOnAwake = true;
            pool->InitAllAtOnce = true;
            pool->IsExtendable = o.extendable;
            p.SetActive(true);
        }

        SceneObject& c = SceneObject::Create("Chest");
        c.SetActive(false);
        c.GetTransform().SetPosition({10.0f, 0.0f, 0.0f});
        auto& box = c.AddComponent<platform::BoxCollider>();
        box.IsTrigger = true;
        box.Size = glm::vec3(2.0f);
        c.AddComponent<platform::Animator>().Controller = "chest";
        SceneObject& lid = SceneObject::Create("Lid", &c.GetTransform());
        lid.GetTransform().SetLocalPosition({0.0f, 1.0f, -0.5f});
        SceneObject& fx = SceneObject::Create("Sparkle", &c.GetTransform());
        auto& particles = fx.AddComponent<platform::ParticleSystem>();
        particles.PlayOnAwake = false;
        particles.Looping = false;
        effect = &particles;
        SceneObject& spawn = SceneObject::Create("CoinSpawnPoint", &c.GetTransform());
        spawn.GetTransform().SetLocalPosition({0.0f, 1.5f, 0.0f});
        chest = &c.AddComponent<Market::CoinChest>();
        chest->CoinPool = pool;
        chest->CoinSpawnPoint = &spawn;
        c.SetActive(true);
        w.world.Step();
        // The finish line ignores FinishLevel until the level has started, so without this no
        // chest could complete it.
        w.Player().LevelStart();
        coinsAtStart = Managers::StatsManager::Instance().CoinAmount();
        platform::Haptics::ClearRecord();
    }

    // A ball rolls into the chest.
    platform::Ref<SceneObject> RollBallIn()
    {
        // The ball appears inside the chest's trigger and the step delivers the touch. The
        // returned Ref tests false once the ball is destroyed.
        platform::Ref<SceneObject> ball = &rolvand::testing::MakeToucher("Ball", {10.0f, 0.0f, 0.0f}, true);
        w.world.Step();
        return ball;
    }
    int Paid() const { return Managers::StatsManager::Instance().CoinAmount() - coinsAtStart; }

    PlayerWorld w;
    CompletionCounter completions;
    platform::Ref<InGame::FinishLine> finish;
    platform::Ref<Market::CoinPool> pool;
    platform::Ref<Market::CoinChest> chest;
    platform::Ref<platform::ParticleSystem> effect;
    int coinsAtStart = 0;
};

}  // namespace

TEST(CoinChest, ABallOpensItOncePaysTwentyCoinsOfFiveOverASecondWithPulsesAndCompletesTheLevel)
{
    ChestWorld c;
    int raised = 0;
    platform::Subscription s = Market::Coin::OnCoinCollected.Add([&](Market::Coin&) { ++raised; });
    // The touch lands in the step that RollBallIn runs, one frame from now.
    const float opened = platform::Time::Now() + c.w.world.FrameTime();
    platform::Ref<SceneObject> ball = c.RollBallIn();
    EXPECT_TRUE(c.chest->IsOpened());
    EXPECT_FALSE(ball) << "the chest swallows the ball";
    EXPECT_TRUE(c.chest->GetComponent<platform::Animator>()->GetBool(Market::CoinChest::IsOpen));
    EXPECT_FALSE(c.chest->GetComponent<platform::Collider>()->Enabled());
    EXPECT_TRUE(c.effect->IsPlaying());

    rolvand::testing::MakeToucher("Ball", {10.0f, 0.0f, 0.0f}, true);  // a second ball passes by
    // Twenty coins over one second are 0.05 s apart and worth 5 each, so 100 is paid; the 1st and
    // 11th lie 10 * 0.05 = 0.5 s apart.
    ASSERT_TRUE(c.w.world.StepUntil([&] { return c.completions.count > 0; }, 200));
    EXPECT_NEAR(platform::Time::Now() - opened, 1.0f, 0.03f);
    EXPECT_EQ(c.Paid(), 100);
    EXPECT_EQ(raised, 20);
    ASSERT_EQ(platform::Haptics::Record().size(), 2u) << "the 1st and the 11th coin pulse";
    EXPECT_NEAR(platform::Haptics::Record()[1].time - platform::Haptics::Record()[0].time, 0.5f, 0.03f);
    // Further frames would show a late coin or a second completion.
    c.w.world.Step(30);
    EXPECT_EQ(c.completions.count, 1);
    EXPECT_EQ(c.Paid(), 100);
    EXPECT_EQ(c.pool->IdleCount(), 0) << "paid coins stay out of the queue";
}

TEST(CoinChest, APoolThatRunsDryPaysWhatItHasAndTheLevelStillCompletes)
{
    ChestWorld::Options o;
    // Seven coins at 5 each pay 35, and a pool that cannot extend gives no eighth.
    o.poolSize = 7;
    o.extendable = false;
    ChestWorld c(o);
    c.RollBallIn();
    ASSERT_TRUE(c.w.world.StepUntil([&] { return c.completions.count > 0; }, 200));
    EXPECT_EQ(c.Paid(), 35);
    EXPECT_EQ(c.chest->PaidCoinCount(), 7);
    EXPECT_TRUE(c.w.world.Log().Contains("7 of 20"));
}

TEST(CoinChest, WithoutAPoolItSwallowsTheBallAndPlaysButPaysNothingAndDoesNotComplete)
{
    ChestWorld::Options o;
    o.withPool = false;
    ChestWorld c(o);
    platform::Ref<SceneObject> ball = c.RollBallIn();
    EXPECT_FALSE(ball);
    EXPECT_TRUE(c.effect->IsPlaying());
    // Twice the length of a full payout, so a delayed completion would have shown.
    c.w.world.StepSeconds(2.0f);
    EXPECT_EQ(c.Paid(), 0);
    EXPECT_EQ(c.completions.count, 0);
}
