#include "game/services/audio_manager.h"

#include "platform/audio/audio_source.h"
#include "platform/scene/world.h"
#include "platform/store/store.h"

namespace Rolvand::Scripts::Managers {

namespace {
constexpr float NORMAL_MUSIC_VOLUME = 0.4f;
}

AudioManager& AudioManager::Instance()
{
    if (_instance)
        return *_instance;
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
    if (_instance.Get() == this)
        _instance.Reset();
}

void AudioManager::OnStart()
{
    if (_instance.Get() != this)
        return;
    PlayBackgroundMusic();
    // With the sound off the music waits until the toggle switches it on.
    if (IsSoundOpen() && _bgMusicSource)
        _bgMusicSource->Play();
}

bool AudioManager::IsSoundOpen() const { return platform::Store::Current().GetInt(SFX, 1) != 0; }

void AudioManager::SetSoundOpen(bool open) { platform::Store::Current().SetInt(SFX, open ? 1 : 0); }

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
void AudioManager::PlayBallHitSound() { PlayIfOpen(_ballHitSource); }
void AudioManager::PlayGetHitSound() { PlayIfOpen(_getHitSource); }

void AudioManager::PlayBackgroundMusic()
{
    if (IsSoundOpen() && _bgMusicSource)
        _bgMusicSource->Volume = NORMAL_MUSIC_VOLUME;
}

void AudioManager::StartBgMusic()
{
    if (!_bgMusicSource)
        return;
    _bgMusicSource->Play();
    _bgMusicSource->Volume = NORMAL_MUSIC_VOLUME;
}

void AudioManager::StopBackgroundMusic()
{
    if (_bgMusicSource)
        _bgMusicSource->Volume = 0.0f;
}

void AudioManager::SetBackgroundMusicVolume(float volume)
{
    if (IsSoundOpen() && _bgMusicSource)
        _bgMusicSource->Volume = volume;
}

void AudioManager::Reflect(platform::TypeBuilder<AudioManager>& t)
{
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
