#pragma once

#include <glm/vec2.hpp>

#include "platform/scene/behaviour.h"
#include "platform/ui/ui_geometry.h"

namespace platform {

// The root of a screen-space UI: its rectangle is the whole screen, measured in canvas units that are scaled
// from a reference resolution (1080 × 1920 portrait).
//
// Scaling ("match width or height"): the scale factor is the geometric blend of the width ratio and the height
// ratio, s = (w / refW)^(1 - m) · (h / refH)^m with m = MatchWidthOrHeight. With the default m = 0.5 a phone
// taller than 9:16 gets a little more room in both directions instead of layouts that overflow sideways:
// 1080 × 1920 → 1, 1080 × 2400 → 1.118 (966 × 2147 units), 1440 × 2560 → 1.333 (1080 × 1920 units).
//
// Canvases draw in SortOrder (then in the order they were enabled); inside a canvas the hierarchy order is the
// drawing order: parents before children, siblings in order. A Canvas below another canvas's object is laid
// out as a plain rectangle of that canvas.
class Canvas final : public Behaviour {
public:
    glm::vec2 ReferenceResolution{1080.0f, 1920.0f};
    float MatchWidthOrHeight = 0.5f;
    int SortOrder = 0;

    static void Reflect(TypeBuilder<Canvas>& t);

    static float ScaleFactorFor(glm::vec2 screenSize, glm::vec2 referenceResolution, float match);
    // For the current screen size (Input::ScreenWidth/Height).
    float ScaleFactor() const;
    // The canvas's rectangle in its own units.
    glm::vec2 Size() const;
    // The whole screen, in this canvas's units.
    UiGeometry RootGeometry() const;
    // True when no ancestor carries a canvas.
    bool IsRoot() const;

private:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace platform
