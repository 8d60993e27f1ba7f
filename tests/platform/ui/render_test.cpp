#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/graphics/offscreen_target.h"
#include "platform/graphics/renderer.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/text.h"
#include "tests/platform/ui/ui_fixture.h"

namespace rolvand::testing {
namespace {

// Draws one frame of the world's UI offscreen and hands back the pixels (top row first).
class Snapshot {
public:
    Snapshot(UiWorld& ui, int width, int height)
    {
        std::string error;
        _target = platform::OffscreenTarget::Create(width, height, error);
        if (!_target)
            return;
        platform::Renderer& renderer = ui.Runtime().Service<platform::Renderer>();
        renderer.SetTarget(_target->Framebuffer(), width, height);
        ui.Step();
        renderer.RenderFrame();
        _pixels = _target->ReadPixels();
        renderer.ReleaseGpu();
    }
    bool Available() const { return _target != nullptr; }
    // x right, y up from the bottom-left, as the UI measures.
    glm::ivec3 At(int x, int y) const
    {
        const std::size_t i = (static_cast<std::size_t>(_target->Height() - 1 - y) * _target->Width() + x) * 4;
        return {_pixels[i], _pixels[i + 1], _pixels[i + 2]};
    }
    bool Save(const std::string& path) const { return _target->SavePng(path); }

private:
    std::unique_ptr<platform::OffscreenTarget> _target;
    std::vector<std::uint8_t> _pixels;
};

void ExpectColor(glm::ivec3 actual, glm::ivec3 expected, const char* where)
{
    SCOPED_TRACE(where);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(actual[c], expected[c], 3) << "channel " << c;
}

TEST(UiPainter, DrawsImagesInHierarchyOrderWithGroupAlphaAndFills)
{
    UiWorld ui;
    ui.AddImage("Back", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}).Color = {1, 0, 0, 1};
    // The canvas is 540 × 960 pixels: half the reference size.
    platform::Image& blue = ui.AddImage("Blue", {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {400, 400}});
    blue.Color = {0, 0, 1, 1};
    blue.Owner().AddComponent<platform::CanvasGroup>().Alpha = 0.5f;
    platform::Image& child = ui.AddImage("Child", {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {100, 100}}, &blue.Owner());
    child.Color = {0, 1, 0, 1};
    // A radial fill from the top, clockwise, a quarter: only the top-right quarter of its square.
    platform::Image& fill = ui.AddImage("Fill", {{1, 1}, {1, 1}, {1, 1}, {0, 0}, {400, 400}});
    fill.Color = {1, 1, 1, 1};
    fill.Mode = platform::ImageType::Filled;
    fill.FillOrigin = 2;
    fill.FillAmount = 0.25f;

    Snapshot shot(ui, 540, 960);
    if (!shot.Available())
        GTEST_SKIP() << "no offscreen GL context on this machine";
    ExpectColor(shot.At(300, 480), {255, 0, 0}, "backdrop");
    ExpectColor(shot.At(150, 150), {128, 0, 128}, "blue at half alpha over red");
    // The child is drawn after its parent, over it, and the parent's group alpha applies to it too.
    ExpectColor(shot.At(25, 25), {64, 128, 64}, "green child at half alpha over the blue");
    ExpectColor(shot.At(540 - 50, 960 - 50), {255, 255, 255}, "filled quarter");
    ExpectColor(shot.At(540 - 150, 960 - 50), {255, 0, 0}, "unfilled quarter");
}

TEST(UiPainter, DrawsTextGlyphsInItsColour)
{
    UiWorld ui;
    ui.AddImage("Back", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}).Color = {0, 0, 0, 1};
    auto& text = ui.AddRect("Label", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}).Owner().AddComponent<platform::Text>();
    text.SetText("İ");
    text.FontSize = 1200;
    text.Color = {1, 1, 0, 1};
    Snapshot shot(ui, 540, 960);
    if (!shot.Available())
        GTEST_SKIP() << "no offscreen GL context on this machine";
    // The stem of a huge capital İ crosses the middle of the screen; the corners stay black.
    ExpectColor(shot.At(270, 480), {255, 255, 0}, "stem");
    ExpectColor(shot.At(5, 5), {0, 0, 0}, "corner");
}

// Frames drawn one after another in one context keep what the UI's triangles were; whatever changes between
// frames must still show, and a second context later (the renderer let go of the first) draws the UI anew.
TEST(UiPainter, EachFrameShowsTheUiAsItIsThenAcrossFramesAndContexts)
{
    UiWorld ui;
    platform::Image& back = ui.AddImage("Back", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    back.Color = {1, 0, 0, 1};
    platform::Image& box = ui.AddImage("Box", {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {200, 200}});
    box.Color = {0, 0, 1, 1};

    std::string error;
    auto target = platform::OffscreenTarget::Create(540, 960, error);
    if (!target)
        GTEST_SKIP() << "no offscreen GL context on this machine";
    platform::Renderer& renderer = ui.Runtime().Service<platform::Renderer>();
    renderer.SetTarget(target->Framebuffer(), 540, 960);
    std::vector<std::uint8_t> pixels;
    const auto frame = [&] {
        ui.Step();
        renderer.RenderFrame();
        pixels = target->ReadPixels();
    };
    // At (x, y) from the bottom-left, as the UI measures.
    const auto at = [&](int x, int y) {
        const std::size_t i = (static_cast<std::size_t>(960 - 1 - y) * 540 + x) * 4;
        return glm::ivec3{pixels[i], pixels[i + 1], pixels[i + 2]};
    };
    frame();
    ExpectColor(at(50, 50), {0, 0, 255}, "first frame: the box");
    frame();
    ExpectColor(at(50, 50), {0, 0, 255}, "unchanged frame: the box");
    ExpectColor(at(300, 480), {255, 0, 0}, "unchanged frame: the backdrop");
    // The same triangles in another colour.
    back.Color = {0, 1, 0, 1};
    frame();
    ExpectColor(at(300, 480), {0, 255, 0}, "after a colour change");
    // Fewer triangles, then the box again.
    box.Owner().SetActive(false);
    frame();
    ExpectColor(at(50, 50), {0, 255, 0}, "the box hidden");
    box.Owner().SetActive(true);
    frame();
    ExpectColor(at(50, 50), {0, 0, 255}, "the box shown again");
    renderer.ReleaseGpu();
    target.reset();

    // A new context, perhaps where the first one was: the UI as it is now.
    back.Color = {1, 1, 0, 1};
    Snapshot shot(ui, 540, 960);
    ASSERT_TRUE(shot.Available());
    ExpectColor(shot.At(300, 480), {255, 255, 0}, "second context: the backdrop");
    ExpectColor(shot.At(50, 50), {0, 0, 255}, "second context: the box");
}

}  // namespace
}  // namespace rolvand::testing
