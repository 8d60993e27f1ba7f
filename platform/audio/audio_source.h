#pragma once

#include <string>

#include "platform/scene/behaviour.h"

namespace platform {

class AudioClip;

// Plays one clip. Volume and Loop may be changed while it plays; the change is heard from the next frame.
class AudioSource final : public Behaviour {
public:
    std::string Clip;  // a clip name ("coin", "music"...); see AudioClip
    float Volume = 1.0f;
    float Pitch = 1.0f;  // playback rate (0.25 … 4), taken when it starts: 2 plays an octave higher and twice as fast
    bool Loop = false;
    bool PlayOnAwake = false;

    static void Reflect(TypeBuilder<AudioSource>& t);

    // From the beginning; a call while it plays restarts it. Nothing happens for a source that is not active
    // and enabled, or whose clip name is unknown (said once in the log).
    void Play();
    void Stop();
    bool IsPlaying() const;

    // The clip of Clip, or null.
    const AudioClip* GetClip() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    mutable std::string _reportedMissing;
};

}  // namespace platform
