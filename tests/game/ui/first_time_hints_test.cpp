/*
 * Plays the shipped game on an in-memory store to check the tutorial hints of the first two
 * levels. Pointer input or a direct kill moves the hints from step to step, and the tests read
 * back the step, the text and the done key in the store. That key carries a finished hint over to
 * a later game.
 */
#include <gtest/gtest.h>

#include "game/enemies/enemy.h"
#include "game/level/level_manager.h"
#include "game/player/ball.h"
#include "game/ui/first_time_hints.h"
#include "platform/scene/world.h"
#include "platform/store/memory_store.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "tests/game/ui/shipped_game.h"

using namespace Rolvand::Scripts;
using rolvand::testing::ShippedGame;
using UI::FirstTimeHints;

namespace {

// Looked up afresh on each call, so the helpers follow the game that is alive; they dereference
// the result and need one to exist.
FirstTimeHints& Hints() { return *platform::FindObjectOfType<FirstTimeHints>(); }
bool HintShown() { return Hints().HintRoot->ActiveInHierarchy(); }
std::string HintText() { return Hints().HintText->GetText(); }

}  // namespace

TEST(FirstTimeHints, TheFirstLevelShowsAHandThatDragsThenLiftsAndNeverAgainOnceThrown)
{
    // Declared outside the block so that the second game starts from the keys the first one wrote.
    platform::MemoryStore store;
    {
        ShippedGame game(&store);
        game.world.Step(30);
        EXPECT_FALSE(HintShown()) << "nothing covers the opening screen";
        game.world.Pointer().Press({540, 600});
        game.world.Step(2);
        ASSERT_TRUE(HintShown());
        EXPECT_EQ(HintText(), FirstTimeHints::PUSH_TEXT);
        const glm::vec2 handAt = Hints().Hand->GetAnchoredPosition();
        game.world.Step(20);
        EXPECT_NE(Hints().Hand->GetAnchoredPosition(), handAt) << "the hand moves";

        game.world.Pointer().MoveTo({540, 800});
        // The pointer is still down: the step changes while the ball is held, once it has grown
        // enough. The 600 bounds the wait.
        ASSERT_TRUE(game.world.StepUntil([] { return Hints().Current() == FirstTimeHints::Step::Throw; }, 600));
        ASSERT_NE(game.Hero().HeldBall(), nullptr);
        EXPECT_GE(game.Hero().HeldBall()->GetTransform().LocalScale().x, Hints().GrownBallScale);
        EXPECT_EQ(HintText(), FirstTimeHints::THROW_TEXT);
        EXPECT_FALSE(store.HasKey(FirstTimeHints::PUSH_THROW_DONE));

        game.world.Pointer().Release();
        game.world.Step(2);
        EXPECT_EQ(Hints().Current(), FirstTimeHints::Step::Done);
        EXPECT_FALSE(HintShown());
        EXPECT_EQ(store.GetInt(FirstTimeHints::PUSH_THROW_DONE), 1);
        platform::Store::SetCurrent(nullptr);
    }
    ShippedGame again(&store);
    again.StartPushing();
    EXPECT_FALSE(HintShown());
    EXPECT_EQ(Hints().Current(), FirstTimeHints::Step::None);
    // The store is local to this test, so the current-store pointer is cleared before it would
    // dangle.
    platform::Store::SetCurrent(nullptr);
}

TEST(FirstTimeHints, TheSecondLevelPointsAtTheFirstEnemyInViewUntilOneIsKnockedOut)
{
    platform::MemoryStore store;
    // Levels count from zero, so 1 is the second level. It has to be stored before the game starts
    // and reads it.
    store.SetInt(Managers::LevelManager::LEVEL, 1);
    ShippedGame game(&store);
    ASSERT_EQ(Managers::LevelManager::Instance().CurrentLevel(), 1);
    game.StartPushing();
    ASSERT_EQ(Hints().Current(), FirstTimeHints::Step::Enemy);
    ASSERT_TRUE(HintShown()) << "the dummies ahead are in view";
    EXPECT_EQ(HintText(), FirstTimeHints::ENEMY_TEXT);
    EXPECT_FALSE(store.HasKey(FirstTimeHints::ENEMY_DONE));

    Enemy::Enemy* first = platform::FindObjectOfType<Enemy::Enemy>();
    ASSERT_NE(first, nullptr);
    first->Die();
    game.world.Step();
    EXPECT_EQ(Hints().Current(), FirstTimeHints::Step::Done);
    EXPECT_FALSE(HintShown());
    EXPECT_EQ(store.GetInt(FirstTimeHints::ENEMY_DONE), 1);
    platform::Store::SetCurrent(nullptr);
}
