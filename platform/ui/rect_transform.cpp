/*
 * Computes where a UI rectangle lies on the screen. `GeometryOf` climbs to a root canvas or the
 * top of the scene, and on the way back `LayOut` places each rectangle in its parent's geometry.
 * Nothing is cached here, so each query repeats the climb and sees the current anchors.
 * `SetScreenPosition` runs the placement backwards to find AnchoredPosition.
 */
#include "platform/ui/rect_transform.h"

#include "platform/scene/type_registry.h"
#include "platform/input/input.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/canvas.h"

namespace platform {

void RectTransform::Reflect(TypeBuilder<RectTransform>& t)
{
    t.Field("AnchorMin", &RectTransform::AnchorMin);
    t.Field("AnchorMax", &RectTransform::AnchorMax);
    t.Field("Pivot", &RectTransform::Pivot);
    t.Field("AnchoredPosition", &RectTransform::AnchoredPosition);
    t.Field("SizeDelta", &RectTransform::SizeDelta);
}

namespace {

UiGeometry ScreenAtOnePixelPerUnit()
{
    UiGeometry g;
    g.local = {{0.0f, 0.0f}, {static_cast<float>(Input::ScreenWidth()), static_cast<float>(Input::ScreenHeight())}};
    return g;
}

const Canvas* RootCanvasOn(const SceneObject& object)
{
    // A nested canvas does not count, so it is laid out like any other child.
    const Canvas* canvas = object.GetComponent<Canvas>();
    return canvas && canvas->IsRoot() ? canvas : nullptr;
}

}  // namespace

glm::vec2 RectTransform::PivotInParent(const Rect& parent) const
{
    const glm::vec2 anchorMin = parent.min + AnchorMin * parent.Size();
    const glm::vec2 anchorMax = parent.min + AnchorMax * parent.Size();
    // In a parent from −100 to 100, anchors 0 and 1 with pivot 0.25 give −100 + 200 × 0.25 = −50,
    // plus AnchoredPosition.
    return anchorMin + (anchorMax - anchorMin) * Pivot + AnchoredPosition;
}

UiGeometry RectTransform::LayOut(const UiGeometry& parent) const
{
    // Anchors 0 and 1 in a parent 200 wide, with SizeDelta −20, give a width of 180.
    const glm::vec2 areaSize = (AnchorMax - AnchorMin) * parent.local.Size();
    const glm::vec2 size = areaSize + SizeDelta;

    // The Transform's rotation and scale, seen from the front: the images of its local x and y axes on the
    // screen plane.
    const Transform& t = GetTransform();
    const glm::quat q = t.LocalRotation();
    const glm::vec3 scale = t.LocalScale();
    // Only x and y of the turned axes are used below, so a turn about the vertical axis narrows
    // the rectangle: 60° halves its width.
    const glm::vec3 x = q * glm::vec3(scale.x, 0.0f, 0.0f);
    const glm::vec3 y = q * glm::vec3(0.0f, scale.y, 0.0f);

    UiGeometry g;
    g.origin = parent.ToScreen(PivotInParent(parent.local));
    // The axes are expressed through the parent's, which is how rotation and scale add up down the
    // tree.
    g.axisX = parent.axisX * x.x + parent.axisY * x.y;
    g.axisY = parent.axisX * y.x + parent.axisY * y.y;
    // Zero is the pivot: size 100 with pivot 0.25 runs from −25 to 75.
    g.local = {-size * Pivot, size * (glm::vec2(1.0f) - Pivot)};
    return g;
}

Rect RectTransform::LocalRect() const { return Geometry().local; }

UiGeometry RectTransform::GeometryOf(const SceneObject& object)
{
    // Ends the climb even when the canvas has parents, and comes before the object's own
    // RectTransform is looked at.
    if (const Canvas* canvas = RootCanvasOn(object))
        return canvas->RootGeometry();
    const Transform* parent = object.GetTransform().Parent();
    const UiGeometry parentGeometry = parent ? GeometryOf(parent->Owner()) : ScreenAtOnePixelPerUnit();
    if (const RectTransform* rect = object.GetComponent<RectTransform>())
        return rect->LayOut(parentGeometry);
    return parentGeometry;
}

UiGeometry RectTransform::Geometry() const { return GeometryOf(Owner()); }

glm::vec2 RectTransform::ScreenPosition() const { return Geometry().origin; }

void RectTransform::SetScreenPosition(glm::vec2 screen)
{
    if (RootCanvasOn(Owner()))
        return;
    const Transform* parent = GetTransform().Parent();
    const UiGeometry parentGeometry = parent ? GeometryOf(parent->Owner()) : ScreenAtOnePixelPerUnit();
    glm::vec2 target;
    // When the point cannot be converted, the position stays as it was.
    if (!parentGeometry.ToLocal(screen, target))
        return;
    // AnchoredPosition is a plain summand of PivotInParent, so adding the difference is exact up
    // to rounding: pivot at 30, target 50, add 20. The object's own rotation and scale turn about
    // the pivot and play no part.
    AnchoredPosition += target - PivotInParent(parentGeometry.local);
}

}  // namespace platform
