#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/autoplay/game_view.h"

namespace Rolvand::Scripts::Autoplay {

// One broken rule: which rule, and what was seen.
struct Violation {
    std::string invariant;
    std::string detail;
};

// The rules every way through the game keeps, checked on a GameView at the end of every frame.
//
// - drag: while the gameplay panel shows and the character is the player's (not knocked down, not at an
//   end), a drag on the joystick's area moves the character, unless a wall stands right ahead or the game holds
//   it back at an edge, and a ball is held within DRAG_SECONDS of the drag's start (or of the end of a ball
//   cooldown that outlasts them);
// - ending: an attempt (one character) ends at most once, complete or failed, and only after its first touch;
//   the success and fail events follow the same rule;
// - panels: never level-complete with level-failed, never the market with a play panel, a level-end panel
//   only after that ending; the joystick takes
//   presses while a level is played and not while a level-end panel or the market shows;
// - coins: the counter shows the balance once the coins in flight have landed; the balance is never
//   negative; at every save point the store holds the balance, the level index, the selection and the
//   ownership the game shows (an item the store says nothing of keeps what it had when the run began);
// - level: the index only moves by one, once per attempt that completed or was skipped, and a level inside
//   the catalogue opens the catalogue's scene for it;
// - course: a living character in a level that goes on never falls far below where it started (off the course,
//   with nothing to end the level, a player could only quit);
// - log: no error line.
//
// State rules are reported when they become broken and again only after they held once more, so one fault
// is one line, not one per frame.
class InvariantChecker {
public:
    static constexpr float DRAG_SECONDS = 1.0f;
    // A collected coin flies to the counter for a second; the counter is read once it has had this long.
    static constexpr float COIN_SETTLE_SECONDS = 1.5f;
    // A drag that shifts the character less than this, at no more than the game's moving speed, did not move it.
    static constexpr float MOVED_DISTANCE = 0.2f;
    static constexpr float MOVING_SPEED = 0.1f;
    // Below its start height by this much, a character has left the course.
    static constexpr float FALLEN_DEPTH = 10.0f;
    // Below its start height by this much, a character has slipped off an edge, where walls and the ground's
    // sides may hold it whatever the stick says: its drags are not judged.
    static constexpr float OFF_COURSE_DEPTH = 1.0f;

    // The explorer tells what its finger did: a press on the joystick's area (no button under it) that it
    // drags at least past the dead zone, and the end of that press.
    void BeginDrag(const GameView& view);
    void EndDrag();

    // The end of a frame.
    std::vector<Violation> Frame(const GameView& view);
    // A save point that the game does not show by itself (the app paused or quit): the store is compared now.
    std::vector<Violation> SavePoint(const GameView& view, const std::string& what);

    int Attempts() const { return _attempts; }

    // Told of every save point, before the store is compared.
    std::function<void(const std::string& what, const GameView& view)> OnSavePoint;

private:
    struct Drag {
        bool active = false;
        float start = 0.0f;
        float deadline = 0.0f;
        glm::vec3 from{0.0f};
        bool eligible = true;
        bool moved = false;
        bool blocked = false;
        bool ball = false;
        bool judged = false;
        bool movedJudged = false;
        std::uint64_t character = 0;
    };

    void CheckDrag(const GameView& v, std::vector<Violation>& out);
    void CheckEnding(const GameView& v, std::vector<Violation>& out);
    void CheckPanels(const GameView& v, std::vector<Violation>& out);
    void CheckCoins(const GameView& v, std::vector<Violation>& out);
    void CheckLevel(const GameView& v, std::vector<Violation>& out);
    // `all`: the balance and the level index too, not only the items and the selection.
    void CheckStore(const GameView& v, const std::string& what, bool all, std::vector<Violation>& out);
    // A state rule, known by `key`: reported when it turns false.
    void Hold(bool holds, const std::string& key, const std::string& invariant, const std::string& detail,
        std::vector<Violation>& out);
    bool IsPlaying(const GameView& v) const;

    bool _first = true;
    GameView _last;
    Drag _drag;
    std::set<std::string> _broken;
    std::map<std::string, bool> _unlockedAtStart;
    bool _itemsSeen = false;

    // The attempt under way.
    int _attempts = 0;
    int _successAtStart = 0;
    int _failAtStart = 0;
    bool _levelMoveUsed = false;
    int _attemptLevel = -1;
    float _startHeight = 0.0f;
    bool _eventsReported = false;

    int _lastBalance = 0;
    float _balanceChangedAt = 0.0f;
};

}  // namespace Rolvand::Scripts::Autoplay
