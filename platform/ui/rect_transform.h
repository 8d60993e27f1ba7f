#pragma once

#include <array>

#include <glm/vec2.hpp>

#include "platform/scene/component.h"
#include "platform/ui/rect.h"
#include "platform/ui/ui_geometry.h"

namespace platform {

// The layout rectangle of a UI object, next to its Transform.
//
// In the parent's rectangle (canvas units), the anchors mark a reference area: AnchorMin and AnchorMax are
// fractions of the parent's size. The rectangle's size is that area's size plus SizeDelta; its pivot (a fraction
// of its own size) sits at the point of the area that the pivot names, moved by AnchoredPosition. Equal anchors
// give a fixed-size rectangle placed relative to one point of the parent; anchors (0,0)–(1,1) stretch it with
// the parent, SizeDelta then being the margins (negative) it keeps.
//
// The Transform's local rotation and scale turn and scale the rectangle about its pivot (a spinning shine, a
// popping button); its local position is not used. The root canvas's own rectangle is the screen.
// Everything is computed on demand from the current screen size, so it is right in a headless run too.
class RectTransform final : public Component {
public:
    glm::vec2 AnchorMin{0.5f, 0.5f};
    glm::vec2 AnchorMax{0.5f, 0.5f};
    glm::vec2 Pivot{0.5f, 0.5f};
    glm::vec2 AnchoredPosition{0.0f};
    glm::vec2 SizeDelta{100.0f, 100.0f};

    static void Reflect(TypeBuilder<RectTransform>& t);

    // For tweens.
    glm::vec2 GetAnchoredPosition() const { return AnchoredPosition; }
    void SetAnchoredPosition(glm::vec2 position) { AnchoredPosition = position; }

    // The laid-out rectangle in its own units, relative to its pivot.
    Rect LocalRect() const;
    glm::vec2 Size() const { return LocalRect().Size(); }
    // Where the rectangle is on the screen.
    UiGeometry Geometry() const;
    // Bottom-left, top-left, top-right, bottom-right, in screen pixels from the bottom-left.
    std::array<glm::vec2, 4> GetWorldCorners() const { return Geometry().Corners(); }
    // The screen-aligned bounds of those corners.
    Rect ScreenRect() const { return Geometry().Bounds(); }
    bool ContainsScreenPoint(glm::vec2 screen) const { return Geometry().Contains(screen); }

    // The pivot in screen pixels; setting it moves AnchoredPosition so that the pivot lands there.
    glm::vec2 ScreenPosition() const;
    void SetScreenPosition(glm::vec2 screen);

    // The geometry of `object`'s rectangle: its RectTransform's, a root canvas's screen, or its parent's when it
    // has neither (a plain object inside a canvas covers its parent). An object outside any canvas lies on the
    // screen at one pixel per unit.
    static UiGeometry GeometryOf(const SceneObject& object);
    // This rectangle laid out in a parent of known geometry.
    UiGeometry LayOut(const UiGeometry& parent) const;

private:
    // The pivot's place in the parent's units.
    glm::vec2 PivotInParent(const Rect& parent) const;
};

}  // namespace platform
