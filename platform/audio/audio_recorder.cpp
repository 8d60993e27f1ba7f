/*
 * Forwards to the current mixer; its log of starts gets no entries while a device is open.
 */
#include "platform/audio/audio_recorder.h"

#include <algorithm>

namespace platform {

// This refers to the mixer's own log, so Clear empties it for whoever holds it.
const std::vector<AudioRecorder::Event>& AudioRecorder::Events() { return AudioMixer::Current().Recorded(); }

int AudioRecorder::Count(std::string_view clip)
{
    const auto& events = Events();
    return static_cast<int>(std::count_if(events.begin(), events.end(), [&](const Event& e) { return e.clip == clip; }));
}

std::vector<AudioMixer::Voice> AudioRecorder::Playing() { return AudioMixer::Current().Voices(); }

void AudioRecorder::Clear() { AudioMixer::Current().ClearRecorded(); }

}  // namespace platform
