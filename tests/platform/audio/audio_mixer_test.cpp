/*
 * Compares what the mixer writes with the samples of the clip itself. Two tests run headless and
 * call Mix by hand, so each output value can be worked out from sample, volume and pitch. The last
 * one builds a Runtime on SDL's dummy driver and watches a voice move on the audio thread.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/platform_types.h"
#include "platform/base/log.h"
#include "platform/scene/scene_object.h"
#include "tests/support/test_world.h"

using namespace platform;

TEST(AudioMixer, MixesAVoiceAtItsVolumeAndGlidesToANewOneWithoutAStep)
{
    rolvand::testing::TestWorld world;
    auto& source = SceneObject::Create("Music").AddComponent<AudioSource>();
    source.Clip = "music";
    source.Volume = 0.5f;
    source.Play();
    AudioMixer& mixer = AudioMixer::Current();
    const auto& samples = AudioClip::Find("music")->Samples();

    // Two channels interleaved: frame i has one at 2 * i and the other at 2 * i + 1.
    std::vector<float> out(2 * 512);
    mixer.Mix(out.data(), 512);
    for (int i = 0; i < 512; ++i) {
        ASSERT_FLOAT_EQ(out[2 * i], samples[static_cast<std::size_t>(i)] * 0.5f) << i;
        ASSERT_FLOAT_EQ(out[2 * i + 1], out[2 * i]);
    }

    // Silenced while playing: the level falls over a few milliseconds instead of at once.
    source.Volume = 0.0f;
    world.Step();
    // Read after the step and just before Mix, so it names the clip sample that out[0] is made
    // from.
    const long at = mixer.Voices()[0].position;
    mixer.Mix(out.data(), 512);
    // Dividing by the sample leaves the level alone: still near the old 0.5 at first, though the
    // new volume is 0. The floor avoids a division by zero.
    const float first = std::abs(out[0]) / std::max(1e-6f, std::abs(samples[static_cast<std::size_t>(at)]));
    EXPECT_GT(first, 0.45f);
    float tail = 0.0f;
    for (int i = 400; i < 512; ++i)
        tail = std::max(tail, std::abs(out[2 * i]));
    EXPECT_LT(tail, 0.02f);
}

TEST(AudioMixer, APitchedVoiceReadsItsClipFasterAndEndsSooner)
{
    rolvand::testing::TestWorld world;
    auto& source = SceneObject::Create("Hit").AddComponent<AudioSource>();
    source.Clip = "ball_hit";
    source.Pitch = 2.0f;
    source.Play();
    AudioMixer& mixer = AudioMixer::Current();
    ASSERT_EQ(mixer.Recorded().back().pitch, 2.0f);
    const AudioClip& clip = *AudioClip::Find("ball_hit");
    const auto& samples = clip.Samples();
    std::vector<float> out(2 * 64);
    mixer.Mix(out.data(), 64);
    // The two equal indices mean different things: out[6] is the first channel of frame 3, while
    // samples[6] is the clip read at two samples a frame.
    for (int i = 1; i < 64; ++i)
        ASSERT_FLOAT_EQ(out[2 * i], samples[static_cast<std::size_t>(2 * i)]) << "every other sample, " << i;

    // On the frame clock of a headless run: over in half the clip's length.
    source.Stop();
    source.Play();
    world.StepSeconds(clip.Length() * 0.5f + 0.05f);
    EXPECT_FALSE(source.IsPlaying());
}

TEST(AudioMixer, WithASoundDevicePlaysOnTheAudioThread)
{
    // Set before the Runtime is built, since SDL picks its audio driver when audio is started.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Log::SetEcho(false);
    RegisterPlatformTypes();
    RuntimeSettings settings;
    settings.headless = false;
    Runtime runtime(settings);
    AudioMixer& mixer = runtime.Service<AudioMixer>();
    if (!mixer.HasDevice())
        GTEST_SKIP() << "SDL has no dummy audio driver here";
    auto& source = SceneObject::Create("Coin").AddComponent<AudioSource>();
    source.Clip = "win";
    source.Play();
    long position = 0;
    // Gives the audio thread about a second, 100 turns of 10 ms, and stops at the first sign of
    // movement.
    for (int frame = 0; frame < 100 && position == 0; ++frame) {
        runtime.Frame(1.0f / 60.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const auto voices = mixer.Voices();
        position = voices.empty() ? 0 : voices[0].position;
    }
    EXPECT_GT(position, 0);
    EXPECT_TRUE(mixer.Recorded().empty());  // heard, not recorded
    source.Play();  // a restart while the audio thread runs
    source.Stop();
    EXPECT_FALSE(source.IsPlaying());
}
