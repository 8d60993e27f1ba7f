#pragma once

#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace platform {
class AudioSource;
}

namespace Rolvand::Scripts::Managers {

// Plays the game's effects and music through eight sources set up in the start scene. Effects follow the
// effects switch ("SFX") and the music its own switch ("Music"); see GameSettings.
// Music volume: 0.4 in menus and at level end, 0.2 in play, 0 during a video or with the music off.
class AudioManager final : public platform::Behaviour {
public:
    static constexpr const char* SFX = "SFX";

    static AudioManager& Instance();

    // The sound effects.
    bool IsSoundOpen() const;
    void SetSoundOpen(bool open);
    bool IsMusicOpen() const;
    void SetMusicOpen(bool open);

    void PlayCoinSound();
    void PlayBallFireSound();
    void PlayWinSound();
    void PlayLoseSound();
    void PlayTrapSound();  // traps call it; it plays nothing
    void PlayBallHitSound();
    // The hit of a kill: the pitch climbs with the combo, so a chain of kills sounds like a rising run.
    void PlayComboHitSound(int comboCount);
    static float ComboPitch(int comboCount);
    void PlayGetHitSound();
    void PlayBackgroundMusic();
    void StartBgMusic();
    void StopBackgroundMusic();
    void SetBackgroundMusicVolume(float volume);

    static void Reflect(platform::TypeBuilder<AudioManager>& t);

private:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;
    void PlayIfOpen(const platform::Ref<platform::AudioSource>& source);

    static inline platform::Ref<AudioManager> _instance;

    // Authored: each source carries its clip and settings.
    platform::Ref<platform::AudioSource> _coinSource;
    platform::Ref<platform::AudioSource> _ballFireSource;
    platform::Ref<platform::AudioSource> _winSource;
    platform::Ref<platform::AudioSource> _loseSource;
    platform::Ref<platform::AudioSource> _trapSource;
    platform::Ref<platform::AudioSource> _ballHitSource;
    platform::Ref<platform::AudioSource> _getHitSource;
    platform::Ref<platform::AudioSource> _bgMusicSource;
};

}  // namespace Rolvand::Scripts::Managers
