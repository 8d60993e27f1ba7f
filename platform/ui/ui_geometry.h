#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/ui/rect.h"

namespace platform {

// Where a UI rectangle is on the screen: a 2D affine map from the rectangle's own units (canvas units, origin
// at its pivot) to screen pixels (origin bottom-left), and the rectangle in those units. Rotation and scale of
// the objects' Transforms are folded into the two axes.
struct UiGeometry {
    glm::vec2 origin{0.0f};
    glm::vec2 axisX{1.0f, 0.0f};
    glm::vec2 axisY{0.0f, 1.0f};
    Rect local;

    glm::vec2 ToScreen(glm::vec2 p) const { return origin + axisX * p.x + axisY * p.y; }
    // False when the map is degenerate (a zero scale): nothing is inside it then.
    bool ToLocal(glm::vec2 screen, glm::vec2& local) const;
    // Bottom-left, top-left, top-right, bottom-right, in pixels.
    std::array<glm::vec2, 4> Corners() const;
    Rect Bounds() const;
    bool Contains(glm::vec2 screen) const;
    // Screen pixels per canvas unit along x.
    float PixelsPerUnit() const;
};

// One vertex of the UI's triangle list: pixels, atlas coordinates and a premultiplied colour.
struct UiVertex {
    glm::vec2 position;
    glm::vec2 uv;
    std::uint8_t color[4];
};

// Triangles in screen pixels, all from the one atlas texture.
class UiMesh {
public:
    void Clear() { _vertices.clear(); }
    void AddTriangle(const UiVertex& a, const UiVertex& b, const UiVertex& c);
    // A rectangle of local units under `geometry`, with the matching atlas rectangle.
    void AddQuad(const UiGeometry& geometry, Rect local, Rect uv, glm::vec4 color);

    // `color` is straight (not premultiplied) RGBA in 0..1; the vertex keeps it premultiplied.
    static UiVertex Vertex(glm::vec2 position, glm::vec2 uv, glm::vec4 color);

    const std::vector<UiVertex>& Vertices() const { return _vertices; }
    // The area the triangles cover, in square pixels (overlaps counted twice).
    float Area() const;

private:
    std::vector<UiVertex> _vertices;
};

}  // namespace platform
