/*
 * Derives a canvas's scale, size and root geometry from the current screen, and enters or removes
 * the canvas in the UI system as it is enabled or disabled. Nothing is cached, so a new screen
 * size or reference resolution counts from the next call.
 */
#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/type_registry.h"
#include "platform/input/input.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/event_system.h"
#include "platform/ui/ui_system.h"

namespace platform {

void Canvas::Reflect(TypeBuilder<Canvas>& t)
{
    t.Field("ReferenceResolution", &Canvas::ReferenceResolution);
    t.Field("MatchWidthOrHeight", &Canvas::MatchWidthOrHeight);
    t.Field("SortOrder", &Canvas::SortOrder);
}

float Canvas::ScaleFactorFor(glm::vec2 screen, glm::vec2 reference, float match)
{
    // A side of zero has no finite logarithm or ratio; a scale of 1 also keeps Size from dividing
    // by zero.
    if (screen.x <= 0.0f || screen.y <= 0.0f || reference.x <= 0.0f || reference.y <= 0.0f)
        return 1.0f;
    const float m = std::clamp(match, 0.0f, 1.0f);
    // Blended in log space, so that halving one side and doubling the other gives 1.
    const float logScale = (1.0f - m) * std::log2(screen.x / reference.x) + m * std::log2(screen.y / reference.y);
    // For 540 × 1920 against 1080 × 1920 with match 0.5, the logs are -1 and 0, the blend is -0.5
    // and the scale about 0.707.
    return std::exp2(logScale);
}

float Canvas::ScaleFactor() const
{
    return ScaleFactorFor({static_cast<float>(Input::ScreenWidth()), static_cast<float>(Input::ScreenHeight())},
        ReferenceResolution, MatchWidthOrHeight);
}

glm::vec2 Canvas::Size() const
{
    return glm::vec2(static_cast<float>(Input::ScreenWidth()), static_cast<float>(Input::ScreenHeight())) /
           ScaleFactor();
}

UiGeometry Canvas::RootGeometry() const
{
    const float s = ScaleFactor();
    UiGeometry g;
    g.axisX = {s, 0.0f};
    g.axisY = {0.0f, s};
    g.local = {{0.0f, 0.0f}, Size()};
    return g;
}

bool Canvas::IsRoot() const
{
    // Starts at the parent, so the canvas doesn't find itself.
    for (const Transform* t = GetTransform().Parent(); t; t = t->Parent())
        if (t->Owner().GetComponent<Canvas>())
            return false;
    return true;
}

void Canvas::OnEnable()
{
    // The event system is made with the first canvas: without one there is nothing to hit.
    Runtime& runtime = Runtime::Current();
    runtime.Service<EventSystem>();
    runtime.Service<UiSystem>().AddCanvas(*this);
}

void Canvas::OnDisable()
{
    // FindService may give null, and then there is nothing to leave.
    if (UiSystem* ui = Runtime::Current().FindService<UiSystem>())
        ui->RemoveCanvas(*this);
}

}  // namespace platform
