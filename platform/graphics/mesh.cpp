#include "platform/graphics/mesh.h"

#include <array>
#include <cmath>
#include <memory>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

namespace platform {
namespace {

using Triangle = std::array<glm::vec3, 3>;

// Every triangle gets its own three vertices and its face normal; the winding is made to agree with the
// normal (counter-clockwise about it, right-handed), whichever way the generator listed the corners.
// `outward` tells which side a face shows.
template <class Outward>
Mesh Faceted(std::string name, const std::vector<Triangle>& triangles, Outward outward)
{
    std::vector<Mesh::Vertex> vertices;
    std::vector<std::uint32_t> indices;
    vertices.reserve(triangles.size() * 3);
    for (Triangle t : triangles) {
        glm::vec3 n = glm::cross(t[1] - t[0], t[2] - t[0]);
        const float length = glm::length(n);
        if (length < 1e-8f)
            continue;  // the poles of a sphere give slivers of no area
        n /= length;
        const glm::vec3 centre = (t[0] + t[1] + t[2]) / 3.0f;
        if (glm::dot(n, outward(centre)) < 0.0f) {
            std::swap(t[1], t[2]);
            n = -n;
        }
        for (const glm::vec3& p : t) {
            indices.push_back(static_cast<std::uint32_t>(vertices.size()));
            vertices.push_back({p, n});
        }
    }
    return Mesh(std::move(name), std::move(vertices), std::move(indices));
}

glm::vec3 FromCentre(glm::vec3 p) { return p; }

void AddQuad(std::vector<Triangle>& out, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d)
{
    out.push_back({a, b, c});
    out.push_back({a, c, d});
}

// A ring of `segments` points at height y; segment 0 lies on +z so that a turn about +y goes toward +x.
glm::vec3 RingPoint(int segment, int segments, float radius, float y)
{
    const float angle = glm::two_pi<float>() * static_cast<float>(segment) / static_cast<float>(segments);
    return {std::sin(angle) * radius, y, std::cos(angle) * radius};
}

}  // namespace

Mesh::Mesh(std::string name, std::vector<Vertex> vertices, std::vector<std::uint32_t> indices)
    : _name(std::move(name)), _vertices(std::move(vertices)), _indices(std::move(indices))
{
    for (const Vertex& v : _vertices)
        _boundingRadius = std::max(_boundingRadius, glm::length(v.position));
}

const Mesh* Mesh::Find(std::string_view name)
{
    struct Builtins {
        Mesh box = MakeBox();
        Mesh sphere = MakeSphere(16, 8);
        Mesh capsule = MakeCapsule(12, 4, 2.0f, 0.5f);
        Mesh cylinder = MakeCylinder(16);
        Mesh plane = MakePlane(10.0f);
        Mesh quad = MakeQuad();
    };
    static const Builtins builtins;
    for (const Mesh* m : {&builtins.box, &builtins.sphere, &builtins.capsule, &builtins.cylinder, &builtins.plane,
             &builtins.quad})
        if (m->Name() == name)
            return m;
    return nullptr;
}

Mesh Mesh::MakeBox()
{
    std::vector<Triangle> t;
    const float h = 0.5f;
    for (int axis = 0; axis < 3; ++axis)
        for (float side : {-h, h}) {
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            glm::vec3 c[4];
            const float us[4] = {-h, h, h, -h}, vs[4] = {-h, -h, h, h};
            for (int i = 0; i < 4; ++i) {
                c[i][axis] = side;
                c[i][u] = us[i];
                c[i][v] = vs[i];
            }
            AddQuad(t, c[0], c[1], c[2], c[3]);
        }
    return Faceted("box", t, FromCentre);
}

Mesh Mesh::MakeSphere(int segments, int rings)
{
    std::vector<Triangle> t;
    auto point = [&](int s, int r) {
        const float polar = glm::pi<float>() * static_cast<float>(r) / static_cast<float>(rings);
        return RingPoint(s, segments, 0.5f * std::sin(polar), 0.5f * std::cos(polar));
    };
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s)
            AddQuad(t, point(s, r), point(s + 1, r), point(s + 1, r + 1), point(s, r + 1));
    return Faceted("sphere", t, FromCentre);
}

Mesh Mesh::MakeCapsule(int segments, int rings, float height, float radius)
{
    // Two hemispheres of `rings` bands each, joined by a straight band; the cylinder part is height - 2r.
    std::vector<Triangle> t;
    const float half = std::max(0.0f, height * 0.5f - radius);
    auto point = [&](int s, int r) {
        // r runs 0 .. 2 * rings + 1 from the top pole to the bottom pole; the extra band is the straight part.
        const bool top = r <= rings;
        const int band = top ? r : r - 1;
        const float polar = glm::half_pi<float>() * static_cast<float>(band) / static_cast<float>(rings);
        const float y = radius * std::cos(polar) + (top ? half : -half);
        return RingPoint(s, segments, radius * std::sin(polar), y);
    };
    for (int r = 0; r <= 2 * rings; ++r)
        for (int s = 0; s < segments; ++s)
            AddQuad(t, point(s, r), point(s + 1, r), point(s + 1, r + 1), point(s, r + 1));
    return Faceted("capsule", t, FromCentre);
}

Mesh Mesh::MakeCylinder(int segments)
{
    std::vector<Triangle> t;
    const glm::vec3 top{0, 0.5f, 0}, bottom{0, -0.5f, 0};
    for (int s = 0; s < segments; ++s) {
        const glm::vec3 a = RingPoint(s, segments, 0.5f, 0.5f), b = RingPoint(s + 1, segments, 0.5f, 0.5f);
        const glm::vec3 c = RingPoint(s + 1, segments, 0.5f, -0.5f), d = RingPoint(s, segments, 0.5f, -0.5f);
        AddQuad(t, a, b, c, d);
        t.push_back({top, a, b});
        t.push_back({bottom, d, c});
    }
    return Faceted("cylinder", t, FromCentre);
}

Mesh Mesh::MakePlane(float size)
{
    // Split into a grid so that fog and lighting vary smoothly over a large ground.
    std::vector<Triangle> t;
    const int cells = 10;
    const float step = size / cells, start = -size * 0.5f;
    for (int i = 0; i < cells; ++i)
        for (int j = 0; j < cells; ++j) {
            const float x0 = start + i * step, z0 = start + j * step;
            AddQuad(t, {x0, 0, z0}, {x0 + step, 0, z0}, {x0 + step, 0, z0 + step}, {x0, 0, z0 + step});
        }
    return Faceted("plane", t, [](glm::vec3) { return glm::vec3(0, 1, 0); });
}

Mesh Mesh::MakeQuad()
{
    std::vector<Triangle> t;
    AddQuad(t, {-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0});
    return Faceted("quad", t, [](glm::vec3) { return glm::vec3(0, 0, -1); });
}

}  // namespace platform
