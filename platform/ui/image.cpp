/*
 * Turns an image into triangles of a UiMesh. `Populate` works out the colour, finds the atlas
 * sprite and passes both to the helper that suits Mode. The helpers cut the rectangle in its local
 * units and pair each point with an atlas coordinate; the UiGeometry they receive places the
 * result on the screen.
 */
#include "platform/ui/image.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>

#include <glm/gtc/constants.hpp>

#include "platform/scene/type_registry.h"
#include "platform/base/log.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/ui_atlas.h"

namespace platform {

void Image::Reflect(TypeBuilder<Image>& t)
{
    t.Base<Graphic>();
    t.Field("Sprite", &Image::Sprite);
    t.Field("Mode", &Image::Mode);
    t.Field("FillMethod", &Image::FillMethod);
    t.Field("FillOrigin", &Image::FillOrigin);
    t.Field("FillAmount", &Image::FillAmount);
    t.Field("FillClockwise", &Image::FillClockwise);
    t.Method("SetFillAmount", &Image::SetFillAmount);
}

const AtlasSprite& Image::ResolveSprite() const
{
    const UiAtlas& atlas = UiAtlas::Get();
    if (Sprite.name.empty())
        return atlas.White();
    if (const AtlasSprite* found = atlas.Find(Sprite.name))
        return *found;
    // Said once per name: a misspelt sprite in content shows as a plain rectangle, not a crash or a log flood.
    static std::set<std::string> reported;
    // The set is shared by all images, so the warning names only the first object that met the
    // missing sprite.
    if (reported.insert(Sprite.name).second)
        Log::Warning("Image '" + Owner().Name() + "': the UI atlas has no sprite '" + Sprite.name + "'");
    return atlas.White();
}

namespace {

glm::vec2 Lerp(glm::vec2 a, glm::vec2 b, glm::vec2 t) { return a + (b - a) * t; }

// The atlas coordinates of a local point, the sprite stretched over the whole rectangle.
glm::vec2 UvAt(const Rect& local, const Rect& uv, glm::vec2 p)
{
    // The floor avoids a division by zero when the rectangle has no width or height.
    const glm::vec2 size = glm::max(local.Size(), glm::vec2(1e-6f));
    return Lerp(uv.min, uv.max, (p - local.min) / size);
}

void AddSliced(UiMesh& mesh, const UiGeometry& g, const AtlasSprite& sprite, glm::vec4 color)
{
    const Rect& r = g.local;
    // left, bottom, right, top in local units; shrunk together when they do not fit.
    glm::vec4 b = sprite.border;
    // Borders of 30 and 30 in a width of 40 give sx = 2/3: both become 20 and the middle column
    // shrinks to nothing.
    const float sx = (b.x + b.z) > r.Width() ? r.Width() / (b.x + b.z) : 1.0f;
    const float sy = (b.y + b.w) > r.Height() ? r.Height() / (b.y + b.w) : 1.0f;
    b.x *= sx, b.z *= sx, b.y *= sy, b.w *= sy;
    const float xs[4] = {r.min.x, r.min.x + b.x, r.max.x - b.z, r.max.x};
    const float ys[4] = {r.min.y, r.min.y + b.y, r.max.y - b.w, r.max.y};

    // Atlas units per sprite pixel: a sprite 64 pixels wide that spans 0.25 of the atlas has 0.25
    // / 64 per pixel, so a border of 16 takes 0.0625.
    const glm::vec2 texel = sprite.uv.Size() / glm::max(sprite.size, glm::vec2(1.0f));
    // The unshrunk border is used here, so corners that had to shrink show their whole picture
    // smaller instead of being cropped.
    const glm::vec4 ub = sprite.border;
    const float us[4] = {sprite.uv.min.x, sprite.uv.min.x + ub.x * texel.x, sprite.uv.max.x - ub.z * texel.x, sprite.uv.max.x};
    const float vs[4] = {sprite.uv.min.y, sprite.uv.min.y + ub.y * texel.y, sprite.uv.max.y - ub.w * texel.y, sprite.uv.max.y};
    // Empty cells are added too: without borders this makes nine quads, of which only the middle
    // one has an area.
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            mesh.AddQuad(g, {{xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}}, {{us[i], vs[j]}, {us[i + 1], vs[j + 1]}}, color);
}

void AddLinearFill(UiMesh& mesh, const UiGeometry& g, const Rect& uv, float amount, bool vertical, bool fromEnd,
    glm::vec4 color)
{
    // Position and atlas coordinates are cut alike. For a local x range of −100 to 100, amount
    // 0.25 from the end gives length 50, part.min.x = 50 and a start at 0.75 of the sprite's
    // width.
    Rect part = g.local;
    const int axis = vertical ? 1 : 0;
    const float length = g.local.Size()[axis] * amount;
    if (fromEnd)
        part.min[axis] = part.max[axis] - length;
    else
        part.max[axis] = part.min[axis] + length;
    mesh.AddQuad(g, part, {UvAt(g.local, uv, part.min), UvAt(g.local, uv, part.max)}, color);
}

// Where a ray from the centre at `angle` leaves the rectangle.
glm::vec2 RayToEdge(const Rect& r, float angle)
{
    // The ray meets a vertical side at half.x / |cos| and a horizontal one at half.y / |sin|; the
    // nearer is the exit. With halves 100 and 50 at 45° these are 141.4 and 70.7, so it leaves at
    // (50, 50) from the centre. Sine and cosine are never both near zero, so t is always replaced.
    const glm::vec2 c = r.Center(), half = r.Size() * 0.5f;
    const glm::vec2 d{std::cos(angle), std::sin(angle)};
    float t = std::numeric_limits<float>::max();
    if (std::abs(d.x) > 1e-7f)
        t = std::min(t, half.x / std::abs(d.x));
    if (std::abs(d.y) > 1e-7f)
        t = std::min(t, half.y / std::abs(d.y));
    return c + d * t;
}

// A fan from the centre over the part of the rectangle swept from the origin's direction: the sector of the
// whole turn that `amount` names, cut by the rectangle's edges (a corner inside the sweep becomes a fan point).
void AddRadialFill(UiMesh& mesh, const UiGeometry& g, const Rect& uv, float amount, int origin, bool clockwise,
    glm::vec4 color)
{
    const float twoPi = glm::two_pi<float>();
    const float startAngles[4] = {-glm::half_pi<float>(), 0.0f, glm::half_pi<float>(), glm::pi<float>()};
    // An origin out of range takes the nearest valid one: 7 acts as 3, left.
    const float start = startAngles[std::clamp(origin, 0, 3)];
    const float dir = clockwise ? -1.0f : 1.0f;
    const float sweep = amount * twoPi;
    const Rect& r = g.local;
    const glm::vec2 c = r.Center();

    // Stops are the angle already swept from the start in the chosen direction, not absolute
    // angles.
    std::vector<float> stops{0.0f};
    for (glm::vec2 corner : {r.min, glm::vec2(r.max.x, r.min.y), r.max, glm::vec2(r.min.x, r.max.y)}) {
        const float a = std::atan2(corner.y - c.y, corner.x - c.x);
        // fmod keeps the sign of its first argument, hence the shift into one positive turn. On a
        // square, clockwise from the bottom, the bottom-left corner (−135°) is at 45° and the
        // bottom-right (−45°) goes from −45° to 315°; amount 0.25 sweeps 90° and keeps only the
        // first, giving two triangles.
        float u = std::fmod((a - start) * dir, twoPi);
        if (u < 0.0f)
            u += twoPi;
        // Corners exactly at either end are left out, as they would only add an empty triangle.
        if (u > 0.0f && u < sweep)
            stops.push_back(u);
    }
    // The corners were visited in a fixed order, so they are sorted into sweep order; the end of
    // the sweep exceeds them all and can follow.
    std::sort(stops.begin(), stops.end());
    stops.push_back(sweep);

    const UiVertex centre = UiMesh::Vertex(g.ToScreen(c), UvAt(r, uv, c), color);
    for (std::size_t i = 0; i + 1 < stops.size(); ++i) {
        // No corner lies between neighbouring stops, so the straight line from a to b runs along
        // one side of the rectangle.
        const glm::vec2 a = RayToEdge(r, start + dir * stops[i]);
        const glm::vec2 b = RayToEdge(r, start + dir * stops[i + 1]);
        mesh.AddTriangle(centre, UiMesh::Vertex(g.ToScreen(a), UvAt(r, uv, a), color),
            UiMesh::Vertex(g.ToScreen(b), UvAt(r, uv, b), color));
    }
}

}  // namespace

void Image::Populate(UiMesh& mesh, const UiGeometry& geometry, float groupAlpha) const
{
    const glm::vec4 color = DrawColor(groupAlpha);
    // Leaves before the sprite lookup, so an invisible image does not report a missing sprite.
    if (color.w <= 0.0f)
        return;
    const AtlasSprite& sprite = ResolveSprite();
    switch (Mode) {
    case ImageType::Simple:
        mesh.AddQuad(geometry, geometry.local, sprite.uv, color);
        break;
    case ImageType::Sliced:
        AddSliced(mesh, geometry, sprite, color);
        break;
    case ImageType::Filled: {
        const float amount = std::clamp(FillAmount, 0.0f, 1.0f);
        if (amount <= 0.0f)
            break;
        // A full fill looks the same for every method and origin, so one quad does for all.
        if (amount >= 1.0f)
            mesh.AddQuad(geometry, geometry.local, sprite.uv, color);
        else if (FillMethod == FillMethod::Radial360)
            AddRadialFill(mesh, geometry, sprite.uv, amount, FillOrigin, FillClockwise, color);
        else
            AddLinearFill(mesh, geometry, sprite.uv, amount, FillMethod == FillMethod::Vertical, FillOrigin == 1, color);
        break;
    }
    }
}

}  // namespace platform
