/*
 * Reports each milestone in two steps: OnMilestone tells the game's own listeners, then Send
 * passes the prepared event to the attribution service. The raise stands outside Send because Send
 * does nothing while attribution is disabled.
 */
#include "game/services/adjust_event_manager.h"

#include "platform/services/services_config.h"

namespace Rolvand::Scripts::Managers {

namespace {
const platform::AttributionTokens& Tokens() { return platform::ServicesConfig::Current().Tokens(); }
}  // namespace

// The switch and the tokens are read here once, so a configuration changed later does not reach an
// existing instance. The list follows the order in which the members are declared, which is the
// order they are initialised in.
AdjustEventManager::AdjustEventManager()
    : _enabled(platform::ServicesConfig::Current().AttributionEnabled()),
      _levelStartEventIos(Tokens().levelStartIos),
      _levelFailEventIos(Tokens().levelFailIos),
      _levelSuccessEventIos(Tokens().levelSuccessIos),
      _rewardedEventIos(Tokens().rewardedIos),
      _levelStartEventAndroid(Tokens().levelStartAndroid),
      _levelFailEventAndroid(Tokens().levelFailAndroid),
      _levelSuccessEventAndroid(Tokens().levelSuccessAndroid),
      _rewardedEventAndroid(Tokens().rewardedAndroid)
{
}

void AdjustEventManager::Send(const platform::AttributionEvent& event) const
{
    // With the service off (its configuration was refused, and said so once) nothing is tracked.
    if (_enabled)
        platform::AttributionService::TrackEvent(event);
}

void AdjustEventManager::CallLevelStartEvent()
{
    OnMilestone.Raise(Milestone::LevelStart);
    Send(_levelStartEventAndroid);
}

void AdjustEventManager::CallLevelSuccessEvent()
{
    OnMilestone.Raise(Milestone::LevelSuccess);
    Send(_levelSuccessEventAndroid);
}

void AdjustEventManager::CallLevelFailEvent()
{
    OnMilestone.Raise(Milestone::LevelFail);
    Send(_levelFailEventAndroid);
}

// AdManager::ShowAd calls this once for each rewarded request, after passing the request on.
void AdjustEventManager::CallRewardedEvent()
{
    OnMilestone.Raise(Milestone::Rewarded);
    Send(_rewardedEventAndroid);
}

}  // namespace Rolvand::Scripts::Managers
