#pragma once

#include <string>

#include "platform/ui/graphic.h"
#include "platform/ui/text_layout.h"

namespace platform {

// A UTF-8 label in the UI font (DejaVu Sans Bold). FontSize is the em size in canvas units. With an
// OutlineWidth above 0 the glyphs are drawn first in OutlineColor, pushed that far (canvas units) in eight
// directions, so the label reads on any ground; the outline fades with the label's own alpha.
class Text final : public Graphic {
public:
    float FontSize = 48.0f;
    TextAlignment Alignment = TextAlignment::MiddleCenter;
    bool WordWrap = true;
    float LineSpacing = 1.0f;
    platform::Color OutlineColor{0.0f, 0.0f, 0.0f, 0.0f};
    float OutlineWidth = 0.0f;

    static void Reflect(TypeBuilder<Text>& t);

    const std::string& GetText() const { return _text; }
    void SetText(const std::string& text) { _text = text; }

    // The glyphs laid out in the object's current rectangle.
    TextLayout Layout() const;
    TextLayout LayoutIn(const Rect& box) const;

    void Populate(UiMesh& mesh, const UiGeometry& geometry, float groupAlpha) const override;

private:
    std::string _text;
};

}  // namespace platform
