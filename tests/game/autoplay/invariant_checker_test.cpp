/*
 * Feeds invented frames of a game view to InvariantChecker and compares the rules it reports with
 * the rules each case expects to break. Playing supplies a view meant to keep every rule, a case's
 * lambda bends it through a fresh Play, and Play times the frames and gathers the violations. The
 * view carries over from frame to frame, so a change lasts until something sets it back, except
 * that the error list is emptied after each frame. The table compares sets of names, while the
 * last test counts single reports.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "game/autoplay/invariant_checker.h"

namespace {

using Rolvand::Scripts::Autoplay::GameView;
using Rolvand::Scripts::Autoplay::InvariantChecker;
using Rolvand::Scripts::Autoplay::Violation;

// Seconds per frame, so frame counts in the cases read as time: 90 frames are 1.5 seconds.
constexpr float FRAME = 1.0f / 60.0f;

// A level being played as it should be: the character stands at the start with five coins, all of them saved.
GameView Playing()
{
    GameView v;
    v.scene = v.expectedScene = "level_01";
    v.hasUi = true;
    v.gameplay = true;
    v.joystick = true;
    v.character = 1;
    v.started = true;
    v.controlled = true;
    // Balance, stored coins and counter text agree here, so a case that changes only one of them
    // creates a mismatch on purpose.
    v.balance = v.storedCoin = 5;
    v.coinText = "5";
    v.items = {{"balls/snow", true, false, false}, {"balls/ice", false, false, false}};
    return v;
}

// Plays `frames` frames of the view that `change` makes of the frame's number, with the checker's drag calls
// where `drag` says; returns every rule that broke, by name.
struct Play {
    InvariantChecker checker;
    std::vector<Violation> found;
    GameView view = Playing();
    // Runs on across calls to Frames, so time does not restart when a case plays in several
    // stretches.
    int frame = 0;

    // `change` gets the index within this call, not the running frame number, so a second stretch
    // begins at 0 again. It edits the shared view before the checker sees it.
    void Frames(int frames, const std::function<void(GameView&, int)>& change = {})
    {
        for (int i = 0; i < frames; ++i, ++frame) {
            view.now = static_cast<float>(frame) * FRAME;
            view.frame = frame;
            if (change)
                change(view, i);
            for (Violation& v : checker.Frame(view))
                found.push_back(v);
            // An error line belongs to one frame; left in place, it would be handed to the checker
            // again on the next one.
            view.errors.clear();
        }
    }
    // BeginDrag sees the view as the earlier frames left it, because `change` first runs inside
    // Frames. An empty `change` plays the drag with the view standing still.
    void Drag(int frames, const std::function<void(GameView&, int)>& change)
    {
        checker.BeginDrag(view);
        Frames(frames, change);
        checker.EndDrag();
    }
    // The set drops repeats and order, so a case says which rules broke but not how often.
    std::set<std::string> Broken() const
    {
        std::set<std::string> names;
        for (const Violation& v : found)
            names.insert(v.invariant);
        return names;
    }
};

// Moves 0.05 a frame from z = 0, so a 90-frame drag ends at 0.05 * 89 = 4.45.
void Walk(GameView& v, int i) { v.position.z = 0.05f * static_cast<float>(i); }

struct Case {
    const char* name;
    std::function<void(Play&)> play;
    std::set<std::string> broken;  // empty: every rule holds
};

// Many cases come as a broken rule beside a close variant that is allowed, which pins down the
// rule's limit. A drag may hang at y = -1.9, for example, but a fall that reaches -29.5 after 60
// frames without an ending breaks "course".
const Case CASES[] = {
    {"a drag that walks and pushes a ball", [](Play& r) { r.Frames(10); r.Drag(90, [](GameView& v, int i) { Walk(v, i); v.holdsBall = i > 20; }); }, {}},
    {"a drag that moves nothing", [](Play& r) { r.Frames(10); r.Drag(90, {}); }, {"drag"}},
    {"a drag into a wall", [](Play& r) { r.Frames(10); r.Drag(90, [](GameView& v, int) { v.wayBlocked = true; }); }, {}},
    {"a drag held back at the level's edge", [](Play& r) { r.Frames(10); r.Drag(90, [](GameView& v, int) { v.heldBack = true; }); }, {}},
    {"a drag cut by a knock-down", [](Play& r) { r.Frames(10); r.Drag(90, [](GameView& v, int i) { v.controlled = i < 10; v.falling = !v.controlled; }); }, {}},
    {"a drag caught off the edge of the course", [](Play& r) { r.Frames(10); r.Drag(90, [](GameView& v, int) { v.position.y = -1.9f; }); }, {}},
    {"a drag that moves without a ball", [](Play& r) { r.Frames(10); r.Drag(90, Walk); }, {"drag"}},
    {"a ball after a long cooldown",
        [](Play& r) {
            // The cooldown covers 90 frames at 60 a second, and the ball arrives only at i = 101.
            // The 90-frame walk without a ball breaks "drag", so this case needs the checker to
            // allow for the cooldown.
            r.view.ballCooldown = 1.5f;
            r.Drag(110, [](GameView& v, int i) { Walk(v, i); v.holdsBall = i > 100; });
        },
        {}},
    {"a drag on the main menu", [](Play& r) { r.view.gameplay = r.view.started = false; r.view.mainMenu = true; r.Drag(90, {}); }, {}},
    {"complete and dead at once", [](Play& r) { r.Frames(5); r.Frames(5, [](GameView& v, int) { v.completed = v.dead = true; }); }, {"ending"}},
    {"a level that completes before the first touch",
        [](Play& r) {
            r.view.started = r.view.gameplay = false;
            r.view.mainMenu = true;
            r.Frames(5);
            // Level and stored level move together with the success event, which leaves the
            // missing first touch as the only thing wrong.
            r.Frames(5, [](GameView& v, int) { v.completed = true; v.successEvents = 1; v.storedLevel = v.level = 1; });
        },
        {"ending"}},
    {"a success and a fail event for one attempt",
        [](Play& r) {
            // The success counts from i = 2 and the fail from i = 4, so both stand at 1 only in
            // the last of the five frames.
            r.Frames(5, [](GameView& v, int i) { v.successEvents = i > 1 ? 1 : 0; v.failEvents = i > 3 ? 1 : 0; });
        },
        {"ending"}},
    {"both level-end panels",
        [](Play& r) { r.Frames(5, [](GameView& v, int) { v.completed = true; v.gameplay = v.joystick = false; v.levelComplete = v.levelFailed = true; }); },
        {"panels"}},
    {"the level-failed panel over a living character",
        [](Play& r) { r.Frames(5, [](GameView& v, int) { v.gameplay = v.joystick = false; v.levelFailed = true; }); },
        {"panels"}},
    {"the market over the play", [](Play& r) { r.Frames(5, [](GameView& v, int) { v.market = true; v.joystick = false; }); }, {"panels"}},
    {"a level played without its joystick", [](Play& r) { r.Frames(5, [](GameView& v, int) { v.joystick = false; }); }, {"panels"}},
    {"the joystick over the level-failed panel",
        [](Play& r) {
            // Death and the fail event justify the panel; the joystick, still on from Playing, is
            // the one fault.
            r.Frames(5, [](GameView& v, int) { v.dead = true; v.gameplay = false; v.levelFailed = true; v.failEvents = 1; });
        },
        {"panels"}},
    {"a counter behind the balance", [](Play& r) { r.Frames(5); r.Frames(200, [](GameView& v, int) { v.balance = 6; }); }, {"coins"}},
    {"a coin still flying to the counter", [](Play& r) { r.Frames(5); r.Frames(80, [](GameView& v, int) { v.balance = 6; }); }, {}},
    {"a negative balance",
        [](Play& r) { r.Frames(5); r.Frames(5, [](GameView& v, int) { v.balance = -3; v.coinText = "-3"; }); },
        {"coins"}},
    {"coins not saved at the level's end",
        [](Play& r) {
            r.Frames(5);
            // The stored coins stay at 5 against a balance of 9. The counter text is stale too,
            // but five frames are too few for "coins" to be reported.
            r.Frames(5, [](GameView& v, int) { v.completed = true; v.successEvents = 1; v.balance = 9; v.level = v.storedLevel = 1; });
        },
        {"saved"}},
    {"coins saved at the level's end",
        [](Play& r) {
            r.Frames(5);
            r.Frames(5, [](GameView& v, int) { v.completed = true; v.successEvents = 1; v.balance = v.storedCoin = 9; v.level = v.storedLevel = 1; });
        },
        {}},
    {"a purchase the store forgets",
        [](Play& r) {
            r.Frames(5);
            // Coins and selection match the store, so only the item's remaining flags separate
            // this case from the purchase that is kept.
            r.Frames(5, [](GameView& v, int) { v.balance = v.storedCoin = 1; v.items[1].unlocked = true; v.selectedBall = v.storedBall = 1; });
        },
        {"saved"}},
    {"a purchase kept",
        [](Play& r) {
            r.Frames(5);
            r.Frames(5, [](GameView& v, int) {
                v.balance = v.storedCoin = 1;
                v.items[1] = {"balls/ice", true, true, true};
                v.selectedBall = v.storedBall = 1;
            });
        },
        {}},
    {"a pause with the balance unsaved",
        [](Play& r) {
            r.Frames(5);
            r.Frames(5, [](GameView& v, int) { v.balance = 8; });
            // An unsaved balance is no fault during play, as the flying coin shows; the violation
            // comes from this explicit save point, whose result Frames does not collect.
            for (const Violation& v : r.checker.SavePoint(r.view, "app pause"))
                r.found.push_back(v);
        },
        {"saved"}},
    {"the level index jumping two", [](Play& r) { r.Frames(3); r.Frames(3, [](GameView& v, int) { v.completed = true; v.level = 2; }); }, {"level", "saved"}},
    {"the level index moving while the level is played", [](Play& r) { r.Frames(3); r.Frames(3, [](GameView& v, int) { v.level = v.storedLevel = 1; }); }, {"level"}},
    {"the level index moving twice for one attempt",
        [](Play& r) {
            r.Frames(3);
            r.Frames(3, [](GameView& v, int) { v.completed = true; v.successEvents = 1; v.level = v.storedLevel = 1; });
            // The character and the success count are unchanged, so this second move still belongs
            // to the attempt that already moved the index.
            r.Frames(3, [](GameView& v, int) { v.level = v.storedLevel = 2; });
        },
        {"level"}},
    {"a level skipped after a fail, then the next one",
        [](Play& r) {
            r.Frames(3);
            r.Frames(3, [](GameView& v, int) { v.dead = true; v.failEvents = 1; v.gameplay = v.joystick = false; v.levelFailed = true; });
            r.Frames(3, [](GameView& v, int) { v.level = v.storedLevel = 1; });
            r.Frames(3, [](GameView& v, int) {
                // Starts the next level from a clean view, so whatever must survive the change of
                // scene is set again below, including the earlier fail event.
                v = Playing();
                v.character = 2;
                v.scene = v.expectedScene = "level_02";
                v.level = v.storedLevel = 1;
                v.failEvents = 1;
            });
        },
        {}},
    {"a retry that opens another level's scene",
        [](Play& r) {
            r.Frames(3);
            // The level index stays put; the fault is that the new character's scene differs from
            // the expected one.
            r.Frames(3, [](GameView& v, int) { v.character = 2; v.scene = "level_01"; v.expectedScene = "level_02"; });
        },
        {"level"}},
    {"a fall off the course that ends nothing", [](Play& r) { r.Frames(3); r.Frames(60, [](GameView& v, int i) { v.position.y = -0.5f * static_cast<float>(i); }); }, {"course"}},
    {"a fall off the course that kills", [](Play& r) { r.Frames(3); r.Frames(60, [](GameView& v, int i) { v.position.y = -0.5f * static_cast<float>(i); v.dead = i > 15; v.failEvents = v.dead ? 1 : 0; v.gameplay = v.joystick = !v.dead; v.levelFailed = v.dead; }); }, {}},
    {"an error line", [](Play& r) { r.Frames(3, [](GameView& v, int i) { if (i == 1) v.errors = {"No ball to push"}; }); }, {"log"}},
};

// Set equality works both ways: a rule that fails to fire and an extra rule that fires both fail
// the case. The collected details are printed only on a mismatch.
TEST(InvariantChecker, TellsEachBrokenRuleAndOnlyThose)
{
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.name);
        Play run;
        c.play(run);
        std::string lines;
        for (const Violation& v : run.found)
            lines += v.invariant + ": " + v.detail + "\n";
        EXPECT_EQ(run.Broken(), c.broken) << lines;
    }
}

// The balance stays 5, so "4" is wrong and "5" mends it. Each wrong stretch lasts 300 frames,
// beyond the 200 at which the table expects a report, and must give exactly one; the ten right
// frames between them must be enough for the fault to be told again.
TEST(InvariantChecker, TellsAFaultThatLastsOnceUntilItIsMended)
{
    Play run;
    const std::string wrong = "4";
    const std::string right = "5";
    run.Frames(300, [&](GameView& v, int) { v.coinText = wrong; });
    run.Frames(10, [&](GameView& v, int) { v.coinText = right; });
    run.Frames(300, [&](GameView& v, int) { v.coinText = wrong; });
    EXPECT_EQ(run.found.size(), 2u);
}

}  // namespace
