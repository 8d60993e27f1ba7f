/*
 * Checks the progression map and the sound button on hand-built UI objects. MapWorld assembles a
 * map on the UI manager's panel, lets it set itself up for a given level, and the tests then read
 * the circles, theme names and marker. The map repeats every 25 levels, and each repeat takes the
 * next name of every theme. The sound button test follows a click through to the icon, the stored
 * value and the music.
 */
#include <gtest/gtest.h>

#include "game/level/level_concept.h"
#include "game/level/level_manager.h"
#include "game/services/audio_manager.h"
#include "game/ui/progression_map.h"
#include "game/ui/voice_ui_button.h"
#include "platform/audio/audio_recorder.h"
#include "platform/ui/rect_transform.h"
#include "tests/game/ui/ui_world.h"

using namespace Rolvand::Scripts;
using rolvand::testing::UiWorld;

namespace {

// The map on its panel: 25 circles in a row, a label per theme, the avatar on the marker.
struct MapWorld {
    // Order matters here: the host stays inactive while the map's sprites, circles, labels and
    // marker are filled in, and is activated last. Setting up earlier would find those lists
    // empty.
    explicit MapWorld(int level) : w({.level = level})
    {
        // Two names for each theme: the first is shown on levels 1 to 25, the second on the map
        // after that.
        snow.LevelNames = {"Kar Vadisi", "Buz Dağı"};
        ice.LevelNames = {"Donmuş Göl", "Kristal Mağara"};
        Managers::LevelManager::Instance().LevelConcepts = {&snow, &ice};
        platform::SceneObject& host = platform::SceneObject::Create("Map", &w.Ui().ProgressionMapPanel->GetTransform());
        host.SetActive(false);
        map = &host.AddComponent<ProgressionMap>();
        map->completedLevelSpite = {"check"};
        map->uncompletedLevelSpite = {"circle"};
        for (int i = 0; i < ProgressionMap::TOTAL_LEVEL_COUNT; ++i) {
            platform::SceneObject& circle = platform::SceneObject::Create("Circle", &host.GetTransform());
            // Circles stand 40 apart, so circle i is at x = 40 * i; the marker's expected position
            // below follows from this.
            circle.AddComponent<platform::RectTransform>().AnchoredPosition = {40.0f * i, 0.0f};
            map->levelCircleImages.push_back(&circle.AddComponent<platform::Image>());
        }
        for (int i = 0; i < 2; ++i) {
            platform::SceneObject& label = platform::SceneObject::Create("Theme", &host.GetTransform());
            label.AddComponent<platform::RectTransform>();
            map->levelNameTexts.push_back(&label.AddComponent<platform::Text>());
        }
        platform::SceneObject& marker = platform::SceneObject::Create("Marker", &host.GetTransform());
        // The avatar sits on the marker's own object, so it moves along with it.
        map->marker = &marker.AddComponent<platform::RectTransform>();
        map->character = &marker.AddComponent<platform::Image>();
        // The map lies open under the panel, as the UI manager leaves it at index 6; it sets itself up next frame.
        w.Ui().ProgressionMapPanel->SetActive(true);
        host.SetActive(true);
        w.world.Step();
    }
    std::string Circle(int i) const { return map->levelCircleImages[static_cast<std::size_t>(i)]->Sprite.name; }

    UiWorld w;
    // The level manager is handed the addresses of these two members, so they must stay in place
    // while the map is in use.
    LevelDatas::LevelConcept snow, ice;
    platform::Ref<ProgressionMap> map;
};

}  // namespace

TEST(ProgressionMap, AtLevelSixTheFirstFiveCirclesArePassedAndTheMarkerGoesToTheSixth)
{
    MapWorld m(6);
    // The circle is one less than the level, wrapped at 25: level 6 gives 5, and level 26 gives
    // 25, which wraps to 0.
    EXPECT_EQ(m.map->CurrentLevelCircleIndex(), 5);
    for (int i = 0; i < ProgressionMap::TOTAL_LEVEL_COUNT; ++i)
        EXPECT_EQ(m.Circle(i), i < 5 ? "check" : "circle") << i;
    EXPECT_EQ(m.map->levelNameTexts[0]->GetText(), "Kar Vadisi");
    EXPECT_EQ(m.map->levelNameTexts[1]->GetText(), "Donmuş Göl");
    EXPECT_EQ(m.map->character->Sprite.name, "icon_hero");
    // It asks for the main menu once it is set up.
    EXPECT_EQ(m.w.Ui().CurrentPanel(), m.w.Ui().MainMenu.Get());
    // Right after set-up the marker is still at the first circle; it then slides to circle 5, at 5
    // * 40 = 200, within the two seconds.
    EXPECT_EQ(m.map->marker->AnchoredPosition.x, 0.0f);
    m.w.world.StepSeconds(2.0f);
    EXPECT_FLOAT_EQ(m.map->marker->AnchoredPosition.x, 200.0f);
}

TEST(ProgressionMap, AtLevelTwentySixTheSecondMapStartsWithNothingPassedAndTheThemesSecondNames)
{
    MapWorld m(26);
    EXPECT_EQ(m.map->CurrentLevelCircleIndex(), 0);
    for (int i = 0; i < ProgressionMap::TOTAL_LEVEL_COUNT; ++i)
        EXPECT_EQ(m.Circle(i), "circle") << i;
    EXPECT_EQ(m.map->levelNameTexts[0]->GetText(), "Buz Dağı");
    EXPECT_EQ(m.map->levelNameTexts[1]->GetText(), "Kristal Mağara");
    m.w.world.StepSeconds(2.0f);
    // The target is the first circle, where the marker already stands, so the same two seconds
    // leave it at 0.
    EXPECT_EQ(m.map->marker->AnchoredPosition.x, 0.0f);
}

TEST(VoiceUIButton, TwoClicksTurnTheSoundOffAndOnAgainAndTheMusicStartsOver)
{
    UiWorld w;
    auto& toggle = w.soundButton->AddComponent<UI::VoiceUIButton>();
    toggle.openButton = {"sound_on"};
    toggle.closedButton = {"sound_off"};
    // The button takes its icon from the sound state during this frame, so the sprites have to be
    // assigned before it.
    w.world.Step();
    platform::Image& image = *w.soundButton->GetComponent<platform::Image>();
    platform::Button& button = *w.soundButton->GetComponent<platform::Button>();
    EXPECT_EQ(image.Sprite.name, "sound_on");

    button.Click();
    EXPECT_EQ(image.Sprite.name, "sound_off");
    EXPECT_FALSE(Managers::AudioManager::Instance().IsSoundOpen());
    // The fallback of -1 tells a stored 0 from a key that was not written.
    EXPECT_EQ(w.world.Store().GetInt(Managers::AudioManager::SFX, -1), 0);
    EXPECT_FLOAT_EQ(w.music->Volume, 0.0f);

    // Cleared between the clicks so that the count below covers the second click alone.
    platform::AudioRecorder::Clear();
    button.Click();
    EXPECT_EQ(image.Sprite.name, "sound_on");
    EXPECT_EQ(w.world.Store().GetInt(Managers::AudioManager::SFX, -1), 1);
    // Turning the sound on brings back the music's own volume of 0.4, not full volume.
    EXPECT_FLOAT_EQ(w.music->Volume, 0.4f);
    EXPECT_EQ(platform::AudioRecorder::Count("music"), 1);  // played again from its start
}
