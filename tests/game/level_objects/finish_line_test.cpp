/*
 * Checks that a level completes at most once through the finish line, whatever triggers it:
 * crossing, the last bonus coin, all enemies cleaned or a chest payout. FinishWorld authors an
 * inactive line, activates it and starts the level; the tests then act through the player, the
 * coins or the static EnemySpawner events and read the result from CompletionCounter, the stored
 * level and the coin balance. GatedFinish adds a gate that has to open before crossing counts. The
 * last test follows the level's coins and reward from the finish line into the counter on the
 * completion panel.
 */
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/economy/stats_manager.h"
#include "game/enemies/enemy_spawner.h"
#include "game/level/level_manager.h"
#include "game/level_objects/coin.h"
#include "game/level_objects/finish_line.h"
#include "game/ui/level_pay_counter.h"
#include "game/ui/ui_manager_lumo.h"
#include "platform/audio/audio_recorder.h"
#include "platform/audio/audio_source.h"
#include "platform/physics/collider.h"
#include "platform/base/time.h"
#include "platform/scene/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/store/store.h"
#include "tests/game/level_objects/level_objects_fixture.h"
#include "tests/game/player/player_world.h"

using namespace Rolvand::Scripts;
using platform::SceneObject;
using rolvand::testing::CompletionCounter;
using rolvand::testing::PlayerWorld;

namespace {

// A finish line 20 units ahead of the character: a trigger box across the ground, a confetti child placed
// off the character's path, and, when asked, a coin group of `groupCoins` coins.
struct FinishWorld {
    using Setup = std::function<void(InGame::FinishLine&)>;

    // `setup` authors the line further before it starts.
    explicit FinishWorld(bool bonus = false, int groupCoins = 0, const Setup& setup = {})
    {
        SceneObject& o = SceneObject::Create("FinishLine");
        // The line stays inactive while its fields are set, so it sees confetti, isBonusLevel and
        // whatever setup adds when it starts.
        o.SetActive(false);
        o.GetTransform().SetPosition({0.0f, 0.0f, 20.0f});
        auto& box = o.AddComponent<platform::BoxCollider>();
        box.IsTrigger = true;
        box.Size = {20.0f, 4.0f, 1.0f};
        finish = &o.AddComponent<InGame::FinishLine>();
        SceneObject& c = SceneObject::Create("Confetti", &o.GetTransform());
        // A world position: the panel test expects x 3 and y 5 to survive and the depth of 25 to
        // give way to the character's.
        c.GetTransform().SetPosition({3.0f, 5.0f, 25.0f});
        finish->confetti = &c;
        finish->isBonusLevel = bonus;
        if (groupCoins > 0)
            finish->coinsParentPrefab = &rolvand::testing::MakeCoinGroupTemplate(w.world.World(), groupCoins);
        if (setup)
            setup(*finish);
        o.SetActive(true);
        w.world.Step();
        // Until LevelStart the line completes nothing, which
        // NothingEndsTheLevelBeforeTheFirstTouch checks without this fixture.
        w.Player().LevelStart();
    }

    // The coins of the spawned group, in order.
    std::vector<Market::Coin*> GroupCoins() const
    {
        // Stays empty while no group has been laid out. The coins are expected as direct children
        // of the group.
        std::vector<Market::Coin*> coins;
        if (SceneObject* group = finish->CoinGroup())
            for (int i = 0; i < group->GetTransform().ChildCount(); ++i)
                coins.push_back(group->GetTransform().GetChild(i)->Owner().GetComponent<Market::Coin>());
        return coins;
    }
    // The default of 0 equals the first level's index, so 0 means nothing was completed and 1
    // means the first level was.
    int StoredLevel() const { return platform::Store::Current().GetInt(Managers::LevelManager::LEVEL, 0); }

    PlayerWorld w;
    CompletionCounter completions;
    platform::Ref<InGame::FinishLine> finish;
};

}  // namespace

