/*
 * Checks how the stored sound setting governs the coin sound and the background music, both at
 * launch and when it is switched during play. The fixture writes a small scene to temporary
 * content, loads it and reads the outcome from the music source, the audio recorder and the store.
 */
#include <gtest/gtest.h>

#include "game/game_types.h"
#include "game/services/audio_manager.h"
#include "platform/audio/audio_recorder.h"
#include "platform/audio/audio_source.h"
#include "platform/content/content_database.h"
#include "platform/store/store.h"
#include "tests/support/temp_content.h"
#include "tests/support/test_world.h"

using namespace Rolvand::Scripts;
using Managers::AudioManager;
using rolvand::testing::TempContent;
using rolvand::testing::TestWorld;

namespace {

// The start scene's manager with its eight sources, as authored.
struct Sound : ::testing::Test {
    // Called by the tests rather than run as set-up, so that a test can store a setting before the
    // manager starts.
    void Launch()
    {
        RegisterGameTypes();
        content.Write("scenes/main.json", R"({"objects": [{"name": "AudioManager", "components": [
            {"type": "AudioManager", "_coinSource": {"object": "coin", "component": "AudioSource"},
             "_bgMusicSource": {"object": "music", "component": "AudioSource"}}],
          "children": [
            {"name": "Coin", "id": "coin", "components": [{"type": "AudioSource", "Clip": "coin"}]},
            {"name": "Music", "id": "music", "components": [{"type": "AudioSource", "Clip": "music", "Loop": true}]}]}]})");
        platform::ContentErrors errors;
        ASSERT_TRUE(database.Load(errors));
        database.Install(world.World());
        platform::SceneManager::LoadScene(0);
        // The recorder is shared by the whole process, so plays left by earlier tests are dropped
        // before the scene's first frames run.
        platform::AudioRecorder::Clear();
        world.Step(2);
    }
    platform::AudioSource& Music() { return *platform::FindObject("Music")->GetComponent<platform::AudioSource>(); }

    TestWorld world;
    TempContent content;
    // Declared after the content because it is built from that directory, and members are
    // initialised in declaration order.
    platform::ContentDatabase database{content.Directory()};
};

}  // namespace

TEST_F(Sound, AFirstLaunchHasSoundOnAndStartsTheMusicAtPointFour)
{
    Launch();
    EXPECT_TRUE(AudioManager::Instance().IsSoundOpen());
    EXPECT_TRUE(Music().IsPlaying());
    EXPECT_FLOAT_EQ(Music().Volume, 0.4f);
    AudioManager::Instance().PlayCoinSound();
    EXPECT_EQ(platform::AudioRecorder::Count("coin"), 1);
}

TEST_F(Sound, WithTheSoundOffAtLaunchNothingPlaysAndVolumeCallsChangeNothing)
{
    world.Store().SetInt(AudioManager::SFX, 0);
    Launch();
    AudioManager& a = AudioManager::Instance();
    EXPECT_FALSE(Music().IsPlaying());
    a.PlayCoinSound();
    a.SetBackgroundMusicVolume(0.2f);
    a.PlayBackgroundMusic();
    EXPECT_EQ(platform::AudioRecorder::Count("coin"), 0);
    // The scene authors no volume, so 1.0 shows that neither call above touched the source.
    EXPECT_FLOAT_EQ(Music().Volume, 1.0f);
    a.SetSoundOpen(true);
    // Switching the sound on is followed by an explicit start, which also brings the volume to
    // 0.4.
    a.StartBgMusic();
    EXPECT_TRUE(Music().IsPlaying());
    EXPECT_FLOAT_EQ(Music().Volume, 0.4f);
}

TEST_F(Sound, SwitchedOffInPlayTheMusicStaysSilentWhenTheLevelEnds)
{
    Launch();
    AudioManager& a = AudioManager::Instance();
    a.SetBackgroundMusicVolume(0.2f);
    a.SetSoundOpen(false);
    a.StopBackgroundMusic();
    a.SetBackgroundMusicVolume(0.4f);  // level complete
    EXPECT_FLOAT_EQ(Music().Volume, 0.0f);
    EXPECT_TRUE(Music().IsPlaying()) << "the music goes on silently";
    // The fallback of -1 tells a stored "off" apart from a setting that was not saved.
    EXPECT_EQ(world.Store().GetInt(AudioManager::SFX, -1), 0);
}
