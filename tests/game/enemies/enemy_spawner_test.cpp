/*
 * Runs spawners in a simulated level and checks which enemies they bring and which events they
 * raise, in what order. EnemyWorld hands out inactive spawners; a test sets their fields,
 * activates them and steps the world so that they can start. Kills and moves of the character then
 * drive the level on. SpawnerLog turns the spawners' static events into lines of text and has to
 * exist before the first kill, or early events would be missed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/enemies/wave_spawner_selector.h"
#include "game/ui/ui_manager_lumo.h"
#include "platform/scene/world.h"
#include "platform/ui/text.h"
#include "tests/game/enemies/enemy_world.h"

using Rolvand::Scripts::Enemy::Enemy;
using Rolvand::Scripts::Enemy::EnemySpawner;
using Rolvand::Scripts::Enemy::WaveSpawnerSelector;
using rolvand::testing::EnemyWorld;

namespace {

// The spawners' events in the order raised, with the UI's two messages as they show.
struct SpawnerLog {
    explicit SpawnerLog(EnemyWorld& w)
    {
        platform::SceneObject& ui = platform::SceneObject::Create("UI");
        // Kept inactive while the manager gets its two texts, so that whatever it does on
        // activation finds them set.
        ui.SetActive(false);
        waveText = &platform::SceneObject::Create("WaveText", &ui.GetTransform()).AddComponent<platform::Text>();
        zoneText = &platform::SceneObject::Create("ZoneText", &ui.GetTransform()).AddComponent<platform::Text>();
        auto& manager = ui.AddComponent<Rolvand::Scripts::UI::UIManagerLumo>();
        manager.WaveText = waveText;
        manager.ZoneCleanedText = zoneText;
        ui.SetActive(true);
        // The suffix records whether the zone text was already filled when the event arrived: "all
        // cleaned (text)" if so, plain "all cleaned" if not. Comparing the lines thus checks the
        // text's timing as well as the order.
        all = EnemySpawner::OnAllEnemiesCleaned.Add([this] { lines.push_back("all cleaned" + ZoneTextNow()); });
        zone = EnemySpawner::OnZoneCleaned.Add([this](int z) { lines.push_back("zone " + std::to_string(z) + ZoneTextNow()); });
        waves = EnemySpawner::OnWavesCleaned.Add([this] { lines.push_back("waves cleaned"); });
        (void)w;
    }
    std::string ZoneTextNow() const { return zoneText->GetText().empty() ? "" : " (text)"; }
    std::vector<std::string> lines;
    platform::Ref<platform::Text> waveText;
    platform::Ref<platform::Text> zoneText;
    // The handlers capture `this`, so a log must not be copied or moved. Declared last, the
    // subscriptions are destroyed before the lines and texts that the handlers use.
    platform::Subscription all, zone, waves;
};

void KillAll(EnemySpawner& spawner)
{
    // Copied first, because a death takes the enemy out of the spawner's list; walking the live
    // list while it shrinks would skip enemies or use invalid iterators.
    const std::vector<platform::Ref<Enemy>> enemies = spawner.CurrentEnemies();
    for (const auto& e : enemies)
        e->Die();
}

}  // namespace

TEST(EnemySpawner, LastEnemyOfPlainLevelRaisesAllCleanedThenZoneClearedOnlyOnceEverySpawnerIsDone)
{
    EnemyWorld w;
    SpawnerLog log(w);
    EnemySpawner& first = w.MakeSpawner("First", {0, 0, 20}, {2});
    EnemySpawner& second = w.MakeSpawner("Second", {10, 0, 30}, {2});
    // This spawner waits for the character to enter its volume, so the zone stays open after the
    // first spawner's two enemies are dead.
    second.SpawnOnStart = false;
    second.SpawnOnTrigger = true;
    first.Owner().SetActive(true);
    second.Owner().SetActive(true);
    w.player.world.Step();
    ASSERT_EQ(first.CurrentEnemies().size(), 2u);
    EXPECT_TRUE(second.CurrentEnemies().empty());

    KillAll(first);
    EXPECT_TRUE(first.IsWaveFinished());
    EXPECT_TRUE(log.lines.empty()) << "a spawner not yet spawned holds back its zone and the level";

    w.player.Player().GetTransform().SetPosition({10, 0, 30});  // into the second's volume
    w.player.world.Step(2);
    ASSERT_EQ(second.CurrentEnemies().size(), 2u);
    second.SpawnCurrentWave();
    EXPECT_EQ(second.CurrentEnemies().size(), 2u) << "past its only wave, a spawn does nothing";
    second.CurrentEnemies()[0]->Die();
    EXPECT_TRUE(log.lines.empty());
    second.CurrentEnemies()[0]->Stick(w.player.Player().GetTransform());  // a stuck enemy counts as gone
    // Neither line has the " (text)" suffix: the zone text is still empty while the log hears both
    // events, yet filled by the time Stick returns, with no step in between.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"all cleaned", "zone 0"}));
    EXPECT_EQ(log.zoneText->GetText(), "BÖLGE TEMİZLENDİ");
}

TEST(EnemySpawner, ANextZoneSpawnerStaysPassiveUntilItsVolumeIsEnteredOrTheZoneBeforeIsCleared)
{
    struct Case {
        const char* name;
        bool moveOnTrigger;
        bool enterVolume;    // else: clear zone 0
        bool passiveAtStart;
    };
    const Case cases[] = {
        {"let loose by the cleared zone", true, false, true},
        {"let loose by the character", true, true, true},
        {"without moveOnTrigger it attacks from the start", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyWorld w;
        SpawnerLog log(w);
        EnemySpawner& zone0 = w.MakeSpawner("Zone0", {0, 0, 15}, {1}, 0);
        EnemySpawner& zone1 = w.MakeSpawner("Zone1", {0, 0, 40}, {2}, 1);
        zone1.moveOnTrigger = c.moveOnTrigger;
        // Set in all three cases; the third shows that on its own it does not make the enemies
        // passive.
        zone1.moveOnZoneCleaned = true;
        zone0.Owner().SetActive(true);
        zone1.Owner().SetActive(true);
        w.player.world.Step();
        for (const auto& e : zone1.CurrentEnemies())
            EXPECT_EQ(e->AttackToTarget(), !c.passiveAtStart);
        if (c.enterVolume) {
            w.player.Player().GetTransform().SetPosition({0, 0, 40});
            w.player.world.Step(2);
        } else {
            // Zone 1 still has its two enemies, so "zone 0" comes without "all cleaned".
            KillAll(zone0);
            EXPECT_EQ(log.lines, (std::vector<std::string>{"zone 0"})) << "alone in its zone, it clears it";
        }
        for (const auto& e : zone1.CurrentEnemies())
            EXPECT_TRUE(e->AttackToTarget());
    }
}

TEST(EnemySpawner, AWaveLevelSpawnsEachWaveFromTheOtherAxisAnnouncesItAndGrowsItsPools)
{
    EnemyWorld w;
    SpawnerLog log(w);
    // Equally far from all four: the upper one counts as closest, so the first wave comes from right or left.
    EnemySpawner& upper = w.MakeSpawner("Upper", {0, 0, 15}, {3, 5, 2});
    EnemySpawner& lower = w.MakeSpawner("Lower", {0, 0, -15}, {3, 5, 2});
    EnemySpawner& right = w.MakeSpawner("Right", {15, 0, 0}, {3, 5, 2});
    EnemySpawner& left = w.MakeSpawner("Left", {-15, 0, 0}, {3, 5, 2});
    platform::SceneObject& selectorObject = platform::SceneObject::Create("Selector");
    selectorObject.SetActive(false);
    auto& selector = selectorObject.AddComponent<WaveSpawnerSelector>();
    selector.upperSpawner = &upper;
    selector.lowerSpawner = &lower;
    selector.rightSpawner = &right;
    selector.leftSpawner = &left;
    // The spawners start before the selector: its first choice must still come first.
    for (EnemySpawner* s : {&upper, &lower, &right, &left})
        s->Owner().SetActive(true);
    selectorObject.SetActive(true);
    w.player.world.Step();

    EnemySpawner* first = selector.SelectedSpawner();
    ASSERT_TRUE(first == &right || first == &left);
    EXPECT_EQ(first->CurrentEnemies().size(), 3u);
    int spawned = 0;
    // The wave index is 1 on all four, also on the three that spawned nothing, so whichever is
    // picked next goes on with the second wave.
    for (EnemySpawner* s : {&upper, &lower, &right, &left}) {
        spawned += static_cast<int>(s->CurrentEnemies().size());
        EXPECT_EQ(s->CurrentWaveIndex(), 1);
    }
    EXPECT_EQ(spawned, 3) << "only the picked spawner spawns";

    // The character goes over to the right: the next wave comes from above or below.
    w.player.Player().GetTransform().SetPosition({12, 0, 0});
    KillAll(*first);
    EXPECT_TRUE(log.waveText->GetText().empty()) << "the first wave is never announced";
    // A pause precedes the next wave: 0.9 s after the last death is too early, 1.1 s is enough.
    w.player.world.StepSeconds(0.9f);
    EXPECT_EQ(upper.CurrentEnemies().size() + lower.CurrentEnemies().size(), 0u);
    w.player.world.StepSeconds(0.2f);
    // With the character at x = 12 the right spawner is 3 away, the upper and lower about 19.2
    // (the root of 144 + 225) and the left 27. The closest is on the horizontal axis, so the pick
    // changes to the vertical pair.
    EnemySpawner* second = selector.SelectedSpawner();
    ASSERT_TRUE(second == &upper || second == &lower);
    EXPECT_EQ(second->CurrentEnemies().size(), 5u);
    EXPECT_EQ(log.waveText->GetText(), "DALGA 2/3");
    // This spawner sat out the first wave, yet its pool took its size from that wave's 3; the 5
    // chasers of this one need two copies more.
    auto* pool = second->PoolFor(&w.chaser);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->PoolSize, 3) << "sized by the kind's first entry";
    EXPECT_EQ(pool->CreatedCount(), 5) << "and grown to the wave";

    KillAll(*second);
    w.player.world.StepSeconds(1.1f);
    EnemySpawner* third = selector.SelectedSpawner();
    ASSERT_EQ(third->CurrentEnemies().size(), 2u);
    EXPECT_EQ(log.waveText->GetText(), "DALGA 3/3");
    // Drops the earlier lines, so that front() is the first event the last kills raise.
    log.lines.clear();
    KillAll(*third);
    EXPECT_EQ(log.lines.front(), "waves cleaned") << "after the last wave at once, without a pause";
}
