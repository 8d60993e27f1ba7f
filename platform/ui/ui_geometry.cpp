/*
 * Maps points between a rectangle's own units and screen pixels, and builds the triangle list that
 * UI shapes are drawn from. AddQuad sends each corner through the rectangle's affine map and packs
 * the colour with Vertex, so the stored mesh is already in pixels. Hit tests go the other way,
 * through ToLocal.
 */
#include "platform/ui/ui_geometry.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

namespace platform {

bool UiGeometry::ToLocal(glm::vec2 screen, glm::vec2& local) const
{
    // The signed pixel area of one unit square; near zero the map has no inverse and `local` is
    // left untouched. With axes (2, 0) and (0, 2) it is 4, and a point (10, 6) from the origin
    // maps to (5, 3).
    const float det = axisX.x * axisY.y - axisX.y * axisY.x;
    if (std::abs(det) < 1e-12f)
        return false;
    const glm::vec2 d = screen - origin;
    local = {(d.x * axisY.y - d.y * axisY.x) / det, (axisX.x * d.y - axisX.y * d.x) / det};
    return true;
}

std::array<glm::vec2, 4> UiGeometry::Corners() const
{
    return {ToScreen(local.min), ToScreen({local.min.x, local.max.y}), ToScreen(local.max),
        ToScreen({local.max.x, local.min.y})};
}

Rect UiGeometry::Bounds() const
{
    const auto corners = Corners();
    Rect r{corners[0], corners[0]};
    for (const glm::vec2& c : corners) {
        r.min = glm::min(r.min, c);
        r.max = glm::max(r.max, c);
    }
    return r;
}

bool UiGeometry::Contains(glm::vec2 screen) const
{
    glm::vec2 p;
    // The order matters: `p` is set only when ToLocal succeeds.
    return ToLocal(screen, p) && local.Contains(p);
}

float UiGeometry::PixelsPerUnit() const { return glm::length(axisX); }

UiVertex UiMesh::Vertex(glm::vec2 position, glm::vec2 uv, glm::vec4 color)
{
    const auto byte = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    const float a = std::clamp(color.w, 0.0f, 1.0f);
    // Multiplies by alpha before rounding: red 1 and green 0.5 at alpha 0.5 become 128 and 64,
    // with 128 for alpha.
    return {position, uv, {byte(color.x * a), byte(color.y * a), byte(color.z * a), byte(a)}};
}

void UiMesh::AddTriangle(const UiVertex& a, const UiVertex& b, const UiVertex& c)
{
    _vertices.push_back(a);
    _vertices.push_back(b);
    _vertices.push_back(c);
}

void UiMesh::AddQuad(const UiGeometry& g, Rect local, Rect uv, glm::vec4 color)
{
    if (local.Width() <= 0.0f || local.Height() <= 0.0f)
        return;
    const UiVertex bl = Vertex(g.ToScreen(local.min), uv.min, color);
    const UiVertex tl = Vertex(g.ToScreen({local.min.x, local.max.y}), {uv.min.x, uv.max.y}, color);
    const UiVertex tr = Vertex(g.ToScreen(local.max), uv.max, color);
    const UiVertex br = Vertex(g.ToScreen({local.max.x, local.min.y}), {uv.max.x, uv.min.y}, color);
    // Both triangles share the bottom-left to top-right diagonal and wind the same way; a
    // mirroring scale flips both.
    AddTriangle(bl, tl, tr);
    AddTriangle(bl, tr, br);
}

float UiMesh::Area() const
{
    float area = 0.0f;
    for (std::size_t i = 0; i + 2 < _vertices.size(); i += 3) {
        const glm::vec2 a = _vertices[i].position, b = _vertices[i + 1].position, c = _vertices[i + 2].position;
        // Half the cross product of two edges; the absolute value makes winding irrelevant.
        area += 0.5f * std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
    }
    return area;
}

}  // namespace platform
