/*
 * Keeps one list of voices and advances it in one of two ways. With an open device, SDL calls Mix
 * on its audio thread, which steps, sums and limits the voices; without one, RunStage steps them
 * by the unscaled frame time and Play logs each start. In both cases RunStage takes volume and
 * loop flag from the sources. Main-thread access to the list goes between Lock and Unlock, which
 * do nothing without a device.
 */
#include "platform/audio/audio_mixer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/base/log.h"
#include "platform/base/threads.h"
#include "platform/base/time.h"

namespace platform {
namespace {

void Callback(void* userdata, Uint8* stream, int bytes)
{
    // A stereo frame is two floats, 8 bytes, so a buffer of 8192 bytes asks for 1024 frames.
    static_cast<AudioMixer*>(userdata)->Mix(reinterpret_cast<float*>(stream),
        bytes / static_cast<int>(2 * sizeof(float)));
}

// Keeps a loud moment from wrapping or clipping hard: linear up to 0.8, then a soft knee towards 1.
float SoftLimit(float v)
{
    const float a = std::abs(v);
    if (a <= 0.8f)
        return v;
    // A sum of 1.0 comes out as 0.8 + 0.2 * tanh(1), about 0.95; the slope is 1 at the knee, so
    // the curve joins the linear part without a corner.
    const float limited = 0.8f + 0.2f * std::tanh((a - 0.8f) / 0.2f);
    return v < 0.0f ? -limited : limited;
}

}  // namespace

AudioMixer::AudioMixer(Runtime& runtime) : _runtime(runtime)
{
    runtime.Attach(FrameStage::Animation, *this);
    if (!runtime.Headless() && runtime.Settings().sound)
        OpenDevice();
}

AudioMixer::~AudioMixer()
{
    _runtime.Detach(*this);
    // Destroying a joinable thread would terminate the program, so this waits until the warm-up
    // has gone through every clip.
    if (_warmUp.joinable())
        _warmUp.join();
    if (_device) {
        // Closing the device ends the callbacks, which must happen before the voices they read are
        // destroyed.
        SDL_CloseAudioDevice(_device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

AudioMixer& AudioMixer::Current() { return Runtime::Current().Service<AudioMixer>(); }

void AudioMixer::OpenDevice()
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning(std::string("Audio: no sound system (") + SDL_GetError() + "); sounds are recorded, not heard");
        return;
    }
    SDL_AudioSpec want{};
    want.freq = AudioClip::SAMPLE_RATE;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the device wants, and the callback always sees this format.
    _device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (_device == 0) {
        Log::Warning(std::string("Audio: no output device (") + SDL_GetError() + "); sounds are recorded, not heard");
        // The destructor quits the subsystem only when a device is open, so a failed open has to
        // undo the init itself.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    SDL_PauseAudioDevice(_device, 0);
    // Without threads a clip is synthesized at its first play instead.
    if constexpr (THREADS_AVAILABLE) {
        // The thread captures nothing of the mixer. If Play needs a clip that is being made here,
        // its Samples call waits for it.
        _warmUp = std::thread([] {
            for (const std::string& name : AudioClip::Names())
                AudioClip::Find(name)->Samples();
        });
    }
}

void AudioMixer::Lock() const
{
    if (_device)
        SDL_LockAudioDevice(_device);
}

void AudioMixer::Unlock() const
{
    if (_device)
        SDL_UnlockAudioDevice(_device);
}

void AudioMixer::Play(const AudioSource& source, const AudioClip& clip)
{
    if (_device)
        clip.Samples();  // made here, on the main thread, before the audio thread may read them
    else
        _recorded.push_back({clip.Name(), source.Volume, Time::Now(), source.Pitch});
    // Values follow the field order of Voice. Gain starts at the full volume, so the attack is not
    // softened; a Pitch of 10 plays at 4.
    Voice voice{source.Id(), &clip, 0, source.Volume, source.Loop, source.Volume, false,
        std::clamp(source.Pitch, 0.25f, 4.0f), 0.0f};
    Lock();
    // Old voices are released before the new one is added, or the new one would match the source
    // id and be cut off too.
    for (Voice& v : _voices)
        if (v.source == source.Id())
            Release(v);
    _voices.push_back(voice);
    Unlock();
}

void AudioMixer::Release(Voice& voice)
{
    // Without its source id the voice no longer counts in IsPlaying, and a later Play or Stop of
    // that source passes it by.
    voice.source = {};
    voice.fading = true;
    if (!_device)
        voice.clip = nullptr;
}

void AudioMixer::Stop(const AudioSource& source)
{
    Lock();
    for (Voice& v : _voices)
        if (v.source == source.Id())
            Release(v);
    // Without a device the released voice goes at once; with one it keeps its clip and stays until
    // Mix has faded it out.
    std::erase_if(_voices, [](const Voice& v) { return v.clip == nullptr; });
    Unlock();
}

bool AudioMixer::IsPlaying(const AudioSource& source) const
{
    Lock();
    const bool playing = std::any_of(_voices.begin(), _voices.end(), [&](const Voice& v) {
        return v.source == source.Id() && v.clip;
    });
    Unlock();
    return playing;
}

std::vector<AudioMixer::Voice> AudioMixer::Voices() const
{
    Lock();
    std::vector<Voice> copy;
    for (const Voice& v : _voices)
        if (v.clip && !v.fading)
            copy.push_back(v);
    Unlock();
    return copy;
}

void AudioMixer::RunStage(FrameStage)
{
    // Sound runs on the wall clock: a paused game (time scale 0) still hears its music.
    const double samples = _device ? 0.0 : Time::UnscaledDeltaTime() * AudioClip::SAMPLE_RATE;
    Lock();
    for (Voice& v : _voices) {
        if (v.fading)
            continue;
        // Voices hold an id instead of a pointer, so a destroyed source is noticed here and its
        // voice dropped.
        if (const auto* source = dynamic_cast<const AudioSource*>(Object::Resolve(v.source))) {
            v.volume = source->Volume;
            v.loop = source->Loop;
        } else {
            v.clip = nullptr;  // its source is gone
            continue;
        }
        v.position += std::lround(samples * v.pitch);
        if (v.position >= v.clip->SampleCount()) {
            // Without a device, a looping voice that runs 100 samples past the end goes on at
            // sample 100.
            if (v.loop)
                v.position %= v.clip->SampleCount();
            else
                v.clip = nullptr;
        }
    }
    std::erase_if(_voices, [](const Voice& v) { return v.clip == nullptr; });
    Unlock();
}

void AudioMixer::Mix(float* out, int frames)
{
    // Voices are added onto the buffer, so it has to start as silence.
    std::fill(out, out + 2 * frames, 0.0f);
    for (Voice& v : _voices) {
        if (!v.clip)
            continue;
        const std::vector<float>& samples = v.clip->Samples();
        const long count = static_cast<long>(samples.size());
        const float target = v.fading ? 0.0f : v.volume;
        for (int i = 0; i < frames; ++i) {
            if (v.position >= count) {
                if (!v.loop) {
                    v.clip = nullptr;
                    break;
                }
                v.position = 0;
            }
            // About 5 ms to reach a new volume.
            v.gain += (target - v.gain) * 0.005f;
            // The fade nears zero without reaching it, hence the threshold: from gain 1 it takes
            // about 1840 frames, some 42 ms. The emptied entry is erased later on the main thread.
            if (v.fading && v.gain < 1e-4f) {
                v.clip = nullptr;
                break;
            }
            const float s = samples[static_cast<std::size_t>(v.position)] * v.gain;
            // At pitch 1.5 the position moves by 1, then 2, then 1 again, with the half sample
            // carried in the fraction.
            v.fraction += v.pitch;
            const long whole = static_cast<long>(v.fraction);
            v.position += whole;
            v.fraction -= static_cast<float>(whole);
            out[2 * i] += s;
            out[2 * i + 1] += s;
        }
    }
    for (int i = 0; i < 2 * frames; ++i)
        out[i] = SoftLimit(out[i]);
}

}  // namespace platform
