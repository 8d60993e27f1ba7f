#include <memory>
#include <string>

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

}  // namespace
}  // namespace rolvand::testing
