#pragma once

#include <glm/vec4.hpp>

#include "platform/scene/value_types.h"
#include "platform/scene/behaviour.h"
#include "platform/ui/ui_geometry.h"

namespace platform {

// Something a canvas draws (an image, a text) and the pointer can hit. Disabled, or on an inactive object, it
// is neither drawn nor hit. A hit needs RaycastTarget and groups that block raycasts; alpha does not matter, so
// a fully transparent image still catches presses.
class Graphic : public Behaviour {
public:
    platform::Color Color = platform::Color::White();
    bool RaycastTarget = true;

    static void Reflect(TypeBuilder<Graphic>& t);

    // For tweens and content bindings.
    platform::Color GetColor() const { return Color; }
    void SetColor(platform::Color color) { Color = color; }
    float GetAlpha() const { return Color.a; }
    void SetAlpha(float alpha) { Color.a = alpha; }

    // A colour multiplied in on top of Color; a button's transition sets it, so tweens of Color and the
    // button's pressed or disabled look do not overwrite each other.
    platform::Color Tint() const { return _tint; }
    void SetTint(platform::Color tint) { _tint = tint; }

    // Appends this graphic's triangles, laid out in `geometry`, with the groups' alpha multiplied in.
    virtual void Populate(UiMesh& mesh, const UiGeometry& geometry, float groupAlpha) const = 0;

protected:
    // Straight RGBA: Color × Tint, alpha × group alpha.
    glm::vec4 DrawColor(float groupAlpha) const;

private:
    platform::Color _tint = platform::Color::White();
};

}  // namespace platform
