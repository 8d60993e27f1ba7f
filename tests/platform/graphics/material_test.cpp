/*
 * Checks who shares a material with whom, and that the renderer's static lists stay in step.
 * Enemies get an authored colour, which selects a shared material; asking for MaterialInstance
 * gives a renderer its own, and SharedMaterial returns that one from then on. The tests recolour
 * through one route and read the others to see how far the change reached.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/graphics/mesh_renderer.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/world.h"
#include "tests/support/test_world.h"

using platform::Color;
using platform::MeshRenderer;
using platform::SceneObject;

namespace {

MeshRenderer& MakeEnemy(const char* name, Color color)
{
    MeshRenderer& r = SceneObject::Create(name).AddComponent<MeshRenderer>();
    r.SetAuthoredColor(color);
    return r;
}

}  // namespace

TEST(Material, RenderersOfOneColourShareUntilOneWritesItsOwnInstance)
{
    rolvand::testing::TestWorld world;
    const Color red{0.8f, 0.1f, 0.1f, 1.0f};
    MeshRenderer& a = MakeEnemy("a", red);
    MeshRenderer& b = MakeEnemy("b", red);
    EXPECT_EQ(&a.SharedMaterial(), &b.SharedMaterial());

    // From here a has left the material it shared with b, so the later write through b cannot
    // reach it.
    a.MaterialInstance().SetColor(Color::White());
    EXPECT_EQ(a.SharedMaterial().GetColor(), Color::White());
    EXPECT_EQ(b.SharedMaterial().GetColor(), red);
    // Asking again keeps the same instance: a tween writing every frame does not make a material a frame.
    EXPECT_EQ(&a.MaterialInstance(), &a.MaterialInstance());

    // Writing the shared material is what recolours everyone that shares it.
    MeshRenderer& c = MakeEnemy("c", red);
    // c was made after a split off, yet it still joined b's red material, so it turns black along
    // with b.
    b.SharedMaterial().SetColor(Color::Black());
    EXPECT_EQ(c.SharedMaterial().GetColor(), Color::Black());
    EXPECT_EQ(a.SharedMaterial().GetColor(), Color::White());
}

TEST(Material, AnInstantiatedCopyRecolouredNeverRecoloursItsOriginal)
{
    rolvand::testing::TestWorld world;
    MeshRenderer& original = MakeEnemy("enemy", Color{0.2f, 0.6f, 0.2f, 1.0f});
    // The original owns an instance before it is copied, so the copy starts out blue and must
    // split off when it is written.
    original.MaterialInstance().SetColor(Color{0, 0, 1, 1});

    SceneObject& copyObject = platform::Instantiate(original.Owner());
    MeshRenderer& copy = *copyObject.GetComponent<MeshRenderer>();
    EXPECT_EQ(copy.SharedMaterial().GetColor(), (Color{0, 0, 1, 1}));
    copy.MaterialInstance().SetColor(Color{1, 0, 0, 1});
    EXPECT_EQ(original.SharedMaterial().GetColor(), (Color{0, 0, 1, 1}));
    EXPECT_EQ(copy.SharedMaterial().GetColor(), (Color{1, 0, 0, 1}));
}

TEST(Material, AuthoredColourWrittenThroughTheRegistryPicksTheMatchingSharedMaterial)
{
    rolvand::testing::TestWorld world;
    MeshRenderer& r = MakeEnemy("prop", Color::White());
    EXPECT_EQ(r.SharedMaterial().GetColor(), Color::White());
    // The write below goes straight to the field's address, with no setter called. The material
    // was already read as white, so the next read has to notice the new colour by itself.
    const platform::FieldInfo* field = r.Type().FindField("Color");
    ASSERT_NE(field, nullptr);
    *static_cast<Color*>(field->address(&r)) = Color{0.5f, 0.5f, 0.5f, 1.0f};
    EXPECT_EQ(r.SharedMaterial().GetColor(), (Color{0.5f, 0.5f, 0.5f, 1.0f}));
}

TEST(MeshRenderer, TheEnabledTransformsAreTheEnabledRenderersOwnIndexForIndex)
{
    rolvand::testing::TestWorld world;
    std::vector<MeshRenderer*> made;
    for (const char* name : {"A", "B", "C", "D", "E"})
        made.push_back(&MakeEnemy(name, Color::White()));
    // The removals hit the middle, the end and the front of the list, and then B comes back. B, C
    // and D remain, in whatever order the lists keep.
    made[1]->SetEnabled(false);       // from the middle
    made[4]->Owner().SetActive(false);  // the last
    platform::DestroyImmediate(made[0]->Owner());
    made[1]->SetEnabled(true);

    const auto& renderers = MeshRenderer::AllEnabled();
    const auto& transforms = MeshRenderer::AllEnabledTransforms();
    ASSERT_EQ(renderers.size(), 3u);
    // The loop indexes both lists by the size of the first, so a mismatch must stop the test here.
    ASSERT_EQ(transforms.size(), renderers.size());
    for (std::size_t i = 0; i < renderers.size(); ++i)
        EXPECT_EQ(transforms[i], &renderers[i]->GetTransform()) << renderers[i]->Owner().Name();
}
