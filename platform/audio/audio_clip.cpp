/*
 * Builds one fixed list of clips from the sound recipes at first use and looks clips up in it by
 * name. A clip starts with only its length; Samples runs its synthesizer once and then returns the
 * same buffer.
 */
#include "platform/audio/audio_clip.h"

#include <array>

#include "platform/audio/sound_synthesis.h"

namespace platform {
namespace {

const std::vector<std::unique_ptr<AudioClip>>& Library()
{
    static const std::vector<std::unique_ptr<AudioClip>> clips = [] {
        std::vector<std::unique_ptr<AudioClip>> made;
        // The length in samples is cut to a whole number: 32 seconds of music give 32 * 44100 =
        // 1411200.
        for (const SoundRecipe& recipe : SoundRecipes())
            made.push_back(std::make_unique<AudioClip>(recipe.name,
                static_cast<int>(recipe.seconds * AudioClip::SAMPLE_RATE), recipe.synthesize));
        return made;
    }();
    return clips;
}

}  // namespace

AudioClip::AudioClip(std::string name, int sampleCount, Synthesizer synthesize)
    : _name(std::move(name)), _sampleCount(sampleCount), _synthesize(synthesize)
{
}

const AudioClip* AudioClip::Find(std::string_view name)
{
    for (const auto& clip : Library())
        if (clip->Name() == name)
            return clip.get();
    return nullptr;
}

std::vector<std::string> AudioClip::Names()
{
    std::vector<std::string> names;
    for (const auto& clip : Library())
        names.push_back(clip->Name());
    return names;
}

const std::vector<float>& AudioClip::Samples() const
{
    // Threads that arrive together wait here for the one that synthesizes. The buffer is sized and
    // zeroed first because synthesizers add into it.
    std::call_once(_made, [this] {
        _samples.assign(static_cast<std::size_t>(_sampleCount), 0.0f);
        _synthesize(_samples);
    });
    return _samples;
}

}  // namespace platform
