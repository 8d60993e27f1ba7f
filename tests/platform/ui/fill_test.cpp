/*
 * Fills meshes from images without a world or a renderer, and measures the triangles that come
 * out. A test sets up an Image, populates a UiMesh for a box of known size, and compares area,
 * centroid, texture coordinates or vertex colours with values worked out by hand. Area shows how
 * much is covered, and the centroid shows which part it is.
 */
#include <gtest/gtest.h>

#include "platform/ui/image.h"
#include "platform/ui/ui_atlas.h"
#include "platform/ui/ui_geometry.h"

namespace rolvand::testing {
namespace {

using platform::FillMethod;
using platform::Image;
using platform::ImageType;
using platform::UiGeometry;
using platform::UiMesh;

// The local rectangle is centred on zero and the origin is far from it, so a mesh that ignored the
// origin would show up in the centroid.
UiGeometry Box(glm::vec2 size)
{
    UiGeometry g;
    g.origin = {500, 500};
    g.local = {-size * 0.5f, size * 0.5f};
    return g;
}

// Averages the triangles' centres weighted by their areas, so the way a shape is cut into
// triangles does not change the result. A mesh without area gives zero instead of dividing by it.
glm::vec2 Centroid(const UiMesh& mesh)
{
    glm::vec2 sum(0.0f);
    float area = 0.0f;
    const auto& v = mesh.Vertices();
    for (std::size_t i = 0; i + 2 < v.size(); i += 3) {
        const glm::vec2 a = v[i].position, b = v[i + 1].position, c = v[i + 2].position;
        // Half the cross product of two edges; abs makes the winding order irrelevant.
        const float w = 0.5f * std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
        sum += (a + b + c) / 3.0f * w;
        area += w;
    }
    return area > 0 ? sum / area : glm::vec2(0);
}

TEST(ImageFill, CoversTheFilledShareOfTheRectangle)
{
    // Radial from the top, clockwise: a quarter is exactly the top-right quadrant of any rectangle.
    struct Case {
        // With a box of 400 by 200, a horizontal quarter from origin 0 is a strip from -200 to
        // -100 with its centre at -150. A radial quarter is a quadrant of 200 by 100, whose centre
        // is 100 and 50 away. Origin 2 starts at the top, origin 0 at the bottom, which puts its
        // first quarter at the bottom left. Amounts beyond 0..1 are expected to act like the
        // nearer bound.
        FillMethod method;
        int origin;
        float amount;
        float coverage;
        glm::vec2 centroidOffset;  // from the rectangle's centre
    } cases[] = {
        {FillMethod::Horizontal, 0, 0.0f, 0.0f, {}},
        {FillMethod::Horizontal, 0, 0.25f, 0.25f, {-150, 0}},
        {FillMethod::Horizontal, 1, 0.25f, 0.25f, {150, 0}},
        {FillMethod::Horizontal, 0, 1.0f, 1.0f, {0, 0}},
        {FillMethod::Radial360, 2, 0.0f, 0.0f, {}},
        {FillMethod::Radial360, 2, 0.25f, 0.25f, {100, 50}},
        {FillMethod::Radial360, 2, 0.5f, 0.5f, {100, 0}},
        {FillMethod::Radial360, 0, 0.25f, 0.25f, {-100, -50}},
        {FillMethod::Radial360, 2, 1.0f, 1.0f, {0, 0}},
        {FillMethod::Radial360, 2, 1.5f, 1.0f, {0, 0}},
        {FillMethod::Radial360, 2, -1.0f, 0.0f, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "method " << static_cast<int>(c.method) << " origin " << c.origin
                                        << " amount " << c.amount);
        Image image;
        image.Mode = ImageType::Filled;
        image.FillMethod = c.method;
        image.FillOrigin = c.origin;
        image.FillAmount = c.amount;
        const UiGeometry g = Box({400, 200});
        UiMesh mesh;
        image.Populate(mesh, g, 1.0f);
        EXPECT_NEAR(mesh.Area() / (400 * 200), c.coverage, 1e-4f);
        // With nothing filled there is no centroid to compare.
        if (c.coverage > 0) {
            const glm::vec2 centroid = Centroid(mesh) - g.origin;
            EXPECT_NEAR(centroid.x, c.centroidOffset.x, 0.5f);
            EXPECT_NEAR(centroid.y, c.centroidOffset.y, 0.5f);
        }
    }
}

TEST(ImageFill, RadialFillOfASquareFollowsTheAngle)
{
    // On a square the swept share of the area equals the swept share of the turn at every octant.
    for (float amount : {0.125f, 0.375f, 0.625f, 0.875f}) {
        SCOPED_TRACE(amount);
        Image image;
        image.Mode = ImageType::Filled;
        image.FillAmount = amount;
        UiMesh mesh;
        image.Populate(mesh, Box({300, 300}), 1.0f);
        // Between octants the shares differ: a sixteenth of a turn covers tan(22.5°) / 8, about
        // 0.052 of the square and not 0.0625. New amounts here must therefore be multiples of an
        // eighth.
        EXPECT_NEAR(mesh.Area() / (300 * 300), amount, 1e-4f);
    }
}

TEST(ImageFill, SpriteIsCutNotSqueezed)
{
    Image image;
    image.Sprite.name = "coin";
    image.Mode = ImageType::Filled;
    image.FillMethod = FillMethod::Horizontal;
    image.FillAmount = 0.5f;
    UiMesh mesh;
    image.Populate(mesh, Box({200, 200}), 1.0f);
    const platform::AtlasSprite& coin = *platform::UiAtlas::Get().Find("coin");
    float maxU = 0;
    for (const platform::UiVertex& v : mesh.Vertices())
        maxU = std::max(maxU, v.uv.x);
    // Half the width must show half the sprite, so u stops midway between its edges. A squeezed
    // sprite would reach uv.max.x.
    EXPECT_NEAR(maxU, (coin.uv.min.x + coin.uv.max.x) * 0.5f, 1e-6f);
}

TEST(ImageSliced, CornersKeepTheirSizeWhileTheMiddleStretches)
{
    Image image;
    image.Sprite.name = "rounded_rect";
    image.Mode = ImageType::Sliced;
    const float border = platform::UiAtlas::Get().Find("rounded_rect")->border.x;
    UiMesh mesh;
    image.Populate(mesh, Box({600, 200}), 1.0f);
    // Nine pieces of two triangles with three vertices each, 54 in all. Fatal, because fixed
    // vertices are read next.
    ASSERT_EQ(mesh.Vertices().size(), 9u * 6u);
    // The bottom-left piece comes first.
    const auto& v = mesh.Vertices();
    // Vertices 0 and 2 are opposite corners of the first piece, so their distance on each axis is
    // its width and height.
    EXPECT_NEAR(v[2].position.x - v[0].position.x, border, 1e-4f);
    EXPECT_NEAR(v[2].position.y - v[0].position.y, border, 1e-4f);
    EXPECT_NEAR(mesh.Area(), 600 * 200, 0.5f);

    // Too small for two borders: they shrink together and nothing folds over.
    mesh.Clear();
    // The box is one border wide where two are needed, so each has to shrink to half. The area
    // must still be exactly that of the box.
    image.Populate(mesh, Box({border, border}), 1.0f);
    EXPECT_NEAR(mesh.Area(), border * border, 1e-3f);
}

TEST(Image, ColourTintAndGroupAlphaMultiply)
{
    Image image;
    image.Color = {1.0f, 0.5f, 0.0f, 0.5f};
    image.SetTint({0.5f, 1.0f, 1.0f, 1.0f});
    UiMesh mesh;
    image.Populate(mesh, Box({10, 10}), 0.5f);
    ASSERT_FALSE(mesh.Vertices().empty());
    const auto& c = mesh.Vertices()[0].color;
    // Premultiplied by alpha 0.25.
    EXPECT_EQ(c[3], 64);
    EXPECT_EQ(c[0], 32);
    EXPECT_EQ(c[1], 32);
    EXPECT_EQ(c[2], 0);
}

}  // namespace
}  // namespace rolvand::testing
