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
class CanvasGroup;
class Component;
class Graphic;
class RectTransform;
class SceneObject;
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
    // The component of the topmost element under the point that can be hit, as Raycast(Collect(), screen) finds
    // it. Which elements there are, in what order, is worked out once and kept while no canvas comes or goes or
    // changes its order, no object changes its parent, components or place among its siblings, and no behaviour
    // becomes active or stops being so; where they are and what their groups let through is read at the call.
    Component* HitAt(glm::vec2 screen) const;

    // The triangles of one frame, in screen pixels.
    void BuildMesh(UiMesh& mesh) const;

    void RunStage(FrameStage) override {}
    void PrepareOverlay() override;
    void ReleaseOverlayGpu() override;
    void PaintOverlay(int framebufferWidth, int framebufferHeight) override;
    int LastDrawCalls() const override { return _drawCalls; }

private:
    struct Entry {
        Canvas* canvas;
        std::uint64_t order;
    };
    // The enabled root canvases in drawing order.
    void Roots(std::vector<Entry>& roots) const;

    // The kept list of HitAt. Nodes are the visited objects, each after its parent; an element names its node.
    struct HitNode {
        const SceneObject* object;
        int parent;  // -1 for a canvas's own object
        const Canvas* canvas;  // only for a canvas's own object
        const RectTransform* rect;
        int groupsBegin, groupsEnd;  // in _hitGroups
        // Worked out at most once per call.
        std::uint64_t evaluated = 0;
        UiGeometry geometry;
        GroupState group;
    };
    struct HitTarget {
        const Graphic* graphic;
        Component* component;
        int node;
    };
    struct HitTargets {
        std::vector<Entry> roots;
        std::uint64_t structure = 0, active = 0;
        bool built = false;
        std::vector<HitNode> nodes;
        std::vector<const CanvasGroup*> groups;
        std::vector<HitTarget> targets;
        std::vector<Entry> scratch;
        std::uint64_t call = 0;
    };
    void RebuildHitTargets() const;
    void ListHitTargets(const SceneObject& object, int parent, const Canvas* canvas = nullptr) const;
    const HitNode& EvaluateHitNode(int index) const;

    Runtime& _runtime;
    mutable HitTargets _hits;
    std::vector<Entry> _canvases;
    std::uint64_t _nextOrder = 0;
    UiMesh _mesh;
    int _drawCalls = 0;
    std::unique_ptr<UiPainter> _painter;
};

}  // namespace platform
