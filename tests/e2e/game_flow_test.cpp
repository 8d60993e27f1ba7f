// The shipped game walked as a player walks it: through its screens, with the finger, from the start scene.

#include <gtest/gtest.h>

#include <string>

#include <glm/geometric.hpp>

#include "game/economy/stats_manager.h"
#include "game/enemies/enemy.h"
#include "game/game_types.h"
#include "game/level/level_manager.h"
#include "game/player/character.h"
#include "game/ui/ui_manager_lumo.h"
#include "platform/content/content_database.h"
#include "platform/content/field_access.h"
#include "platform/scene/world.h"
#include "platform/store/store.h"
#include "platform/ui/rect_transform.h"
#include "tests/support/test_world.h"

using namespace Rolvand::Scripts;
using Managers::LevelManager;

namespace {

struct GameFlow : ::testing::Test {
    // The start scene, then the level that the stored progress (set by `prepare` on the store) points to.
    void Launch()
    {
        RegisterGameTypes();
        platform::ContentErrors errors;
        ASSERT_TRUE(database.Load(errors)) << (errors.empty() ? "" : errors.front().ToString());
        database.Install(world.World());
        platform::SceneManager::LoadScene(0);
        world.Step(3);
    }

    // A press and a release on the middle of the UI object at `path`.
    void Tap(const std::string& path)
    {
        platform::SceneObject* object = platform::FindObjectByPath(path);
        ASSERT_NE(object, nullptr) << path;
        ASSERT_TRUE(object->ActiveInHierarchy()) << path;
        const glm::vec2 at = object->GetComponent<platform::RectTransform>()->ScreenRect().Center();
        world.Pointer().Press(at);
        world.Step();
        world.Pointer().Release();
        world.Step();
    }

    // A tap on empty screen starts the level; then a drag up the screen for `seconds`.
    void StartAndDrag(float seconds)
    {
        world.Pointer().Press({540, 600});
        world.Step();
        world.Pointer().MoveTo({540, 800});
        world.StepSeconds(seconds);
    }

    Character::Character& Hero()
    {
        Character::Character* hero = Character::Character::Instance();
        EXPECT_NE(hero, nullptr);
        return *hero;
    }

    rolvand::testing::TestWorld world;
    platform::ContentDatabase database{ROLVAND_CONTENT_DIR};
};

}  // namespace

TEST_F(GameFlow, AfterEitherMarketAndItsReturnButtonTheNextDragStillMovesTheCharacterAndMakesABall)
{
    Launch();
    for (const char* market : {"UI/MainMenu/CharactersButton", "UI/MainMenu/BallsButton"}) {
        SCOPED_TRACE(market);
        Tap(market);
        ASSERT_EQ(UI::UIManagerLumo::Instance()->CurrentPanel(), UI::UIManagerLumo::Instance()->MarketPanel.Get());
        Tap("UI/MarketPanel/Top/ReturnButton");
        const glm::vec3 start = Hero().GetTransform().Position();
        StartAndDrag(1.0f);
        EXPECT_TRUE(Hero().IsLevelStarted());
        EXPECT_GT(glm::length(Hero().GetTransform().Position() - start), 2.0f);
        EXPECT_NE(Hero().HeldBall(), nullptr);
        world.Pointer().Release();
        LevelManager::Instance().RestartCurrentLevel();
        world.Step(2);
    }
}

TEST_F(GameFlow, NoLevelEndsOrKillsAnythingWhileItsMainMenuWaitsForTheFirstTouch)
{
    Launch();
    int completed = 0;
    int kills = 0;
    int deaths = 0;
    platform::Subscription a = LevelManager::OnLevelCompleted.Add([&](int) { ++completed; });
    platform::Subscription b = Enemy::Enemy::OnEnemyDead.Add([&](Enemy::Enemy&) { ++kills; });
    platform::Subscription c = Character::Character::OnDied.Add([&] { ++deaths; });
    const int scenes = static_cast<int>(world.World().BuildList().size());
    for (int scene = 1; scene < scenes; ++scene) {
        SCOPED_TRACE(world.World().BuildList()[static_cast<std::size_t>(scene)]);
        platform::SceneManager::LoadScene(scene);
        world.Step(2);
        // Long enough for a moving slab to cross an idle course and reach the character.
        world.StepSeconds(12.0f);
        EXPECT_EQ(completed, 0);
        EXPECT_EQ(kills, 0);
        EXPECT_EQ(deaths, 0);
        EXPECT_FALSE(Hero().IsLevelStarted());
        completed = kills = deaths = 0;
    }
}
