/*
 * Keeps one persistent manager and puts the player's switches between the game and its audio
 * sources. Effects read their switch at each call, so a change applies from the next sound. Music
 * is mostly steered by volume: stopping mutes it, and PlayBackgroundMusic or
 * SetBackgroundMusicVolume changes the level only while the music switch is on. Playback itself
 * begins in OnStart or StartBgMusic.
 */
#include "game/services/audio_manager.h"

#include <algorithm>

#include "game/services/game_settings.h"
#include "platform/audio/audio_source.h"
#include "platform/scene/world.h"

namespace Rolvand::Scripts::Managers {

namespace {
constexpr float NORMAL_MUSIC_VOLUME = 0.4f;
constexpr float COMBO_PITCH_STEP = 0.06f;
constexpr float COMBO_PITCH_MAX = 1.9f;
}

AudioManager& AudioManager::Instance()
{
    if (_instance)
        return *_instance;
    // Covers a caller that comes before the manager's own OnCreate. The manager is registered
    // here, and OnCreate then finds itself in _instance and carries on instead of destroying its
    // object.
    if (AudioManager* found = platform::FindObjectOfType<AudioManager>()) {
        _instance = found;
        return *found;
    }
    // A manager made here has no sources: they are authored in the start scene.
    return platform::SceneObject::Create("AudioManager").AddComponent<AudioManager>();
}

void AudioManager::OnCreate()
{
    if (_instance && _instance.Get() != this) {
        platform::Destroy(Owner());
        return;
    }
    _instance = this;
    Owner().MarkPersistent();
}

void AudioManager::OnDestroy()
{
    // A duplicate's destruction leaves the registered manager in place.
    if (_instance.Get() == this)
        _instance.Reset();
}

void AudioManager::OnStart()
{
    if (_instance.Get() != this)
        return;
    // The volume is set before Play, so the music opens at 0.4 and not at the source's authored
    // level.
    PlayBackgroundMusic();
    // With the music off it waits until the toggle switches it on.
    if (IsMusicOpen() && _bgMusicSource)
        _bgMusicSource->Play();
}

bool AudioManager::IsSoundOpen() const { return GameSettings::IsOn(GameSettings::Switch::Effects); }

void AudioManager::SetSoundOpen(bool open) { GameSettings::Set(GameSettings::Switch::Effects, open); }

bool AudioManager::IsMusicOpen() const { return GameSettings::IsOn(GameSettings::Switch::Music); }

// Stores the switch and nothing more: music that is already playing keeps its volume until one of
// the music methods is called.
void AudioManager::SetMusicOpen(bool open) { GameSettings::Set(GameSettings::Switch::Music, open); }

void AudioManager::PlayIfOpen(const platform::Ref<platform::AudioSource>& source)
{
    if (source && IsSoundOpen())
        source->Play();
}

void AudioManager::PlayCoinSound() { PlayIfOpen(_coinSource); }
void AudioManager::PlayBallFireSound() { PlayIfOpen(_ballFireSource); }
void AudioManager::PlayWinSound() { PlayIfOpen(_winSource); }
void AudioManager::PlayLoseSound() { PlayIfOpen(_loseSource); }
void AudioManager::PlayTrapSound() {}
void AudioManager::PlayBallHitSound()
{
    // PlayComboHitSound uses the same source and leaves its pitch raised, so a plain hit first
    // puts it back to 1.
    if (_ballHitSource)
        _ballHitSource->Pitch = 1.0f;
    PlayIfOpen(_ballHitSource);
}
void AudioManager::PlayGetHitSound() { PlayIfOpen(_getHitSource); }

// The first kill plays at normal pitch and each further one adds 0.06: combo 1 gives 1.0, combo 6
// gives 1.3, and combo 16 reaches the cap of 1.9. Zero or a negative count is treated as the first
// kill.
float AudioManager::ComboPitch(int comboCount)
{
    return std::min(1.0f + COMBO_PITCH_STEP * static_cast<float>(std::max(comboCount - 1, 0)), COMBO_PITCH_MAX);
}

void AudioManager::PlayComboHitSound(int comboCount)
{
    if (!_ballHitSource || !IsSoundOpen())
        return;
    _ballHitSource->Pitch = ComboPitch(comboCount);
    _ballHitSource->Play();
}

void AudioManager::PlayBackgroundMusic()
{
    if (IsMusicOpen() && _bgMusicSource)
        _bgMusicSource->Volume = NORMAL_MUSIC_VOLUME;
}

// Starts playback without reading the music switch, unlike PlayBackgroundMusic, so that decision
// lies with the caller.
void AudioManager::StartBgMusic()
{
    if (!_bgMusicSource)
        return;
    _bgMusicSource->Play();
    _bgMusicSource->Volume = NORMAL_MUSIC_VOLUME;
}

// Mutes without stopping the source, so PlayBackgroundMusic can bring the music back by volume
// alone. The music switch is not checked, as silence is right in either position.
void AudioManager::StopBackgroundMusic()
{
    if (_bgMusicSource)
        _bgMusicSource->Volume = 0.0f;
}

void AudioManager::SetBackgroundMusicVolume(float volume)
{
    if (IsMusicOpen() && _bgMusicSource)
        _bgMusicSource->Volume = volume;
}

void AudioManager::Reflect(platform::TypeBuilder<AudioManager>& t)
{
    // The names registered here tie the private sources to their authored values. One left unset
    // is tolerated, since the play and volume methods test the Ref before using it.
    t.Field("_coinSource", &AudioManager::_coinSource)
        .Field("_ballFireSource", &AudioManager::_ballFireSource)
        .Field("_winSource", &AudioManager::_winSource)
        .Field("_loseSource", &AudioManager::_loseSource)
        .Field("_trapSource", &AudioManager::_trapSource)
        .Field("_ballHitSource", &AudioManager::_ballHitSource)
        .Field("_getHitSource", &AudioManager::_getHitSource)
        .Field("_bgMusicSource", &AudioManager::_bgMusicSource)
        .Method("PlayBackgroundMusic", &AudioManager::PlayBackgroundMusic)
        .Method("StartBgMusic", &AudioManager::StartBgMusic)
        .Method("StopBackgroundMusic", &AudioManager::StopBackgroundMusic);
}

}  // namespace Rolvand::Scripts::Managers
