#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// Static, so that no other test program file can clash with this copy of the decoder.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "platform/content/content_database.h"
#include "platform/graphics/camera.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/graphics/offscreen_target.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/world.h"
#include "tests/support/test_world.h"

// The demo scene as the program shows it: loaded from content, 60 frames, written to a PNG and read back.
TEST(DemoScene, ScreenshotShowsTheHumanoidsAndPropsWhereTheyStand)
{
    rolvand::testing::TestWorld world;
    platform::ContentDatabase content(ROLVAND_CONTENT_DIR);
    platform::ContentErrors errors;
    ASSERT_TRUE(content.LoadProject(errors));
    content.Install(world.World());
    world.World().RequestLoadFile("demo");

    const int width = 270, height = 480;
    const std::string path = (std::filesystem::temp_directory_path() /
        ("rolvand_demo_" + std::to_string(::getpid()) + ".png")).string();
    if (!platform::RenderFramesToPng(world.Runtime(), 60, path, width, height)) {
        if (world.Log().Contains("Offscreen rendering is not available"))
            GTEST_SKIP() << "no offscreen OpenGL ES 3 context on this machine";
        FAIL() << "the screenshot was not written";
    }
    ASSERT_FALSE(world.Log().Contains("no mesh named")) << "every renderer of the demo names a built-in mesh";

    int w = 0, h = 0, channels = 0;
    unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &channels, 3);
    ASSERT_NE(pixels, nullptr);
    ASSERT_EQ(w, width);
    ASSERT_EQ(h, height);
    if (const char* keep = std::getenv("ROLVAND_KEEP_SCREENSHOT"))
        std::filesystem::copy_file(path, keep, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove(path);

    platform::Camera* camera = platform::Camera::Main();
    ASSERT_NE(camera, nullptr);
    // Snow, sky and fog are all near grey; a jacket is a strong colour. So a saturated pixel where a humanoid's
    // body projects is that humanoid, drawn where it stands.
    auto saturationAt = [&](glm::vec3 world) {
        const glm::vec3 s = camera->WorldToScreenPoint(world);
        const int x = static_cast<int>(s.x), y = height - 1 - static_cast<int>(s.y);
        if (s.z <= 0 || x < 0 || x >= w || y < 0 || y >= h)
            return -1;
        const unsigned char* p = pixels + (static_cast<std::size_t>(y) * w + x) * 3;
        return std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]});
    };
    int seen = 0;
    for (platform::SceneObject* root : world.World().ActiveScene().RootObjects()) {
        if (root->Name().rfind("Humanoid", 0) != 0)
            continue;
        SCOPED_TRACE(root->Name());
        const int saturation = saturationAt(root->GetTransform().Find("Body")->Position());
        if (saturation < 0)
            continue;  // outside the picture
        ++seen;
        EXPECT_GT(saturation, 60);
    }
    EXPECT_GE(seen, 6);
    EXPECT_LT(saturationAt({0, 0, 4}), 40) << "the ground between them is snow";
    // The top of the picture is distant ground lost in the fog, which has the clear colour.
    const unsigned char* top = pixels + static_cast<std::size_t>(w / 2) * 3;
    const platform::Color clear = camera->ClearColor;
    EXPECT_NEAR(top[0], clear.r * 255, 12);
    EXPECT_NEAR(top[2], clear.b * 255, 12);
    stbi_image_free(pixels);
}
