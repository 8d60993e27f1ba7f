#pragma once

namespace Rolvand::Scripts::Managers {

// The player's three switches, each kept in the store as 1 (on) or 0 (off):
//   "Music"   the background music
//   "SFX"     the sound effects (the key of the old single sound switch, so an old store keeps its meaning)
//   "Haptics" the vibrations
// A store written before the music had its own switch has no "Music" key: the music then follows "SFX", so a
// player who had silenced everything stays silenced.
class GameSettings {
public:
    static constexpr const char* MUSIC = "Music";
    static constexpr const char* SFX = "SFX";
    static constexpr const char* HAPTICS = "Haptics";

    enum class Switch { Music, Effects, Haptics };

    static bool IsOn(Switch which);
    static void Set(Switch which, bool on);

    // A vibration, unless the player switched them off.
    static void LightImpact();
    static void HeavyImpact();
};

}  // namespace Rolvand::Scripts::Managers
