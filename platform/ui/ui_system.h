#pragma once

#include <memory>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/graphics/overlay.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/ui_geometry.h"

namespace platform {

class Canvas;
class Component;
class Graphic;
class UiPainter;

// One thing of a canvas in drawing order: a graphic, or a handler's own rectangle that only catches presses.
struct UiElement {
    const Graphic* graphic = nullptr;
    Component* component = nullptr;
    UiGeometry geometry;
    GroupState group;

    bool Hits(glm::vec2 screen) const;
};

// What a component is to the UI, by its type: worked out once per type with dynamic_cast and kept, so the walks
// that run every frame test a flag instead of casting every component they meet.
struct UiRole {
    bool behaviour = false;
    bool graphic = false;  // a Graphic, and so a Behaviour: reached with static_cast
    bool handler = false;  // a UiPointerHandler
};
const UiRole& UiRoleOf(const Component& component);

// The canvases of the running program, walked in drawing order for the event system and for painting.
// A runtime service (made by the first enabled canvas); paints the UI over the scene through the overlay hook
// when a renderer draws. Headless, everything but the painting works the same.
class UiSystem final : public FrameService, public OverlayPainter {
public:
    // Over the scene and its debug drawing, under painters that cover everything (the ad placeholder).
    static constexpr int OVERLAY_ORDER = 100;

    explicit UiSystem(Runtime& runtime);
    ~UiSystem() override;

    void AddCanvas(Canvas& canvas);
    void RemoveCanvas(Canvas& canvas);

    // Every element of the enabled root canvases, in drawing order (SortOrder, then hierarchy order).
    std::vector<UiElement> Collect() const;
    // The topmost element under the point that can be hit; null when none.
    static const UiElement* Raycast(const std::vector<UiElement>& elements, glm::vec2 screen);

    // The triangles of one frame, in screen pixels.
    void BuildMesh(UiMesh& mesh) const;

    void RunStage(FrameStage) override {}
    void PrepareOverlay() override;
    void PaintOverlay(int framebufferWidth, int framebufferHeight) override;
    int LastDrawCalls() const override { return _drawCalls; }

private:
    struct Entry {
        Canvas* canvas;
        std::uint64_t order;
    };
    std::vector<Entry> _canvases;
    std::uint64_t _nextOrder = 0;
    UiMesh _mesh;
    int _drawCalls = 0;
    std::unique_ptr<UiPainter> _painter;
};

}  // namespace platform
