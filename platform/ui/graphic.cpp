/*
 * Exposes a graphic's fields and setters by name and computes the colour its subclasses draw with.
 */
#include "platform/ui/graphic.h"

#include "platform/scene/type_registry.h"

namespace platform {

void Graphic::Reflect(TypeBuilder<Graphic>& t)
{
    t.Field("Color", &Graphic::Color);
    t.Field("RaycastTarget", &Graphic::RaycastTarget);
    t.Method("SetAlpha", &Graphic::SetAlpha);
    t.Method("SetEnabled", &Graphic::SetEnabled);
}

glm::vec4 Graphic::DrawColor(float groupAlpha) const
{
    // Nothing is clamped here: alpha 0.8 with tint alpha 0.5 and group alpha 0.5 gives 0.2.
    return {Color.r * _tint.r, Color.g * _tint.g, Color.b * _tint.b, Color.a * _tint.a * groupAlpha};
}

}  // namespace platform
