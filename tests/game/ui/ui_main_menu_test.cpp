/*
 * Checks which touches on the main menu start the level, and that starting happens once. Taps go
 * through the pointer of a UiWorld, and the results are read from UIMainMenu's started flag and
 * the manager's current panel.
 */
#include <gtest/gtest.h>

#include "platform/ui/event_system.h"
#include "tests/game/ui/ui_world.h"

using namespace Rolvand::Scripts;
using rolvand::testing::UiWorld;

namespace {

const glm::vec2 EMPTY_SCREEN{100.0f, 1000.0f};

}  // namespace

TEST(UIMainMenu, TheFirstTouchStartsTheLevelUnlessItLandsOnASoundOrMarketButton)
{
    struct Case {
        const char* what;
        // A pointer to member, because the UiWorld it applies to is made afresh inside the loop
        // for each case.
        platform::Ref<platform::SceneObject> UiWorld::*target;  // null: empty screen
        bool starts;
    };
    const Case cases[] = {
        {"sound button", &UiWorld::soundButton, false},
        {"market button", &UiWorld::marketButton, false},
        {"PlayButtons button", &UiWorld::playButton, true},
        {"empty screen", nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UiWorld w;
        const glm::vec2 at = c.target ? UiWorld::CenterOf(*(w.*(c.target))) : EMPTY_SCREEN;
        w.Tap(at);
        if (c.target) {
            ASSERT_EQ(platform::EventSystem::CurrentSelected(), (w.*(c.target)).Get());
        }
        EXPECT_EQ(w.mainMenu->IsLevelStarted(), c.starts);
        EXPECT_EQ(w.Ui().CurrentPanel(), c.starts ? w.Ui().GameplayPanel.Get() : w.Ui().MainMenu.Get());
    }
}

TEST(UIMainMenu, OnlyTheFirstTouchCountsAndNotOneOnTheMarket)
{
    UiWorld w;
    w.Ui().OpenMarketPanel(&w.balls);
    w.Tap(EMPTY_SCREEN);
    EXPECT_FALSE(w.mainMenu->IsLevelStarted());
    EXPECT_EQ(w.Ui().CurrentPanel(), w.Ui().MarketPanel.Get());

    w.Ui().CloseMarketPanel();
    w.Tap(EMPTY_SCREEN);
    EXPECT_TRUE(w.mainMenu->IsLevelStarted());
    // The start was used up by the tap before, so reopening the menu and tapping again leaves the
    // menu as the current panel.
    w.Ui().OpenMainMenu();
    w.Tap(EMPTY_SCREEN);
    EXPECT_EQ(w.Ui().CurrentPanel(), w.Ui().MainMenu.Get());
}
