#pragma once

#include <string>

#include <glm/vec2.hpp>

#include "platform/scene/scene_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "tests/support/test_world.h"

namespace rolvand::testing {

struct RectLayout {
    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec2 position{0.0f};
    glm::vec2 size{100.0f, 100.0f};
};

// A test world with one screen-space canvas on a 1080 × 1920 screen.
class UiWorld : public TestWorld {
public:
    UiWorld() : canvasObject(platform::SceneObject::Create("Canvas")), canvas(canvasObject.AddComponent<platform::Canvas>()) {}

    // A child object with a rectangle under `parent` (the canvas when null).
    platform::RectTransform& AddRect(const std::string& name, const RectLayout& layout = {}, platform::SceneObject* parent = nullptr)
    {
        auto& object = platform::SceneObject::Create(name, &(parent ? *parent : canvasObject).GetTransform());
        auto& rect = object.AddComponent<platform::RectTransform>();
        rect.AnchorMin = layout.anchorMin;
        rect.AnchorMax = layout.anchorMax;
        rect.Pivot = layout.pivot;
        rect.AnchoredPosition = layout.position;
        rect.SizeDelta = layout.size;
        return rect;
    }

    platform::Image& AddImage(const std::string& name, const RectLayout& layout = {}, platform::SceneObject* parent = nullptr)
    {
        return AddRect(name, layout, parent).Owner().AddComponent<platform::Image>();
    }

    // One frame with the pointer pressed at `at`, one with it released there.
    void Tap(glm::vec2 at)
    {
        Pointer().Press(at);
        Step();
        Pointer().Release();
        Step();
    }

    platform::SceneObject& canvasObject;
    platform::Canvas& canvas;
};

}  // namespace rolvand::testing