TEST(FinishLine, TheLastCoinOfABonusGroupCompletesTheLevelAndCoinsFromElsewhereCountToo)
{
    FinishWorld f(true, 12);
    std::vector<Market::Coin*> coins = f.GroupCoins();
    ASSERT_EQ(coins.size(), 12u) << "laid out at once on a bonus level";
    EXPECT_EQ(f.finish->CoinAmount(), 12);
    EXPECT_EQ(f.finish->CoinGroup()->GetTransform().LocalPosition(), glm::vec3(0.0f, -2.0f, -4.0f));
    // The count runs down from 12: ten coins leave 2, a coin from elsewhere leaves 1, and the
    // eleventh brings it to 0 and completes the level while one group coin is still lying there.
    for (int i = 0; i < 10; ++i)
        coins[static_cast<std::size_t>(i)]->Collect();
    rolvand::testing::MakeCoin({30.0f, 0.0f, 0.0f}).Collect();  // an enemy's, say
    EXPECT_EQ(f.finish->CoinAmount(), 1);
    EXPECT_EQ(f.completions.count, 0);
    coins[10]->Collect();
    EXPECT_EQ(f.completions.count, 1);
    EXPECT_TRUE(f.w.Player().IsLevelCompleted());
    EXPECT_EQ(f.StoredLevel(), 1);
    // The leftover coin is collected after the count has run out and must not complete the level
    // again.
    coins[11]->Collect();
    EXPECT_EQ(f.completions.count, 1);
}

TEST(FinishLine, ANormalLevelLaysOutItsGroupOnlyWhenTheWavesAreClearedAndCollectingItDoesNotFinish)
{
    FinishWorld f(false, 4);
    EXPECT_EQ(f.finish->CoinGroup(), nullptr);
    EXPECT_EQ(f.finish->CoinAmount(), 0);
    // On a normal level this event lays the group out. CoinAmount stays 0, so the coins add to the
    // balance but have no count to run down.
    Enemy::EnemySpawner::OnWavesCleaned.Raise();
    std::vector<Market::Coin*> coins = f.GroupCoins();
    ASSERT_EQ(coins.size(), 4u);
    for (Market::Coin* c : coins)
        c->Collect();
    EXPECT_EQ(f.finish->CoinAmount(), 0);
    EXPECT_EQ(f.completions.count, 0);
    EXPECT_EQ(Managers::StatsManager::Instance().CoinAmount(), 4);
}

TEST(FinishLine, WithoutAGroupTemplateTheWavesClearedLayOutNothing)
{
    FinishWorld f(false, 0);
    // Calls the handler itself; with no coinsParentPrefab set there is nothing to spawn from.
    f.finish->OnWavesCleaned();
    EXPECT_EQ(f.finish->CoinGroup(), nullptr);
    EXPECT_EQ(f.finish->CoinAmount(), 0);
}

