/*
 * Turns a light or heavy impact into a rumble of fixed strength and length. The static calls go
 * through the one service to Play, which records the impact when headless and otherwise opens the
 * first haptic device on first use. A machine without a usable device stays silent from then on.
 */
#include "platform/services/haptics.h"

#include <SDL.h>

#include "platform/base/log.h"
#include "platform/base/time.h"

namespace platform {
namespace {

struct Strength {
    float strength;
    Uint32 milliseconds;
};

Strength Of(Haptics::Impact impact)
{
    return impact == Haptics::Impact::Light ? Strength{0.35f, 20} : Strength{0.9f, 45};
}

}  // namespace

Haptics::Haptics(Runtime& runtime) : _headless(runtime.Headless()) {}

Haptics::~Haptics()
{
    // The device must be closed before its subsystem is shut down, and each is released only if
    // Play acquired it.
    if (_device)
        SDL_HapticClose(static_cast<SDL_Haptic*>(_device));
    if (_subsystem)
        SDL_QuitSubSystem(SDL_INIT_HAPTIC);
}

Haptics& Haptics::Current() { return Runtime::Current().Service<Haptics>(); }

void Haptics::LightImpact() { Current().Play(Impact::Light); }
void Haptics::HeavyImpact() { Current().Play(Impact::Heavy); }
const std::vector<Haptics::Recorded>& Haptics::Record() { return Current()._record; }
void Haptics::ClearRecord() { Current()._record.clear(); }

void Haptics::Play(Impact impact)
{
    // Returns before any SDL call, so a headless run never touches the hardware.
    if (_headless) {
        _record.push_back({impact, Time::Now()});
        return;
    }
    if (!_looked) {
        // Looked for once, at the first impact: most desktops have no such device, and that is fine.
        _looked = true;
        // SDL returns 0 for success here. The result is kept so that the destructor balances the
        // call even when no device was found.
        _subsystem = SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0;
        if (_subsystem && SDL_NumHaptics() > 0) {
            SDL_Haptic* device = SDL_HapticOpen(0);
            // A device that opens but cannot rumble is closed at once, so a non-null `_device`
            // means it is ready to play.
            if (device && SDL_HapticRumbleInit(device) == 0)
                _device = device;
            else if (device)
                SDL_HapticClose(device);
        }
        if (!_device)
            Log::Info("Haptics: no rumble device; impacts are not felt");
    }
    if (_device) {
        const Strength s = Of(impact);
        SDL_HapticRumblePlay(static_cast<SDL_Haptic*>(_device), s.strength, s.milliseconds);
    }
}

}  // namespace platform
