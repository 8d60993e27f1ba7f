#pragma once

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/runtime/runtime.h"
#include "platform/base/object.h"

namespace platform {

class AudioClip;
class AudioSource;

// Plays the voices of the audio sources. With a window it mixes them through the sound card (SDL audio, a
// callback on the audio thread); headless, or when no output device opens, it keeps the same voices on the
// frame clock and records every start, so tests and tools can see what would have been heard.
//
// Requirements:
// - One voice per source: Play restarts it from the beginning, so a source never overlaps itself.
// - Volume and loop flag are read from the sources once per frame (FrameStage::Animation), so writing
//   AudioSource::Volume is enough to change a playing sound.
// - The audio thread sees the voices only under the device lock; the clips it reads are synthesized before
//   their voice is handed to it.
class AudioMixer final : public FrameService {
public:
    struct Voice {
        ObjectId source;
        const AudioClip* clip = nullptr;
        long position = 0;  // in samples
        float volume = 1.0f;
        bool loop = false;
        float gain = 1.0f;       // follows volume over a few milliseconds, so a volume change does not click
        bool fading = false;     // a cut-off voice dying away; it belongs to no source any more
        float pitch = 1.0f;      // playback rate, taken from the source when it starts
        float fraction = 0.0f;   // the part of a sample that the rate has run past `position`
    };
    struct Started {
        std::string clip;
        float volume;
        float time;  // game time of the start
        float pitch = 1.0f;
    };

    explicit AudioMixer(Runtime& runtime);
    ~AudioMixer() override;

    static AudioMixer& Current();

    void RunStage(FrameStage stage) override;

    void Play(const AudioSource& source, const AudioClip& clip);
    void Stop(const AudioSource& source);
    bool IsPlaying(const AudioSource& source) const;

    // True when a sound card plays the voices.
    bool HasDevice() const { return _device != 0; }
    // Every start since the runtime began (only without a device).
    const std::vector<Started>& Recorded() const { return _recorded; }
    void ClearRecorded() { _recorded.clear(); }
    // The voices that are playing now.
    std::vector<Voice> Voices() const;

    // Called on the audio thread: fills `frames` stereo frames of float samples.
    void Mix(float* out, int frames);

private:
    void OpenDevice();
    // With a device, a voice that is cut off (restarted or stopped) dies away over a few milliseconds.
    void Release(Voice& voice);
    void Lock() const;
    void Unlock() const;

    Runtime& _runtime;
    unsigned _device = 0;
    std::vector<Voice> _voices;
    std::vector<Started> _recorded;
    // Synthesizes every clip in the background once a device is open, so the first Play of the music does not
    // stall a frame.
    std::thread _warmUp;  // synthesizes every clip ahead of its first play
};

}  // namespace platform