TEST(FinishLine, ALevelCompletesOnceWhateverTriggersItAndInWhatOrder)
{
    using Trigger = std::function<void(FinishWorld&)>;
    // Ends as soon as the line reports the level finished, so as a second trigger it is satisfied
    // almost at once; the stick is held again for three seconds below. ASSERT_TRUE returns from
    // the lambda alone, not from the test.
    const Trigger cross = [](FinishWorld& f) {
        f.w.HoldStick({0.0f, 1.0f});
        ASSERT_TRUE(f.w.world.StepUntil([&] { return f.finish->IsLevelFinished(); }, 400));
    };
    const Trigger allCleaned = [](FinishWorld&) { Enemy::EnemySpawner::OnAllEnemiesCleaned.Raise(); };
    const Trigger lastBonusCoin = [](FinishWorld& f) {
        for (Market::Coin* c : f.GroupCoins())
            c->Collect();
    };
    const Trigger chestPaidOut = [](FinishWorld& f) { f.finish->FinishLevel(); };
    struct Case {
        const char* name;
        std::vector<Trigger> triggers;
    };
    const Case cases[] = {
        {"crossing, then all enemies cleaned", {cross, allCleaned}},
        {"all enemies cleaned, then crossing", {allCleaned, cross}},
        {"last bonus coin, then all enemies cleaned", {lastBonusCoin, allCleaned}},
        {"chest payout, then crossing", {chestPaidOut, cross}},
        {"chest payout twice", {chestPaidOut, chestPaidOut}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FinishWorld f(true, 2);
        for (const Trigger& t : c.triggers) {
            t(f);
            f.w.world.Step(5);
        }
        // Walking on through the line afterwards changes nothing either.
        f.w.HoldStick({0.0f, 1.0f});
        f.w.world.StepSeconds(3.0f);
        EXPECT_EQ(f.completions.count, 1);
        EXPECT_EQ(f.StoredLevel(), 1);
    }
}

TEST(FinishLine, AnAttemptEndsOnceCompletedOrFailedAndAFallBeforeTheFinishGivesNoControlBack)
{
    using Step = std::function<void(FinishWorld&)>;
    const Step finish = [](FinishWorld& f) { f.finish->FinishLevel(); };
    const Step die = [](FinishWorld& f) { f.w.Player().Die(); };  // a deadly volume
    // An enemy put right on the character hits it in the next step; unlike Die, this does not end
    // the attempt yet, which is why finishing while down still completes.
    const Step hit = [](FinishWorld& f) {
        f.w.SpawnEnemy(f.w.Player().GetTransform().Position());
        f.w.world.Step();
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        bool completed;
    };
    const Case cases[] = {
        {"the last enemy cleaned after a deadly volume", {die, finish}, false},
        {"a moving slab after the finish line", {finish, die}, true},
        {"a hit after the finish line", {finish, hit}, true},
        {"a hit, then the finish line while down", {hit, finish}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FinishWorld f;
        int died = 0;
        platform::Subscription s = Character::Character::OnDied.Add([&] { ++died; });
        for (const Step& step : c.steps)
            step(f);
        f.w.world.StepSeconds(2.5f);  // past both waits of any fall
        // One attempt has one outcome: either one completion, index 1 stored and no death, or one
        // death and index 0 kept.
        EXPECT_EQ(f.completions.count, c.completed ? 1 : 0);
        EXPECT_EQ(died, c.completed ? 0 : 1);
        EXPECT_EQ(f.w.Player().IsLevelCompleted(), c.completed);
        EXPECT_EQ(f.w.Player().IsDead(), !c.completed);
        EXPECT_EQ(f.StoredLevel(), c.completed ? 1 : 0);
        EXPECT_FALSE(f.w.Player().IsPlayerControlled()) << "the attempt is over";
    }
}

TEST(FinishLine, NothingEndsTheLevelBeforeTheFirstTouch)
{
    // PlayerWorld is used directly because FinishWorld would already have started the level.
    PlayerWorld w;
    CompletionCounter completions;
    SceneObject& o = SceneObject::Create("FinishLine");
    auto& finish = o.AddComponent<InGame::FinishLine>();
    w.world.Step();
    Enemy::EnemySpawner::OnAllEnemiesCleaned.Raise();  // say a trap took every enemy on the main menu
    finish.FinishLevel();
    EXPECT_EQ(completions.count, 0);
    EXPECT_FALSE(w.Player().IsLevelCompleted());
    w.Player().LevelStart();
    // Completing now shows that the two early attempts were dropped and did not use up the single
    // completion.
    finish.FinishLevel();
    EXPECT_EQ(completions.count, 1);
}

TEST(FinishLine, ThePanelOpensOneSecondAfterTheFinishWithTheConfettiAtTheCharactersDepth)
{
    FinishWorld f;
    SceneObject& ui = SceneObject::Create("UI");
    ui.SetActive(false);
    auto& manager = ui.AddComponent<UI::UIManagerLumo>();
    SceneObject& panel = SceneObject::Create("LevelCompletePanel", &ui.GetTransform());
    panel.SetActive(false);
    manager.LevelCompletePanel = &panel;
    ui.SetActive(true);
    SceneObject& confetti = *f.finish->confetti;
    EXPECT_FALSE(confetti.ActiveSelf()) << "hidden until the panel";
    // Away from the line, so the confetti's depth at the end tells the character's position from
    // the authored 25.
    f.w.Player().GetTransform().SetPosition({1.0f, 0.0f, 7.5f});
    f.w.world.Step();
    const float finished = platform::Time::Now();
    f.finish->FinishLevel();
    f.w.world.Step();
    EXPECT_NE(manager.CurrentPanel(), &panel);
    f.w.world.StepUntil([&] { return confetti.ActiveSelf(); }, 200);
    EXPECT_NEAR(platform::Time::Now() - finished, 1.0f, 0.021f);
    EXPECT_EQ(manager.CurrentPanel(), &panel);
    EXPECT_TRUE(panel.ActiveSelf());
    const glm::vec3 p = confetti.GetTransform().Position();
    EXPECT_FLOAT_EQ(p.x, 3.0f);
    EXPECT_FLOAT_EQ(p.y, 5.0f);
    EXPECT_NEAR(p.z, f.w.Player().GetTransform().Position().z, 1e-4f);
}

namespace {

// A gated line of FinishWorld: a gate bar standing in front of it, a spark effect and a sound of its own.
struct GatedFinish : FinishWorld {
    // The lambda runs inside the FinishWorld constructor, before the line is activated and before
    // GatedFinish's own body, so it works on the line it is given and captures gateZone by value.
    explicit GatedFinish(int gateZone)
        : FinishWorld(false, 0, [gateZone](InGame::FinishLine& line) {
              platform::Transform& t = line.GetTransform();
              SceneObject& g = SceneObject::Create("Gate", &t);
              // One unit in front of the line at z = 20, so the bar stands at z = 19.
              g.GetTransform().SetLocalPosition({0.0f, 0.0f, -1.0f});
              auto& source = SceneObject::Create("GateSound", &t).AddComponent<platform::AudioSource>();
              source.Clip = "gate_open";
              line.gate = &g;
              line.gateEffect = &SceneObject::Create("GateBurst", &t);
              line.gateSound = &source;
              line.gated = true;
              line.gateZone = gateZone;
          })
    {
        // Cleared per fixture, so the counts of gate_open in each case start from zero.
        platform::AudioRecorder::Clear();
    }
    InGame::FinishLine& f() const { return *finish; }
    // FinishWorld authors the box as a trigger, so a solid box shows that the shut line turned its
    // own collider into a wall.
    bool Solid() const { return !f().GetComponent<platform::Collider>()->IsTrigger; }
};

}  // namespace

TEST(FinishLine, AGatedLineStaysShutUntilItsWavesOrItsZoneAreClearedAndThenSinksItsGateWithASoundAndSparks)
{
    using Clear = std::function<void()>;
    const Clear waves = [] { Enemy::EnemySpawner::OnWavesCleaned.Raise(); };
    const auto zone = [](int z) { return Clear([z] { Enemy::EnemySpawner::OnZoneCleaned.Raise(z); }); };
    struct Case {
        const char* name;
        int gateZone;
        std::vector<Clear> notOpening;
        Clear opening;
    };
    // A gateZone of -1 opens on the waves event and ignores zones; a gateZone of 2 opens on zone 2
    // and ignores the waves event and zones 0 and 1.
    const Case cases[] = {
        {"opening on the waves", -1, {zone(0), zone(2)}, waves},
        {"opening on zone 2", 2, {waves, zone(0), zone(1)}, zone(2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GatedFinish g(c.gateZone);
        EXPECT_FALSE(g.f().IsOpen());
        EXPECT_TRUE(g.Solid());
        EXPECT_FALSE(g.f().gateEffect->ActiveSelf());
        // Walking into the shut line completes nothing.
        g.w.HoldStick({0.0f, 1.0f});
        g.w.world.StepSeconds(3.0f);
        EXPECT_EQ(g.completions.count, 0);
        EXPECT_LT(g.w.Player().GetTransform().Position().z, 20.0f);
        // Let go, or the character could walk through as soon as the line opens and complete the
        // level during the checks.
        g.w.ReleaseStick();
        for (const Clear& other : c.notOpening)
            other();
        g.w.world.Step(5);
        EXPECT_FALSE(g.f().IsOpen());
        EXPECT_TRUE(g.Solid());
        EXPECT_EQ(platform::AudioRecorder::Count("gate_open"), 0);

        c.opening();
        EXPECT_TRUE(g.f().IsOpen());
        EXPECT_FALSE(g.Solid());
        EXPECT_TRUE(g.f().gateEffect->ActiveSelf());
        EXPECT_EQ(platform::AudioRecorder::Count("gate_open"), 1);
        // A little longer than the sinking takes, so the gate has come to rest. It started at
        // local y 0, so its final y is the drop itself.
        g.w.world.StepSeconds(InGame::FinishLine::GATE_SECONDS + 0.1f);
        EXPECT_FLOAT_EQ(g.f().gate->GetTransform().LocalPosition().y, InGame::FinishLine::GATE_DROP);
        c.opening();  // a second clearing opens nothing again
        EXPECT_EQ(platform::AudioRecorder::Count("gate_open"), 1);
        g.w.HoldStick({0.0f, 1.0f});
        ASSERT_TRUE(g.w.world.StepUntil([&] { return g.completions.count > 0; }, 400)) << "crossing the open line";
    }
}

TEST(FinishLine, TheCompletionRewardIsPaidOnceWhateverCompletesTheLevel)
{
    FinishWorld f(true, 2);
    f.finish->CompletionReward = 30;
    const int before = Managers::StatsManager::Instance().CoinAmount();
    // Collecting the second coin completes the level and pays the reward: 2 + 30 = 32 more than
    // before. The two triggers that follow would push it to 62 or more if the reward were paid per
    // trigger.
    for (Market::Coin* c : f.GroupCoins())
        c->Collect();
    f.finish->FinishLevel();
    Enemy::EnemySpawner::OnAllEnemiesCleaned.Raise();
    EXPECT_EQ(f.completions.count, 1);
    EXPECT_EQ(Managers::StatsManager::Instance().CoinAmount(), before + 2 + 30);
    // LevelCoins holds the collected coins without the reward.
    EXPECT_EQ(f.finish->LevelCoins(), 2);
}

TEST(LevelPayCounter, TheCompletePanelCountsUpTheLevelsCoinsAndRewardAsCoinsFlyIn)
{
    FinishWorld f(true, 3);
    f.finish->CompletionReward = 20;
    // The panel: a canvas with the counter's labels and icon, dormant until the level ends.
    SceneObject& canvas = SceneObject::Create("Canvas");
    auto& root = canvas.AddComponent<platform::RectTransform>();
    root.AnchorMin = {0, 0};
    root.AnchorMax = {1, 1};
    canvas.AddComponent<platform::Canvas>();
    auto rect = [](const char* name, SceneObject& parent) -> SceneObject& {
        SceneObject& o = SceneObject::Create(name, &parent.GetTransform());
        o.AddComponent<platform::RectTransform>().SizeDelta = {100, 100};
        return o;
    };
    SceneObject& pay = rect("LevelPay", canvas);
    pay.SetActive(false);
    auto& counter = pay.AddComponent<UI::LevelPayCounter>();
    counter.CountText = &rect("Count", pay).AddComponent<platform::Text>();
    counter.DetailText = &rect("Detail", pay).AddComponent<platform::Text>();
    counter.CoinIcon = &rect("CoinIcon", pay).AddComponent<platform::Image>();
    platform::World& world = platform::World::Current();
    // The template hangs under the world's templates and not under pay, so inFlight, which counts
    // children of pay by name, does not count it.
    SceneObject& flying = world.CreateDormant("FlyingCoin", world.Templates(), nullptr);
    flying.AddComponent<platform::RectTransform>();
    counter.FlyingCoinPrefab = &flying.AddComponent<platform::Image>();

    std::vector<Market::Coin*> coins = f.GroupCoins();
    coins[0]->Collect();
    coins[1]->Collect();
    // The group count drops from 3 to 1 with two coins and to 0 with this one, so the level
    // completes here and FinishLevel changes nothing. Its worth of 2 still has to reach the total:
    // 1 + 1 + 2 = 4.
    rolvand::testing::MakeCoin({30.0f, 0.0f, 0.0f}, 2).Collect();  // an enemy's, worth two
    f.finish->FinishLevel();
    // The counter is first activated after the level has ended, when the coins and the reward are
    // settled; its first frame shows +0 with the full total already known.
    pay.SetActive(true);
    f.w.world.Step();
    EXPECT_EQ(counter.Total(), 4 + 20);
    EXPECT_EQ(counter.CountText->GetText(), "+0");
    EXPECT_EQ(counter.DetailText->GetText(), "TOPLANAN 4 + ÖDÜL 20");
    auto inFlight = [&] {
        int n = 0;
        for (int i = 0; i < pay.GetTransform().ChildCount(); ++i)
            n += pay.GetTransform().GetChild(i)->Owner().Name() == "FlyingCoin";
        return n;
    };
    // One coin for each unit of the total, up to the cap.
    EXPECT_EQ(inFlight(), std::min(counter.Total(), UI::LevelPayCounter::MAX_FLYING_COINS));
    int last = 0;
    bool between = false;
    for (int frame = 0; frame < 240; ++frame) {
        f.w.world.Step();
        const int shown = std::stoi(counter.CountText->GetText().substr(1));
        EXPECT_GE(shown, last) << "the count only runs up";
        // Set when some frame shows a value strictly between 0 and 24, which a jump straight to
        // the total would never produce.
        between |= shown > 0 && shown < counter.Total();
        last = shown;
    }
    EXPECT_TRUE(between) << "counted up, not set at once";
    EXPECT_EQ(counter.CountText->GetText(), "+24");
    EXPECT_EQ(inFlight(), 0) << "the coins that flew in are gone";
}
