#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_clip.h"

using namespace platform;

TEST(AudioClip, TheGamesClipsAreMadeAndStartAndEndInSilence)
{
    for (const char* name : {"coin", "ball_fire", "win", "lose", "trap", "gate_open", "ball_hit", "get_hit"}) {
        SCOPED_TRACE(name);
        const AudioClip* clip = AudioClip::Find(name);
        ASSERT_NE(clip, nullptr);
        const auto& s = clip->Samples();
        ASSERT_EQ(static_cast<int>(s.size()), clip->SampleCount());
        ASSERT_GT(clip->Length(), 0.1f);
        float peak = 0.0f;
        for (float v : s) {
            ASSERT_TRUE(std::isfinite(v));
            peak = std::max(peak, std::abs(v));
        }
        EXPECT_GT(peak, 0.3f);
        EXPECT_LE(peak, 1.0f);
        EXPECT_LT(std::abs(s.front()), 1e-3f);
        EXPECT_LT(std::abs(s.back()), 1e-3f);
        // Nothing is still sounding when the clip is cut off: its last 20 ms are near silence.
        const auto tail = s.end() - AudioClip::SAMPLE_RATE / 50;
        EXPECT_LT(std::abs(*std::max_element(tail, s.end(), [](float a, float b) { return std::abs(a) < std::abs(b); })),
            0.05f);
    }
    EXPECT_EQ(AudioClip::Find("nope"), nullptr);
}

TEST(AudioClip, MusicLastsHalfAMinuteAndLoopsWithoutASeam)
{
    const AudioClip* music = AudioClip::Find("music");
    ASSERT_NE(music, nullptr);
    EXPECT_GE(music->Length(), 30.0f);
    const auto& s = music->Samples();
    float largestStep = 0.0f, peak = 0.0f;
    for (std::size_t i = 1; i < s.size(); ++i) {
        largestStep = std::max(largestStep, std::abs(s[i] - s[i - 1]));
        peak = std::max(peak, std::abs(s[i]));
    }
    EXPECT_LE(peak, 1.0f);
    // From the last sample back to the first is a step like any other, and no step anywhere is a click.
    EXPECT_LE(std::abs(s.front() - s.back()), largestStep);
    EXPECT_LT(largestStep, 0.1f);
    // It is music all the way through: no second of it is silent.
    for (int second = 0; second < static_cast<int>(music->Length()); ++second) {
        float loudest = 0.0f;
        for (int i = 0; i < AudioClip::SAMPLE_RATE; ++i)
            loudest = std::max(loudest, std::abs(s[static_cast<std::size_t>(second * AudioClip::SAMPLE_RATE + i)]));
        EXPECT_GT(loudest, 0.05f) << "second " << second;
    }
}
