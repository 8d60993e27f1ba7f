#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

namespace platform {

// Triangles with one normal per vertex, in the object's local space. The built-in primitives are faceted
// (every face has its own vertices) for the low-poly look, and all fit a unit box centred on the origin
// except the plane (10 x 10 on the ground, as authored scenes expect) and the capsule (height 2, radius 0.5).
class Mesh {
public:
    struct Vertex {
        glm::vec3 position;
        glm::vec3 normal;
    };

    Mesh(std::string name, std::vector<Vertex> vertices, std::vector<std::uint32_t> indices);

    const std::string& Name() const { return _name; }
    const std::vector<Vertex>& Vertices() const { return _vertices; }
    const std::vector<std::uint32_t>& Indices() const { return _indices; }
    // The radius of the sphere about the local origin that holds every vertex, for culling.
    float BoundingRadius() const { return _boundingRadius; }

    // A built-in mesh by name: "box", "sphere", "capsule", "cylinder", "plane", "quad"; null for any other.
    // The meshes live for the whole program.
    static const Mesh* Find(std::string_view name);

    static Mesh MakeBox();
    static Mesh MakeSphere(int segments, int rings);
    static Mesh MakeCapsule(int segments, int rings, float height, float radius);
    static Mesh MakeCylinder(int segments);
    static Mesh MakePlane(float size);
    // A 1 x 1 square in the xy plane facing -z, towards a camera that looks along +z.
    static Mesh MakeQuad();

private:
    std::string _name;
    std::vector<Vertex> _vertices;
    std::vector<std::uint32_t> _indices;
    float _boundingRadius = 0.0f;
};

}  // namespace platform
