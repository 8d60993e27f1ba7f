/*
 * Plays sources in a TestWorld and checks them from two sides: the source's own IsPlaying, and
 * AudioRecorder, which keeps an event for each start and a list of the voices now playing.
 * Stepping the world lets time pass and carries a changed volume to the voice. Events is a history
 * and keeps its entries after a restart, while Playing shows the present.
 */
#include <gtest/gtest.h>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_recorder.h"
#include "platform/audio/audio_source.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/world.h"
#include "tests/support/test_world.h"

using namespace platform;

namespace {

AudioSource& MakeSource(const char* clip, float volume = 1.0f, bool loop = false)
{
    auto& source = SceneObject::Create(clip).AddComponent<AudioSource>();
    source.Clip = clip;
    source.Volume = volume;
    source.Loop = loop;
    return source;
}

}  // namespace

TEST(AudioSource, PlayWhilePlayingRestartsTheOneVoice)
{
    rolvand::testing::TestWorld world;
    AudioSource& coin = MakeSource("coin", 0.7f);
    coin.Play();
    world.Step(3);
    coin.Volume = 0.5f;
    coin.Play();
    world.Step();

    const auto& events = AudioRecorder::Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].clip, "coin");
    // An event keeps the volume of the moment Play was called, so the later change to 0.5 leaves
    // the first at 0.7.
    EXPECT_FLOAT_EQ(events[0].volume, 0.7f);
    EXPECT_FLOAT_EQ(events[1].volume, 0.5f);
    EXPECT_GT(events[1].time, events[0].time);
    // The size is asserted first, because indexing an empty list below would be undefined.
    ASSERT_EQ(AudioRecorder::Playing().size(), 1u);
    // Restarted: what has played is one frame's worth, not four.
    EXPECT_EQ(AudioRecorder::Playing()[0].position, std::lround(world.FrameTime() * AudioClip::SAMPLE_RATE));
    EXPECT_TRUE(coin.IsPlaying());
}

TEST(AudioSource, AClipEndsAfterItsLengthUnlessItLoops)
{
    rolvand::testing::TestWorld world;
    AudioSource& once = MakeSource("win");
    AudioSource& looped = MakeSource("ball_hit", 1.0f, true);
    once.Play();
    looped.Play();
    // The checks lie 0.05 seconds before and after the end of the clip, which leaves room for
    // rounding to whole frames.
    const float length = AudioClip::Find("win")->Length();
    world.StepSeconds(length - 0.05f);
    EXPECT_TRUE(once.IsPlaying());
    world.StepSeconds(0.1f);
    EXPECT_FALSE(once.IsPlaying());
    EXPECT_TRUE(looped.IsPlaying());
    looped.Stop();
    EXPECT_FALSE(looped.IsPlaying());
    EXPECT_EQ(AudioRecorder::Count("ball_hit"), 1);  // a loop is one start
}

TEST(AudioSource, VolumeWrittenWhilePlayingReachesTheVoice)
{
    rolvand::testing::TestWorld world;
    AudioSource& music = MakeSource("music", 0.4f, true);
    music.Play();
    world.Step();
    music.Volume = 0.0f;
    world.Step();
    ASSERT_EQ(AudioRecorder::Playing().size(), 1u);
    EXPECT_FLOAT_EQ(AudioRecorder::Playing()[0].volume, 0.0f);
    EXPECT_TRUE(music.IsPlaying());  // silenced, still playing
}

TEST(AudioSource, PlayOnAwakeStartsWhenEnabledAndDisablingStops)
{
    rolvand::testing::TestWorld world;
    SceneObject& o = SceneObject::Create("Music");
    // Inactive while it is set up, so that the source cannot start before its clip and flags have
    // their values.
    o.SetActive(false);
    auto& source = o.AddComponent<AudioSource>();
    source.Clip = "music";
    source.Loop = true;
    source.PlayOnAwake = true;
    EXPECT_EQ(AudioRecorder::Events().size(), 0u);
    o.SetActive(true);
    EXPECT_TRUE(source.IsPlaying());
    source.SetEnabled(false);
    EXPECT_FALSE(source.IsPlaying());
    source.Play();  // a disabled source plays nothing
    EXPECT_FALSE(source.IsPlaying());
    // The refused Play leaves no event, so the start on activation is the only one.
    EXPECT_EQ(AudioRecorder::Count("music"), 1);
}

TEST(AudioSource, DestroyedSourceFallsSilent)
{
    rolvand::testing::TestWorld world;
    AudioSource& music = MakeSource("music", 1.0f, true);
    music.Play();
    world.Step();
    DestroyImmediate(music.Owner());
    world.Step();
    // Asks the recorder, because music refers to a component that no longer exists.
    EXPECT_TRUE(AudioRecorder::Playing().empty());
}

TEST(AudioSource, UnknownClipIsReportedOnceAndPlaysNothing)
{
    rolvand::testing::TestWorld world;
    AudioSource& source = MakeSource("no_such_clip");
    source.Play();
    source.Play();
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_TRUE(AudioRecorder::Events().empty());
    EXPECT_EQ(world.Log().Count("no clip named 'no_such_clip'"), 1);
}
