#include "game/autoplay/autoplay_session.h"

#include <algorithm>
#include <cstdio>

#include "game/economy/stats_manager.h"
#include "game/enemies/enemy.h"
#include "game/level/level_manager.h"
#include "game/player/character.h"
#include "platform/input/input.h"
#include "platform/runtime/runtime.h"
#include "platform/base/time.h"
#include "platform/scene/world.h"

namespace Rolvand::Scripts::Autoplay {

std::string AutoplayResult::Line() const
{
    char line[180];
    std::snprintf(line, sizeof line, "level %d: %s in %.1f s, coins %d, kills %d, attempt %d%s%s", level,
        completed ? "completed" : "failed", static_cast<double>(seconds), coins, kills, attempt, fever ? ", fever" : "",
        endedByItself ? ", ended by itself" : "");
    return line;
}

AutoplaySession::AutoplaySession(platform::Runtime& runtime, int levels, float frameTime)
    : _runtime(runtime), _levels(levels), _frameTime(frameTime)
{
    _enemyDead = Enemy::Enemy::OnEnemyDead.Add([this](Enemy::Enemy&) {
        if (_inAttempt && _started)
            ++_kills;
    });
}

bool AutoplaySession::Frame()
{
    if (Done())
        return false;
    const AutoplayBot::Finger finger = _bot.NextFinger();
    platform::Input::Feed(finger.pressed, finger.position);
    if (_inAttempt && _started && finger.pressed)
        _steered = true;
    _runtime.Frame(_frameTime);
    Observe();
    return !Done();
}

std::string AutoplaySession::Summary() const
{
    const std::string of = "/" + std::to_string(_levels);
    return "completed: " + std::to_string(_completedLevels) + of + ", first-try wins: " + std::to_string(_firstTryLevels) +
           of + ", fever levels: " + std::to_string(_feverLevels);
}

void AutoplaySession::Observe()
{
    Character::Character* character = Character::Character::Instance();
    const float now = platform::Time::Now();
    if (_inAttempt && character != _character.Get())
        Finish(false);  // the level went away under the attempt
    if (!_inAttempt) {
        if (!character || character == _character.Get()) {
            _gaveUp = ++_waitingFrames > WAIT_LIMIT_FRAMES;
            return;
        }
        _waitingFrames = 0;
        _character = character;
        _inAttempt = true;
        _started = false;
        _steered = false;
        _fever = false;
        _kills = 0;
        _attemptStart = now;
        _level = Managers::LevelManager::HasInstance() ? Managers::LevelManager::Instance().CurrentLevel() + 1 : 0;
        _coinsAtStart = Managers::StatsManager::HasInstance() ? Managers::StatsManager::Instance().CoinAmount() : 0;
        if (_level != _currentLevel) {
            // The game moved on from a level the bot had not won (a level that completed after its character
            // died): it counts as lost.
            if (_currentLevel >= 0 && !_levelClosed)
                CloseLevel(false);
            if (Done()) {
                _inAttempt = false;
                return;
            }
            _currentLevel = _level;
            _bot.PassLostLevel(false);
            _attempt = 0;
            _levelClosed = false;
            _levelFever = false;
        }
        ++_attempt;
    }
    if (!_started && character->IsLevelStarted()) {
        _started = true;
        _attemptStart = now;
    }
    _fever |= character->IsFeverMode();
    // Dead and completed in one frame (the last enemies fell with the character) counts as lost.
    if (character->IsDead()) {
        Finish(false);
    } else if (character->IsLevelCompleted()) {
        Finish(true);
    } else if (now - _attemptStart > ATTEMPT_LIMIT_SECONDS) {
        Finish(false);
        platform::World& world = platform::World::Current();
        const std::string name = world.ActiveScene().Name();
        const auto& build = world.BuildList();
        if (const auto at = std::find(build.begin(), build.end(), name); at != build.end())
            world.RequestLoad(static_cast<int>(at - build.begin()));
        else
            world.RequestLoadFile(name);
    }
}

void AutoplaySession::Finish(bool completed)
{
    _inAttempt = false;
    AutoplayResult result;
    result.level = _level;
    result.completed = completed;
    result.seconds = platform::Time::Now() - _attemptStart;
    const int coins = Managers::StatsManager::HasInstance() ? Managers::StatsManager::Instance().CoinAmount() : 0;
    result.coins = std::max(0, coins - _coinsAtStart);
    result.kills = _kills;
    result.attempt = _attempt;
    result.fever = _fever;
    // A level that ends before the first steer was not played: it won or lost itself.
    result.endedByItself = !_steered;
    _results.push_back(result);
    if (OnResult)
        OnResult(result);
    _levelFever |= _fever;
    if (completed) {
        CloseLevel(true);
    } else if (_attempt >= MAX_ATTEMPTS) {
        CloseLevel(false);
        _bot.PassLostLevel(true);
    }
}

// A level is counted once, by its first win or by its last allowed loss; attempts after that (a video that
// could not be shown sends the bot back into the level) are reported but change no tally.
void AutoplaySession::CloseLevel(bool completed)
{
    if (_levelClosed)
        return;
    _levelClosed = true;
    ++_levelsDone;
    if (completed) {
        ++_completedLevels;
        if (_attempt == 1)
            ++_firstTryLevels;
    }
    if (_levelFever)
        ++_feverLevels;
}

}  // namespace Rolvand::Scripts::Autoplay
