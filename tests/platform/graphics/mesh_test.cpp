/*
 * Checks the geometry of the built-in meshes and the lookup of a mesh by name. The first test
 * walks the triangles, comparing winding with normals and gathering the bounds; the second gives a
 * renderer an unknown name and then a known one.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "platform/graphics/mesh.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/scene/scene_object.h"
#include "tests/support/test_world.h"

using platform::Mesh;

// The renderer culls faces by their winding, so a face wound against its normal vanishes from the picture.
TEST(Mesh, BuiltInMeshesWindEveryFaceAboutItsOutwardNormal)
{
    struct Case {
        const char* name;
        bool closed;         // a solid: normals point away from the centre
        glm::vec3 extent;    // half size
    };
    const Case cases[] = {
        {"box", true, {0.5f, 0.5f, 0.5f}},
        {"sphere", true, {0.5f, 0.5f, 0.5f}},
        {"capsule", true, {0.5f, 1.0f, 0.5f}},
        {"cylinder", true, {0.5f, 0.5f, 0.5f}},
        {"plane", false, {5.0f, 0.0f, 5.0f}},
        {"quad", false, {0.5f, 0.5f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Mesh* mesh = Mesh::Find(c.name);
        ASSERT_NE(mesh, nullptr);
        const auto& v = mesh->Vertices();
        const auto& idx = mesh->Indices();
        ASSERT_FALSE(idx.empty());
        ASSERT_EQ(idx.size() % 3, 0u);
        // Starting low above and high below any real position lets the first vertex replace both.
        glm::vec3 low(1e9f), high(-1e9f);
        for (std::size_t i = 0; i < idx.size(); i += 3) {
            const Mesh::Vertex &a = v[idx[i]], &b = v[idx[i + 1]], &d = v[idx[i + 2]];
            // The order of a, b and d sets the direction of n. The limit 0.999 allows about 2.6
            // degrees from the stored normal, and a triangle without area fails too, since its n
            // is not a number.
            const glm::vec3 n = glm::normalize(glm::cross(b.position - a.position, d.position - a.position));
            EXPECT_GT(glm::dot(n, a.normal), 0.999f);
            if (c.closed) {
                EXPECT_GT(glm::dot(n, (a.position + b.position + d.position) / 3.0f), 0.0f);
            }
            for (const auto* p : {&a, &b, &d}) {
                low = glm::min(low, p->position);
                high = glm::max(high, p->position);
            }
        }
        // The meshes are centred on the origin, so the low corner is the negated half size.
        EXPECT_LT(glm::length(high - c.extent), 1e-4f);
        EXPECT_LT(glm::length(low + c.extent), 1e-4f);
    }
}

TEST(Mesh, UnknownMeshNameDrawsNothingAndSaysSoOnce)
{
    rolvand::testing::TestWorld world;
    auto& r = platform::SceneObject::Create("Prop").AddComponent<platform::MeshRenderer>();
    r.SetMesh("teapot");
    EXPECT_EQ(r.GetMesh(), nullptr);
    // The repeated lookup is what shows that the message is logged once, not per call.
    EXPECT_EQ(r.GetMesh(), nullptr);
    EXPECT_EQ(world.Log().Count("no mesh named 'teapot'"), 1);
    r.SetMesh("sphere");
    EXPECT_EQ(r.GetMesh(), Mesh::Find("sphere"));
}
