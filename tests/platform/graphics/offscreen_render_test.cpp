/*
 * Renders small scenes into an offscreen target and judges the pixels read back. The fixture holds
 * the world, the target and the last picture; Draw steps the world, renders a frame and refreshes
 * that picture. Tests project a world point through the camera and look up the pixel there with
 * At, so a check follows the object and not a fixed spot in the image.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/camera.h"
#include "platform/graphics/gl.h"
#include "platform/graphics/light.h"
#include "platform/graphics/material.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/graphics/offscreen_target.h"
#include "platform/graphics/particle_system.h"
#include "platform/graphics/renderer.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/world.h"
#include "tests/support/test_world.h"

using platform::Color;
using platform::SceneObject;

namespace {

constexpr int WIDTH = 180, HEIGHT = 320;
const Color SKY{0.80f, 0.86f, 0.93f, 1.0f};

// The scale multiplies the mesh's own size: a plane of half size 5 scaled by 3 reaches 15 units
// each way.
platform::MeshRenderer& Prop(const char* name, const char* mesh, glm::vec3 position, glm::vec3 scale, Color color)
{
    SceneObject& o = SceneObject::Create(name);
    o.GetTransform().SetPosition(position);
    o.GetTransform().SetLocalScale(scale);
    auto& r = o.AddComponent<platform::MeshRenderer>();
    r.SetMesh(mesh);
    r.SetAuthoredColor(color);
    return r;
}

// A camera high behind, looking down the +z axis at a red box on a snowy ground, the sun from behind-left.
platform::Camera& SmallScene()
{
    SceneObject& cam = SceneObject::Create("Camera");
    cam.SetTag("MainCamera");
    cam.GetTransform().SetPosition({0, 6, -8});
    cam.GetTransform().SetEulerAngles({35, 0, 0});
    auto& camera = cam.AddComponent<platform::Camera>();
    camera.ClearColor = SKY;

    SceneObject& sun = SceneObject::Create("Sun");
    sun.GetTransform().SetEulerAngles({50, 30, 0});
    sun.AddComponent<platform::Light>();

    Prop("Ground", "plane", {0, 0, 0}, {3, 1, 3}, Color{0.93f, 0.95f, 0.98f, 1.0f});
    // The unit box scaled by 2 and centred at y = 1 stands on the ground from y = 0 to 2, with its
    // sides at -1 and 1 in x and z. The sample points in the tests rely on this.
    Prop("Box", "box", {0, 1, 0}, {2, 2, 2}, Color{0.85f, 0.15f, 0.1f, 1.0f});
    return camera;
}

struct Rgb {
    int r, g, b;
};

// Members are destroyed in reverse order, so the target goes before the world that holds the
// renderer. That is why TearDown releases the GPU objects while the target is still there.
class OffscreenRender : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        _target = platform::OffscreenTarget::Create(WIDTH, HEIGHT, error);
        if (!_target)
            GTEST_SKIP() << "no offscreen OpenGL ES 3 context on this machine: " << error;
    }
    void TearDown() override
    {
        // TearDown also runs after a skip in SetUp, when there may be no renderer, hence the null
        // check.
        if (auto* r = world.Runtime().FindService<platform::Renderer>())
            r->ReleaseGpu();
    }

    // Each call advances the world by one step and replaces _pixels, so a test that compares two
    // frames must copy the first. The returned renderer gives access to the frame's statistics.
    platform::Renderer& Draw()
    {
        auto& renderer = world.Runtime().Service<platform::Renderer>();
        renderer.SetTarget(_target->Framebuffer(), WIDTH, HEIGHT);
        world.Step();
        renderer.RenderFrame();
        _pixels = _target->ReadPixels();
        return renderer;
    }
    // Fractions are cut off and the depth is ignored. There is no bounds check, so the point must
    // lie inside the picture.
    Rgb At(glm::vec3 screen) const { return At(static_cast<int>(screen.x), static_cast<int>(screen.y)); }
    // Pixels from the bottom-left, as screen points are.
    Rgb At(int x, int y) const
    {
        // Rows are stored from the top with four bytes a pixel. In a picture of 180 by 320, the
        // pixel (0, 0) is in row 319 and starts at byte 319 * 180 * 4 = 229680.
        const std::size_t i = (static_cast<std::size_t>(HEIGHT - 1 - y) * WIDTH + static_cast<std::size_t>(x)) * 4;
        return {_pixels[i], _pixels[i + 1], _pixels[i + 2]};
    }
    static int Brightness(Rgb c) { return c.r + c.g + c.b; }

    rolvand::testing::TestWorld world;
    std::unique_ptr<platform::OffscreenTarget> _target;
    std::vector<std::uint8_t> _pixels;
};

// Adding 0.5 rounds to the nearest byte value: 0.80 becomes 204, so a tolerance of 3 accepts 201
// to 207. Every channel has to match.
bool Near(Rgb c, Color expected, int tolerance = 3)
{
    return std::abs(c.r - static_cast<int>(expected.r * 255 + 0.5f)) <= tolerance &&
        std::abs(c.g - static_cast<int>(expected.g * 255 + 0.5f)) <= tolerance &&
        std::abs(c.b - static_cast<int>(expected.b * 255 + 0.5f)) <= tolerance;
}

}  // namespace

TEST_F(OffscreenRender, ObjectsShowWhereTheyStandAndTheSkyIsTheClearColour)
{
    platform::Camera& camera = SmallScene();
    Draw();
    // The point is on the face at z = -1, which is turned toward the camera.
    const Rgb box = At(camera.WorldToScreenPoint({0, 1.5f, -1.0f}));  // the box's front face
    EXPECT_GT(box.r, box.g + 60) << "the red box is where it stands";
    const Rgb ground = At(camera.WorldToScreenPoint({-6, 0, -2}));
    EXPECT_FALSE(Near(ground, SKY, 6)) << "the ground is drawn";
    EXPECT_GT(Brightness(ground), 500) << "snow is bright";
    EXPECT_TRUE(Near(At(WIDTH / 2, HEIGHT - 2), SKY)) << "above the horizon only the clear colour";
}

TEST_F(OffscreenRender, TheLightCastsAShadowOfTheBoxOnTheGround)
{
    platform::Camera& camera = SmallScene();
    SceneObject* sun = platform::FindObject("Sun");
    // Steeply down and toward +x: the shadow falls on the box's right, the ground on its left stays lit.
    sun->GetTransform().SetEulerAngles({70, 90, 0});
    // Both points are 0.35 outside the box, mirrored about it. At 70 degrees a box 2 high throws a
    // shadow about 0.73 long, to x = 1.73, so 1.35 falls inside it.
    const glm::vec3 right{1.35f, 0.0f, 0.0f}, left{-1.35f, 0.0f, 0.0f};
    Draw();
    const Rgb shaded = At(camera.WorldToScreenPoint(right));
    const Rgb lit = At(camera.WorldToScreenPoint(left));
    EXPECT_LT(Brightness(shaded) + 60, Brightness(lit));
    EXPECT_GT(shaded.b, shaded.r) << "the shade is lit by the blue sky";

    // With shadows off the same spot must be as bright as the lit side was, which shows that the
    // shadow darkened it. The value in lit is a copy from the first frame.
    sun->GetComponent<platform::Light>()->Shadows = false;
    Draw();
    EXPECT_NEAR(Brightness(At(camera.WorldToScreenPoint(right))), Brightness(lit), 12);
}

TEST_F(OffscreenRender, LinesOfThePassThatIgnoresDepthShowThroughObjectsAndTheOtherPassDoesNot)
{
    platform::Camera& camera = SmallScene();
    auto material = platform::Material::Create(platform::Shader::Find("Custom/LineShader"));
    // Thick quads behind the box, across the middle of the view: one per pass.
    auto strip = [&](int pass, float y, Color color) {
        // A failed assertion here leaves just the lambda, and the test goes on.
        ASSERT_TRUE(material->SetPass(pass));
        platform::GL::Begin(platform::GL::QUADS);
        platform::GL::Color(color);
        platform::GL::Vertex({-3, y - 0.15f, 2.5f});
        platform::GL::Vertex({-3, y + 0.15f, 2.5f});
        platform::GL::Vertex({3, y + 0.15f, 2.5f});
        platform::GL::Vertex({3, y - 0.15f, 2.5f});
        platform::GL::End();
    };
    // The steps of Draw are written out so that the strips can be given between the world step and
    // the frame.
    auto& renderer = world.Runtime().Service<platform::Renderer>();
    renderer.SetTarget(_target->Framebuffer(), WIDTH, HEIGHT);
    world.Step();
    strip(0, 1.2f, Color{0, 1, 0, 1});
    strip(1, 0.6f, Color{0, 0, 1, 1});
    renderer.RenderFrame();
    _pixels = _target->ReadPixels();

    // The line of sight from (0, 6, -8) to this point comes down to the box's top, y = 2, at about
    // z = 0.75, so the box covers it. At x = -2.8 the line passes beside the box.
    const Rgb hidden = At(camera.WorldToScreenPoint({0, 1.2f, 2.5f}));
    const Rgb onTop = At(camera.WorldToScreenPoint({0, 0.6f, 2.5f}));
    const Rgb beside = At(camera.WorldToScreenPoint({-2.8f, 1.2f, 2.5f}));
    EXPECT_GT(hidden.r, hidden.g + 60) << "the depth-tested strip is behind the red box";
    EXPECT_GT(onTop.b, 200);
    EXPECT_LT(onTop.r, 40) << "the other pass draws over the box";
    EXPECT_GT(beside.g, 200);
    EXPECT_LT(beside.r, 40) << "where nothing is in front, the depth-tested strip shows";

    // Given once, drawn once.
    renderer.RenderFrame();
    // No strip was given since the last frame, so anything counted here would be left over from
    // it.
    EXPECT_EQ(renderer.LastFrame().immediateVertices, 0);
}

TEST_F(OffscreenRender, HundredsOfObjectsOfOneMeshTakeOneDrawPerPass)
{
    platform::Camera& camera = SmallScene();
    // The box would otherwise be counted among the instances and make them 302.
    platform::DestroyImmediate(*platform::FindObject("Box"));
    // Twenty columns and fifteen rows, from x = -2.5 to 2.25 and z = 0 to 3.5, in seven different
    // reds. The colours must not split the crates into more draws.
    for (int i = 0; i < 300; ++i)
        Prop("Crate", "box", {(i % 20 - 10) * 0.25f, 0.1f, (i / 20) * 0.25f}, glm::vec3(0.2f),
            Color{0.3f + (i % 7) * 0.1f, 0.4f, 0.5f, 1.0f});
    Prop("Behind", "box", {0, 1, -30}, glm::vec3(1), Color::White());
    const platform::Renderer::FrameStats stats = Draw().LastFrame();
    // Shadow and main pass, each one draw for the crates and one for the ground.
    EXPECT_EQ(stats.drawCalls, 4);
    // The 300 crates and the ground, each counted once although two passes draw them.
    EXPECT_EQ(stats.instancesDrawn, 301) << "the box behind the camera is culled";
    (void)camera;
}

TEST_F(OffscreenRender, AFrameAfterSomeObjectsChangedShowsWhatAFreshRendererShows)
{
    platform::Camera& camera = SmallScene();
    platform::DestroyImmediate(*platform::FindObject("Box"));
    std::vector<platform::MeshRenderer*> crates;
    for (int i = 0; i < 300; ++i)
        crates.push_back(&Prop("Crate", "box", {(i % 20 - 10) * 0.25f, 0.1f, (i / 20) * 0.25f}, glm::vec3(0.2f),
            Color{0.3f, 0.4f, 0.5f, 1.0f}));
    platform::Renderer& renderer = Draw();
    // A copy, because the following draws overwrite _pixels.
    const std::vector<std::uint8_t> before = _pixels;
    for (int i = 0; i < 4; ++i)
        Draw();  // every instance buffer has been written at least once

    // Changes far apart in the instances (the first, a middle and the last crate), the count unchanged, over two
    // frames: the second frame's buffer has seen neither.
    crates[0]->GetTransform().SetPosition({-2.5f, 1.5f, 0.0f});
    // The crates share one material, so writing through an instance changes this crate alone.
    crates[150]->MaterialInstance().SetColor(Color{0.9f, 0.9f, 0.1f, 1.0f});
    Draw();
    crates[299]->GetTransform().SetPosition({2.0f, 1.5f, 2.0f});
    crates[299]->GetTransform().SetLocalScale(glm::vec3(0.6f));
    Draw();
    const std::vector<std::uint8_t> kept = _pixels;
    EXPECT_NE(kept, before);
    const Rgb moved = At(camera.WorldToScreenPoint({2.0f, 1.5f, 2.0f}));
    EXPECT_GT(moved.b, moved.r + 20) << "the last crate is drawn where it went";

    // With its GPU objects gone, the renderer has to build them again from the scene. The pictures
    // are compared byte for byte, which works because nothing in the scene moves between the two
    // steps.
    renderer.ReleaseGpu();
    Draw();
    EXPECT_EQ(kept, _pixels) << "the changed frame differs from one drawn from nothing";
}

TEST_F(OffscreenRender, ParticlesAreDrawnAsCameraFacingQuadsOfTheirColour)
{
    platform::Camera& camera = SmallScene();
    SceneObject& emitter = SceneObject::Create("Sparks");
    emitter.GetTransform().SetPosition({-2.0f, 3.0f, 0.0f});
    auto& particles = emitter.AddComponent<platform::ParticleSystem>();
    // Without automatic play, the particle from Emit is the one that exists. Zero speed and zero
    // radius keep it at the emitter, clear of the box.
    particles.PlayOnAwake = false;
    particles.StartSpeed = 0.0f;
    particles.StartSize = 1.0f;
    particles.ShapeRadius = 0.0f;
    particles.StartColor = Color{0.1f, 0.9f, 0.2f, 1.0f};
    particles.Emit(1);
    Draw();
    // The particle must have outlived the step in Draw, since its position is read next.
    ASSERT_EQ(particles.Particles().size(), 1u);
    const Rgb quad = At(camera.WorldToScreenPoint(particles.Particles()[0].Position));
    EXPECT_GT(quad.g, quad.r + 100);
    EXPECT_GT(quad.g, quad.b + 100);
}

TEST_F(OffscreenRender, RenderFramesToPngWritesTheLastFrame)
{
    SmallScene();
    _target.reset();  // the function makes its own context
    // The process id in the name keeps test programs running at the same time from writing to one
    // file.
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("rolvand_small_scene_" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(platform::RenderFramesToPng(world.Runtime(), 3, path.string(), WIDTH, HEIGHT));
    EXPECT_GT(std::filesystem::file_size(path), 1000u);
    if (const char* keep = std::getenv("ROLVAND_KEEP_SCREENSHOT"))
        std::filesystem::copy_file(path, keep, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove(path);

    // The directory does not exist, so the write fails, and that has to show both in the result
    // and in the log.
    EXPECT_FALSE(platform::RenderFramesToPng(world.Runtime(), 1, "/nonexistent-dir/x.png", WIDTH, HEIGHT));
    EXPECT_TRUE(world.Log().Contains("Could not write the screenshot"));
}
