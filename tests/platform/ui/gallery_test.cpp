/*
 * Loads the UI gallery scene from the project's content and checks it as a whole. The fixture
 * reads the content, installs it into the world and requests the scene, and one step later the
 * tests look up its objects. They go through the widgets and texts, press a button by pointer, and
 * on request render a picture.
 */
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "platform/content/content_database.h"
#include "platform/graphics/offscreen_target.h"
#include "platform/input/input.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/on_screen_joystick.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_atlas.h"
#include "platform/ui/image.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/scene/world.h"
#include "tests/support/test_world.h"

namespace rolvand::testing {
namespace {

// The gallery scene as shipped: it loads, shows every widget, its texts have every glyph, and its bindings work.
class Gallery : public ::testing::Test {
protected:
    // The order matters: the content must be loaded and installed before the scene is requested by
    // name, and the step carries out the request. If loading fails, the fatal check ends SetUp and
    // the test body is not run.
    void SetUp() override
    {
        platform::ContentErrors errors;
        ASSERT_TRUE(content.LoadProject(errors));
        content.Install(world.World());
        world.World().RequestLoadFile("ui_gallery");
        world.Step();
    }
    TestWorld world;
    platform::ContentDatabase content{ROLVAND_CONTENT_DIR};
};

TEST_F(Gallery, HoldsEveryWidgetWithTextsFullyInTheFont)
{
    EXPECT_EQ(platform::FindObjectsOfType<platform::Canvas>().size(), 1u);
    EXPECT_GE(platform::FindObjectsOfType<platform::Button>().size(), 3u);
    EXPECT_GE(platform::FindObjectsOfType<platform::CanvasGroup>().size(), 1u);
    EXPECT_EQ(platform::FindObjectsOfType<platform::OnScreenJoystick>().size(), 1u);
    // Collected over all images, so it is enough that one is filled and another sliced.
    bool filled = false, sliced = false;
    for (const platform::Image* image : platform::FindObjectsOfType<platform::Image>()) {
        filled |= image->Mode == platform::ImageType::Filled;
        sliced |= image->Mode == platform::ImageType::Sliced;
        // An image without a sprite name is allowed; a name that is given must exist in the atlas.
        if (!image->Sprite.name.empty()) {
            EXPECT_NE(platform::UiAtlas::Get().Find(image->Sprite.name), nullptr) << image->Sprite.name;
        }
    }
    EXPECT_TRUE(filled && sliced);
    const auto texts = platform::FindObjectsOfType<platform::Text>();
    EXPECT_GE(texts.size(), 10u);
    // Counts the characters the font has no glyph for and prints the text concerned on failure.
    for (const platform::Text* text : texts)
        EXPECT_EQ(text->Layout().missing, 0) << text->GetText();
}

TEST_F(Gallery, WatchButtonRewritesTheRewardTextThroughItsAuthoredBinding)
{
    platform::SceneObject* watch = platform::FindObject("WatchButton");
    platform::SceneObject* reward = platform::FindObject("RewardText");
    // Both are dereferenced below, so a renamed object has to stop the test here.
    ASSERT_TRUE(watch && reward);
    // Taken from the laid-out rectangle, so the test keeps working when the button is moved in the
    // scene.
    const glm::vec2 centre = watch->GetComponent<platform::RectTransform>()->ScreenRect().Center();
    world.Pointer().Press(centre);
    world.Step();
    world.Pointer().Release();
    world.Step();
    // The test adds no listener of its own, so only the binding stored in the scene can have
    // changed this text.
    EXPECT_EQ(reward->GetComponent<platform::Text>()->GetText(), "İzleniyor...");
}

// Writes the gallery's picture for people to look at: set ROLVAND_UI_GALLERY_PNG to a path.
TEST_F(Gallery, RendersToAPicture)
{
    // Null when the variable is not set; the test is then skipped, not failed, and ordinary runs
    // write no file.
    const char* path = std::getenv("ROLVAND_UI_GALLERY_PNG");
    if (!path)
        GTEST_SKIP() << "set ROLVAND_UI_GALLERY_PNG to write the picture";
    ASSERT_TRUE(platform::RenderFramesToPng(world.Runtime(), 2, path, 540, 960));
}

}  // namespace
}  // namespace rolvand::testing
