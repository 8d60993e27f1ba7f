#pragma once

#include <functional>
#include <string>
#include <vector>

#include "game/autoplay/autoplay_bot.h"
#include "platform/base/event.h"
#include "platform/scene/ref.h"

namespace platform {
class Runtime;
}

namespace Rolvand::Scripts::Autoplay {

// How one attempt at a level ended.
struct AutoplayResult {
    int level = 0;               // the level's number as the player sees it (1 for the first)
    bool completed = false;      // false: the character died, or the attempt ran out of time
    float seconds = 0.0f;        // game time from the first tap to the end
    int coins = 0;               // coins earned in the attempt
    int kills = 0;               // enemies that died or stuck to a ball during the attempt
    int attempt = 1;             // 1 for the first try at this level
    bool fever = false;          // the character entered fever mode
    bool endedByItself = false;  // the level ended before the bot's finger steered at all: a content fault

    // "level 3: completed in 24.6 s, coins 17, kills 11, attempt 1", then ", fever" and ", ended by itself"
    // when they happened
    std::string Line() const;
};

// The bot playing a number of levels in a runtime whose start scene is loading: each frame it feeds the bot's
// finger to the input and runs the frame, and it watches the level's character to see an attempt begin (a new
// character in a new level scene) and end (the level completed, the character dead). A lost level is tried
// again through the level-failed panel, up to MAX_ATTEMPTS attempts; after the last the bot passes it with the
// rewarded video, as a player who gives up would. Every attempt is one result.
//
// Requirements:
// - The runtime, the content and the store are the caller's; the session only feeds input and runs frames.
// - An attempt that neither wins nor dies within ATTEMPT_LIMIT_SECONDS of game time counts as failed, and its
//   scene is loaded again, as a player would give up and start the level over.
// - When no level comes up to play for WAIT_LIMIT_FRAMES (a scene that cannot be loaded, a build without a
//   level), the session gives up instead of running for ever: GaveUp() tells, and Done() holds.
class AutoplaySession {
public:
    static constexpr float ATTEMPT_LIMIT_SECONDS = 240.0f;
    static constexpr int WAIT_LIMIT_FRAMES = 60 * 60;
    static constexpr int MAX_ATTEMPTS = 3;

    AutoplaySession(platform::Runtime& runtime, int levels, float frameTime = 1.0f / 60.0f);

    // One frame of play; false once every level has its outcome (and then it runs nothing).
    bool Frame();
    bool Done() const { return _gaveUp || _levelsDone >= _levels; }
    bool GaveUp() const { return _gaveUp; }

    const std::vector<AutoplayResult>& Results() const { return _results; }
    // Levels won within MAX_ATTEMPTS, levels won at the first attempt, levels in which fever was reached.
    int CompletedCount() const { return _completedLevels; }
    int FirstTryCount() const { return _firstTryLevels; }
    int FeverCount() const { return _feverLevels; }
    // "completed: 2/3, first-try wins: 1/3, fever levels: 0"
    std::string Summary() const;

    // Told of each result as soon as it is known.
    std::function<void(const AutoplayResult&)> OnResult;

private:
    void Observe();
    void Finish(bool completed);
    void CloseLevel(bool completed);

    platform::Runtime& _runtime;
    int _levels;
    float _frameTime;
    AutoplayBot _bot;
    std::vector<AutoplayResult> _results;

    platform::Ref<Character::Character> _character;  // of the attempt under way
    platform::Subscription _enemyDead;
    bool _inAttempt = false;
    bool _gaveUp = false;
    int _waitingFrames = 0;
    bool _started = false;
    bool _steered = false;
    bool _fever = false;
    float _attemptStart = 0.0f;
    int _level = 0;
    int _coinsAtStart = 0;
    int _kills = 0;

    // The level being played and its attempts so far; a level is closed once won or lost MAX_ATTEMPTS times.
    int _currentLevel = -1;
    int _attempt = 0;
    bool _levelClosed = false;
    bool _levelFever = false;
    int _levelsDone = 0;
    int _completedLevels = 0;
    int _firstTryLevels = 0;
    int _feverLevels = 0;
};

}  // namespace Rolvand::Scripts::Autoplay
