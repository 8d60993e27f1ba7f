/*
 * Connects a scene component to the mixer: enabling may start its clip, disabling stops it. The
 * source keeps no playback state, so IsPlaying asks the mixer, which knows the source by its id.
 */
#include "platform/audio/audio_source.h"

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_mixer.h"
#include "platform/scene/type_registry.h"
#include "platform/base/log.h"
#include "platform/scene/scene_object.h"

namespace platform {

void AudioSource::Reflect(TypeBuilder<AudioSource>& t)
{
    t.Field("Clip", &AudioSource::Clip);
    t.Field("Volume", &AudioSource::Volume);
    t.Field("Pitch", &AudioSource::Pitch);
    t.Field("Loop", &AudioSource::Loop);
    t.Field("PlayOnAwake", &AudioSource::PlayOnAwake);
    t.Method("Play", &AudioSource::Play);
    t.Method("Stop", &AudioSource::Stop);
}

const AudioClip* AudioSource::GetClip() const
{
    const AudioClip* clip = AudioClip::Find(Clip);
    // Only the last missing name is remembered: the same name warns once in a row, but switching
    // between two unknown names warns at each switch.
    if (!clip && _reportedMissing != Clip) {
        _reportedMissing = Clip;
        Log::Warning("AudioSource on '" + Owner().Name() + "': no clip named '" + Clip + "'");
    }
    return clip;
}

void AudioSource::Play()
{
    if (!IsActiveAndEnabled())
        return;
    if (const AudioClip* clip = GetClip())
        AudioMixer::Current().Play(*this, *clip);
}

void AudioSource::Stop()
{
    // With no mixer there is nothing to stop, so a null result is simply passed over.
    if (auto* mixer = Runtime::Current().FindService<AudioMixer>())
        mixer->Stop(*this);
}

bool AudioSource::IsPlaying() const
{
    const auto* mixer = Runtime::Current().FindService<AudioMixer>();
    return mixer && mixer->IsPlaying(*this);
}

void AudioSource::OnEnable()
{
    if (PlayOnAwake)
        Play();
}

void AudioSource::OnDisable() { Stop(); }

}  // namespace platform
