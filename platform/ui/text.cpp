/*
 * Lays a label's string out in its rectangle and turns the glyph quads into mesh quads. Layout
 * queries and drawing both go through LayoutIn, so the same box gives the same glyph places.
 * Nothing is cached: each call lays the text out afresh from the current fields.
 */
#include "platform/ui/text.h"

#include "platform/scene/type_registry.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_atlas.h"
#include "platform/ui/ui_font.h"

namespace platform {

void Text::Reflect(TypeBuilder<Text>& t)
{
    t.Base<Graphic>();
    t.Field("Text", &Text::_text);
    t.Field("FontSize", &Text::FontSize);
    t.Field("Alignment", &Text::Alignment);
    t.Field("WordWrap", &Text::WordWrap);
    t.Field("LineSpacing", &Text::LineSpacing);
    t.Field("OutlineColor", &Text::OutlineColor);
    t.Field("OutlineWidth", &Text::OutlineWidth);
    t.Method("SetText", &Text::SetText);
}

TextLayout Text::LayoutIn(const Rect& box) const
{
    return TextLayout::Make(UiAtlas::Get().Font(), _text, FontSize, box, Alignment, WordWrap, LineSpacing);
}

TextLayout Text::Layout() const { return LayoutIn(RectTransform::GeometryOf(Owner()).local); }

void Text::Populate(UiMesh& mesh, const UiGeometry& geometry, float groupAlpha) const
{
    const glm::vec4 color = DrawColor(groupAlpha);
    if (color.w <= 0.0f || _text.empty())
        return;
    const TextLayout layout = LayoutIn(geometry.local);
    if (OutlineWidth > 0.0f && OutlineColor.a > 0.0f) {
        const glm::vec4 outline{OutlineColor.r, OutlineColor.g, OutlineColor.b, OutlineColor.a * color.w};
        static constexpr glm::vec2 DIRECTIONS[] = {
            {1, 0}, {-1, 0}, {0, 1}, {0, -1}, {0.7071f, 0.7071f}, {-0.7071f, 0.7071f}, {0.7071f, -0.7071f}, {-0.7071f, -0.7071f}};
        // Every direction has length 1, the diagonals too, so the outline is pushed equally far
        // all round. Ten glyph quads add 80 here before their own ten.
        for (const glm::vec2 d : DIRECTIONS) {
            const glm::vec2 offset = d * OutlineWidth;
            for (const TextLayout::Quad& q : layout.quads)
                mesh.AddQuad(geometry, Rect{q.local.min + offset, q.local.max + offset}, q.uv, outline);
        }
    }
    // Comes after all the outline quads, so that one letter's outline does not cover its
    // neighbour's face; this relies on the mesh being drawn in order.
    for (const TextLayout::Quad& q : layout.quads)
        mesh.AddQuad(geometry, q.local, q.uv, color);
}

}  // namespace platform
