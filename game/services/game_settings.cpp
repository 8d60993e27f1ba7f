/*
 * Maps each switch to its store key and goes to the store on each call, with no cached copy, so a
 * Set shows at the next IsOn.
 */
#include "game/services/game_settings.h"

#include "platform/services/haptics.h"
#include "platform/store/store.h"

namespace Rolvand::Scripts::Managers {

namespace {

const char* KeyOf(GameSettings::Switch which)
{
    switch (which) {
    case GameSettings::Switch::Music:
        return GameSettings::MUSIC;
    case GameSettings::Switch::Effects:
        return GameSettings::SFX;
    case GameSettings::Switch::Haptics:
        return GameSettings::HAPTICS;
    }
    // Reached only by a value outside the three enumerators.
    return GameSettings::SFX;
}

}  // namespace

bool GameSettings::IsOn(Switch which)
{
    platform::KeyValueStore& store = platform::Store::Current();
    // With no Music key, a stored SFX of 0 makes the fallback 0 and the music off; with neither
    // key it is 1, so on.
    const int fallback = which == Switch::Music ? store.GetInt(SFX, 1) : 1;
    return store.GetInt(KeyOf(which), fallback) != 0;
}

void GameSettings::Set(Switch which, bool on) { platform::Store::Current().SetInt(KeyOf(which), on ? 1 : 0); }

void GameSettings::LightImpact()
{
    if (IsOn(Switch::Haptics))
        platform::Haptics::LightImpact();
}

void GameSettings::HeavyImpact()
{
    if (IsOn(Switch::Haptics))
        platform::Haptics::HeavyImpact();
}

}  // namespace Rolvand::Scripts::Managers
