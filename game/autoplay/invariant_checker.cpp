/*
 * Turns a stream of GameView snapshots into a list of broken rules, by comparing each view with
 * the one before it and with what was noted when the current attempt began. Frame drives the work:
 * it seeds the state on its first call, judges level moves, opens a new attempt when the character
 * changes, compares the store at save points, runs the remaining checks and keeps the view for the
 * next call. State rules go through Hold, which remembers the broken ones by key, while log lines,
 * level moves and event counts are reported directly. BeginDrag and EndDrag only set up or stop a
 * drag; its verdicts come from the Frame calls in between.
 */
#include "game/autoplay/invariant_checker.h"

#include <algorithm>
#include <cstdio>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

namespace Rolvand::Scripts::Autoplay {
namespace {

std::string Number(int value) { return std::to_string(value); }

// Only x and z are printed, since y is the height; a fall is therefore reported by where on the
// ground it happened.
std::string Place(glm::vec3 p)
{
    char text[64];
    std::snprintf(text, sizeof text, "(%.1f, %.1f)", static_cast<double>(p.x), static_cast<double>(p.z));
    return text;
}

// Height is left out, so a drop or a bump does not count as movement: from (0, 0, 0) to (3, 5, 4)
// is 5.
float GroundDistance(glm::vec3 a, glm::vec3 b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

}  // namespace

bool InvariantChecker::IsPlaying(const GameView& v) const
{
    return v.gameplay && v.character != 0 && v.started && !v.completed && !v.dead && !v.market && !v.videoShown;
}

// The insert succeeds only when the key was not yet broken, and a rule that holds again removes
// its key. Results of false, false, true, false thus give two reports. While a key stays broken, a
// changed detail is not reported either, so rules that must be told apart need different keys.
void InvariantChecker::Hold(bool holds, const std::string& key, const std::string& invariant,
    const std::string& detail, std::vector<Violation>& out)
{
    if (holds) {
        _broken.erase(key);
        return;
    }
    if (_broken.insert(key).second)
        out.push_back({invariant, detail});
}

// With no cooldown the ball is due 1 s after the start; with 1.5 s of cooldown left it is due
// after 1.7 s. The character is noted because a drag that outlives it says nothing about the next
// one.
void InvariantChecker::BeginDrag(const GameView& view)
{
    _drag = Drag{};
    _drag.active = true;
    _drag.start = view.now;
    // A ball cooldown longer than the drag's second keeps the ball back that much longer.
    _drag.deadline = view.now + std::max(DRAG_SECONDS, view.ballCooldown + 0.2f);
    _drag.from = view.position;
    _drag.character = view.character;
    // CheckDrag can only clear this flag, so a drag begun before play started is not judged even
    // if play starts under it.
    _drag.eligible = IsPlaying(view) && view.controlled && !view.falling;
}

// A drag released early gets no further verdict: let go after 0.6 s, it is judged neither for
// movement nor for the ball.
void InvariantChecker::EndDrag() { _drag.active = false; }

std::vector<Violation> InvariantChecker::Frame(const GameView& view)
{
    std::vector<Violation> out;
    if (_first) {
        _first = false;
        _last = view;
        // Zero means no character, so one already present in the first view still counts as a new
        // attempt below.
        _last.character = 0;
        _lastBalance = view.balance;
        _balanceChangedAt = view.now;
    }
    // Ownership is noted the first time an id is seen and not updated later. CheckStore falls back
    // on it for items the store has no entry for.
    for (const GameView::Item& item : view.items)
        if (!_unlockedAtStart.count(item.id))
            _unlockedAtStart[item.id] = item.unlocked;

    // These bypass Hold: each line is an event of its own, and the same text in a later frame is
    // reported again.
    for (const std::string& line : view.errors)
        out.push_back({"log", "error line: " + line});

    // Must come before the new-attempt block, which resets _levelMoveUsed. A level that moves in
    // the same frame as its new character appears is then charged to the attempt that just ended.
    CheckLevel(view, out);

    const bool sameCharacter = view.character != 0 && view.character == _last.character;
    if (view.character != 0 && !sameCharacter) {
        // A new attempt: a level scene came up with its character.
        ++_attempts;
        // The view's event counters are taken as running totals, so CheckEnding subtracts these to
        // get the events of this attempt alone.
        _successAtStart = view.successEvents;
        _failAtStart = view.failEvents;
        _levelMoveUsed = false;
        _eventsReported = false;
        _startHeight = view.position.y;
        if (!view.expectedScene.empty())
            Hold(view.scene == view.expectedScene, "catalogue", "level",
                "level index " + Number(view.level) + " opened scene '" + view.scene + "', the catalogue gives '" +
                    view.expectedScene + "'",
                out);
        else
            Hold(view.sceneInCatalogue, "catalogue", "level",
                "scene '" + view.scene + "' is not one of the catalogue's levels", out);
        // The level manager saves the balance whenever it loads another level; a restart loads the same one.
        if (view.level != _attemptLevel)
            CheckStore(view, "level load", true, out);
        // It starts at -1, so the first attempt on level 0 or above also compares the store.
        _attemptLevel = view.level;
    }
    // Only the frame in which the flag turns on is a save point. The same character is required
    // because the flags in _last would otherwise belong to another attempt.
    if (sameCharacter && view.completed && !_last.completed)
        CheckStore(view, "level complete", true, out);
    if (sameCharacter && view.dead && !_last.dead)
        CheckStore(view, "level failed", true, out);

    // The sizes are compared first: when they differ the loop below does not run, so it cannot
    // index past the end of _last.items.
    bool itemsChanged = view.selectedBall != _last.selectedBall || view.selectedCharacter != _last.selectedCharacter ||
                        view.items.size() != _last.items.size();
    for (std::size_t i = 0; !itemsChanged && i < view.items.size(); ++i)
        itemsChanged = view.items[i].unlocked != _last.items[i].unlocked;
    // A list that was empty a frame ago has just appeared and is no change by the player. A lower
    // balance marks a purchase, say 500 to 200, and then the balance and level are compared too; a
    // mere selection does not save them.
    if (itemsChanged && !_last.items.empty())
        CheckStore(view, view.balance < _last.balance ? "purchase" : "selection", view.balance < _last.balance, out);

    CheckEnding(view, out);
    // Started at height 2, a character breaks this at -8 or below, unless it is dead or has
    // completed the level.
    if (view.character != 0)
        Hold(view.dead || view.completed || view.position.y > _startHeight - FALLEN_DEPTH, "course", "course",
            "the character fell off the course at " + Place(view.position) + " and the level goes on", out);
    CheckPanels(view, out);
    CheckCoins(view, out);
    CheckDrag(view, out);
    // Must stay after the checks, which need the previous view to see a change. The error lines
    // are dropped because no comparison reads them.
    _last = view;
    _last.errors.clear();
    return out;
}

// Leaves _last alone, so the next Frame still sees its changes. It shares Hold's keys with Frame,
// so a mismatch already reported there is not repeated here.
std::vector<Violation> InvariantChecker::SavePoint(const GameView& view, const std::string& what)
{
    std::vector<Violation> out;
    CheckStore(view, what, true, out);
    return out;
}

void InvariantChecker::CheckEnding(const GameView& v, std::vector<Violation>& out)
{
    if (v.character == 0)
        return;
    Hold(!(v.completed && v.dead), "ending-twice", "ending", "the character both completed its level and died", out);
    Hold(v.started || !(v.completed || v.dead), "ending-early", "ending",
        std::string("the level ") + (v.completed ? "completed" : "failed") + " before its first touch", out);
    // An attempt may send no event at all; one success plus one fail makes 2 and is reported.
    // Since the counts do not fall back within an attempt, _eventsReported limits this to one line
    // per attempt.
    const int success = v.successEvents - _successAtStart;
    const int fail = v.failEvents - _failAtStart;
    if (_eventsReported)
        return;
    std::string broken;
    if (success + fail > 1)
        broken = "one attempt sent " + Number(success) + " success and " + Number(fail) + " fail events";
    else if (success + fail > 0 && !v.started)
        broken = std::string("a level ") + (success > 0 ? "success" : "fail") + " event before the first touch";
    if (!broken.empty()) {
        _eventsReported = true;
        out.push_back({"ending", broken});
    }
}

void InvariantChecker::CheckPanels(const GameView& v, std::vector<Violation>& out)
{
    // Without a UI the panel rules are not evaluated, and a rule that was broken stays so until a
    // UI shows it right.
    if (!v.hasUi)
        return;
    Hold(!(v.levelComplete && v.levelFailed), "panels-ends", "panels",
        "the level-complete and level-failed panels show together", out);
    Hold(!(v.market && (v.gameplay || v.levelComplete || v.levelFailed)), "panels-market", "panels",
        "the market shows over a play panel", out);
    // With no character there is no ending to match the panels against.
    if (v.character != 0) {
        Hold(!v.levelComplete || v.completed, "panels-complete", "panels",
            "the level-complete panel shows but the level was not completed", out);
        Hold(!v.levelFailed || v.dead, "panels-failed", "panels",
            "the level-failed panel shows but the character lives", out);
    }
    Hold(!IsPlaying(v) || v.joystick, "joystick-missing", "panels",
        "the level is played but the joystick takes no press", out);
    Hold(!(v.joystick && (v.levelComplete || v.levelFailed || v.market)), "joystick-over", "panels",
        std::string("the joystick takes presses over the ") +
            (v.market ? "market" : v.levelComplete ? "level-complete panel" : "level-failed panel"),
        out);
}

void InvariantChecker::CheckCoins(const GameView& v, std::vector<Violation>& out)
{
    Hold(v.balance >= 0, "balance", "coins", "the balance is " + Number(v.balance), out);
    // Each change restarts the wait: a balance last changed at 10.0 s is compared with the
    // counters from 11.5 s on. Until then the text rules are neither reported nor cleared.
    if (v.balance != _lastBalance) {
        _lastBalance = v.balance;
        _balanceChangedAt = v.now;
    }
    const bool settled = v.now - _balanceChangedAt >= COIN_SETTLE_SECONDS;
    const std::string balance = Number(v.balance);
    // The match is exact text, so "1,200" or a leading space would differ from "1200".
    if (settled && !v.coinText.empty())
        Hold(v.coinText == balance, "coin-text", "coins",
            "the counter shows " + v.coinText + ", the balance is " + balance, out);
    if (settled && v.market && !v.marketCoinText.empty())
        Hold(v.marketCoinText == balance, "market-coin-text", "coins",
            "the market's counter shows " + v.marketCoinText + ", the balance is " + balance, out);
}

void InvariantChecker::CheckLevel(const GameView& v, std::vector<Violation>& out)
{
    Hold(v.level >= 0, "level-negative", "level", "the level index is " + Number(v.level), out);
    if (_first || v.level == _last.level)
        return;
    const bool sameCharacter = v.character != 0 && v.character == _last.character;
    // The previous view counts too, because the index may move in the very frame in which the
    // ended character is gone or replaced.
    const bool ended = (sameCharacter && (v.completed || v.dead)) || _last.completed || _last.dead;
    std::string why;
    // The first reason that fits is given: 3 to 5 and 4 to 3 are both "not by one", even when the
    // attempt had already used its move.
    if (v.level != _last.level + 1)
        why = "not by one";
    else if (_levelMoveUsed)
        why = "a second time in one attempt";
    else if (!ended)
        why = "while the level was neither completed nor failed";
    // Set for a wrong move as well, so the next step in the same attempt is reported as a second
    // one.
    _levelMoveUsed = true;
    if (!why.empty())
        out.push_back({"level", "the level index moved from " + Number(_last.level) + " to " + Number(v.level) + " " + why});
}

void InvariantChecker::CheckStore(const GameView& v, const std::string& what, bool all, std::vector<Violation>& out)
{
    // The callback is optional; calling an empty std::function would throw.
    if (OnSavePoint)
        OnSavePoint(what, v);
    // The same wrong copy at every save point is one fault: one line until a save point gets it right.
    auto differ = [&](const std::string& key, int stored, int shown) {
        Hold(stored == shown, "saved-" + key, "saved",
            "at " + what + " the store holds " + key + " " + Number(stored) + ", the game shows " + Number(shown), out);
    };
    if (all) {
        differ("Coin", v.storedCoin, v.balance);
        differ("Level", v.storedLevel, v.level);
    }
    differ("CurrentCharacter", v.storedCharacter, v.selectedCharacter);
    differ("CurrentBall", v.storedBall, v.selectedBall);
    for (const GameView::Item& item : v.items) {
        const auto start = _unlockedAtStart.find(item.id);
        // Works out what a relaunch would load: the stored value if there is one, else the
        // ownership noted at the start. An item locked at the start, bought since and never stored
        // gives false against true, which breaks the rule.
        const bool relaunch = item.stored ? item.storedValue : start != _unlockedAtStart.end() ? start->second : item.unlocked;
        Hold(relaunch == item.unlocked, "saved-" + item.id, "saved",
            "at " + what + " '" + item.id + "' is " + (item.unlocked ? "owned" : "not owned") +
                " but a relaunch would find it " + (relaunch ? "owned" : "not owned"),
            out);
    }
}

void InvariantChecker::CheckDrag(const GameView& v, std::vector<Violation>& out)
{
    Drag& d = _drag;
    if (!d.active || d.judged)
        return;
    // One such frame disqualifies the drag for good, even if play resumes before its deadline.
    if (!IsPlaying(v) || !v.controlled || v.falling || v.character != d.character ||
        v.position.y < _startHeight - OFF_COURSE_DEPTH)
        d.eligible = false;
    if (!d.eligible) {
        // Closed without calling Hold, so a drag that cannot be judged neither reports a dead
        // joystick nor clears an earlier report.
        d.judged = true;
        return;
    }
    // These flags latch: a short movement, a wall met once or a ball held for one frame counts for
    // the whole drag.
    d.moved = d.moved || GroundDistance(v.position, d.from) >= MOVED_DISTANCE || v.speed > MOVING_SPEED;
    d.blocked = d.blocked || v.wayBlocked || v.heldBack;
    d.ball = d.ball || v.holdsBall;
    // A joystick that stays dead fails every drag: one line until a drag works again.
    if (!d.movedJudged && v.now - d.start >= DRAG_SECONDS) {
        d.movedJudged = true;
        Hold(d.moved || d.blocked, "drag-move", "drag",
            "a drag of " + Number(static_cast<int>(DRAG_SECONDS)) + " s did not move the character from " + Place(d.from), out);
    }
    // The deadline is at least DRAG_SECONDS after the start, so the movement verdict comes first,
    // at the latest in this same frame. A drag that never moved passes the ball rule, as its
    // failure belongs to "drag-move".
    if (v.now >= d.deadline) {
        d.judged = true;
        Hold(d.ball || !d.moved, "drag-ball", "drag",
            "the character moved from " + Place(d.from) + " but held no ball within " +
                Number(static_cast<int>(DRAG_SECONDS)) + " s of the drag",
            out);
    }
}

}  // namespace Rolvand::Scripts::Autoplay
