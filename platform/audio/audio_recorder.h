#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/audio_mixer.h"

namespace platform {

// What the silent mixer of a headless run (or of a machine without a sound card) was asked to play: tests
// read it to check the sounds of the game.
class AudioRecorder {
public:
    using Event = AudioMixer::Started;

    // Every start, in order, with its volume and game time.
    static const std::vector<Event>& Events();
    // How many starts of one clip.
    static int Count(std::string_view clip);
    // The voices playing now.
    static std::vector<AudioMixer::Voice> Playing();
    static void Clear();
};

}  // namespace platform
