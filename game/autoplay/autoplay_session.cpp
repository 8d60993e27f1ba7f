#include "game/autoplay/autoplay_session.h"

#include <algorithm>
#include <cstdio>

#include "game/economy/stats_manager.h"
#include "game/level/level_manager.h"
#include "game/player/character.h"
#include "platform/input/input.h"
#include "platform/runtime/runtime.h"
#include "platform/base/time.h"
#include "platform/scene/world.h"

namespace Rolvand::Scripts::Autoplay {

std::string AutoplayResult::Line() const
{
    char line[96];
    std::snprintf(line, sizeof line, "level %d: %s in %.1f s, coins %d", level, completed ? "completed" : "failed",
        static_cast<double>(seconds), coins);
    return line;
}

AutoplaySession::AutoplaySession(platform::Runtime& runtime, int attempts, float frameTime)
    : _runtime(runtime), _attempts(attempts), _frameTime(frameTime)
{
}

bool AutoplaySession::Frame()
{
    if (Done())
        return false;
    const AutoplayBot::Finger finger = _bot.NextFinger();
    platform::Input::Feed(finger.pressed, finger.position);
    _runtime.Frame(_frameTime);
    Observe();
    return !Done();
}

int AutoplaySession::CompletedCount() const
{
    return static_cast<int>(std::count_if(_results.begin(), _results.end(), [](const AutoplayResult& r) { return r.completed; }));
}

std::string AutoplaySession::Summary() const
{
    return "completed: " + std::to_string(CompletedCount()) + "/" + std::to_string(_attempts);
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
        _attemptStart = now;
        _level = Managers::LevelManager::HasInstance() ? Managers::LevelManager::Instance().CurrentLevel() + 1 : 0;
        _coinsAtStart = Managers::StatsManager::HasInstance() ? Managers::StatsManager::Instance().CoinAmount() : 0;
    }
    if (!_started && character->IsLevelStarted()) {
        _started = true;
        _attemptStart = now;
    }
    if (character->IsLevelCompleted()) {
        Finish(true);
    } else if (character->IsDead()) {
        Finish(false);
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
    _results.push_back(result);
    if (OnResult)
        OnResult(result);
}

}  // namespace Rolvand::Scripts::Autoplay
