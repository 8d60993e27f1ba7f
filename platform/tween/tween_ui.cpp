/*
 * Builds UI tweens of colour, alpha and position, each from a getter and a setter handed to
 * Tween::To. The getter runs when the tween starts, not here, and the setter then receives the
 * eased values. Both capture a Ref by value, since they run after the factory has returned.
 */
#include "platform/scene/ref.h"
#include "platform/tween/tween.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace platform {

Tween Tween::Color(Graphic& graphic, platform::Color to, float duration)
{
    Ref<Graphic> ref(graphic);
    return To(graphic, [ref] { return ref->GetColor(); }, [ref](platform::Color c) { ref->SetColor(c); }, to,
        duration);
}

Tween Tween::Fade(Graphic& graphic, float alpha, float duration)
{
    Ref<Graphic> ref(graphic);
    return To<float>(graphic, [ref] { return ref->GetAlpha(); }, [ref](float a) { ref->SetAlpha(a); }, alpha,
        duration);
}

Tween Tween::Fade(CanvasGroup& group, float alpha, float duration)
{
    Ref<CanvasGroup> ref(group);
    return To<float>(group, [ref] { return ref->GetAlpha(); }, [ref](float a) { ref->SetAlpha(a); }, alpha,
        duration);
}

Tween Tween::AnchorPos(RectTransform& rect, glm::vec2 to, float duration)
{
    Ref<RectTransform> ref(rect);
    // With SetRelative, `to` is an offset: a start of (10, 0) and a `to` of (5, 0) end at (15, 0).
    return To<glm::vec2>(rect, [ref] { return ref->GetAnchoredPosition(); },
        [ref](glm::vec2 p) { ref->SetAnchoredPosition(p); }, to, duration);
}

Tween Tween::ScreenMove(RectTransform& rect, glm::vec2 to, float duration)
{
    Ref<RectTransform> ref(rect);
    return To<glm::vec2>(rect, [ref] { return ref->ScreenPosition(); },
        [ref](glm::vec2 p) { ref->SetScreenPosition(p); }, to, duration);
}

}  // namespace platform
