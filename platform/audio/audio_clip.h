#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A sound made by code: the game ships no sound files. Clips are known by name ("coin", "ball_fire", "win",
// "lose", "trap", "ball_hit", "get_hit", "music"); each is mono, SAMPLE_RATE samples per second, in -1..1.
// A clip's length is known at once; its samples are synthesized on first use (the music takes a moment), so
// a run that never plays sound (headless) never makes them.
class AudioClip {
public:
    static constexpr int SAMPLE_RATE = 44100;

    // The clip of that name, or null.
    static const AudioClip* Find(std::string_view name);
    static std::vector<std::string> Names();

    const std::string& Name() const { return _name; }
    float Length() const { return static_cast<float>(_sampleCount) / SAMPLE_RATE; }
    int SampleCount() const { return _sampleCount; }
    // Made on the first call; thread-safe.
    const std::vector<float>& Samples() const;

    using Synthesizer = void (*)(std::vector<float>& out);
    AudioClip(std::string name, int sampleCount, Synthesizer synthesize);

private:
    std::string _name;
    int _sampleCount;
    Synthesizer _synthesize;
    mutable std::once_flag _made;
    mutable std::vector<float> _samples;
};

}  // namespace platform
