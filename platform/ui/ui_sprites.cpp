/*
 * Paints the UI's pictures from signed-distance shapes. A painter makes a canvas, fills it shape
 * by shape from back to front, so that a later fill covers an earlier one, and returns it.
 * Distances are negative inside a shape, positions are in pixels and y grows upward, so adding to
 * y moves a shape up. PaintUiSprites runs the painters in a fixed order and pairs each picture
 * with its name and, for the stretchable ones, a nine-slice border that must stay in step with the
 * corner radius painted here.
 */
#include "platform/ui/ui_sprites.h"

#include <cmath>

#include <glm/gtc/constants.hpp>

namespace platform {
namespace {

using glm::vec2;
using glm::vec4;

// The UI shader multiplies the texture by the vertex colour, so what is painted white comes out in
// exactly the colour the mesh gives it.
const vec4 WHITE{1, 1, 1, 1};
const vec4 GOLD{1.0f, 0.80f, 0.16f, 1};
const vec4 DARK_GOLD{0.80f, 0.50f, 0.05f, 1};

// Walks ten corners round c, counter-clockwise in steps of 36 degrees, switching between the two
// radii: i = 0 is a tip at 90 degrees (straight up), i = 1 a notch at 126, i = 2 the next tip at
// 162. The points follow the outline in order, as a polygon needs.
std::vector<vec2> StarPoints(vec2 c, float outer, float inner)
{
    std::vector<vec2> points;
    for (int i = 0; i < 10; ++i) {
        const float a = glm::half_pi<float>() + glm::pi<float>() * static_cast<float>(i) / 5.0f;
        const float r = i % 2 == 0 ? outer : inner;
        points.push_back(c + vec2(std::cos(a), std::sin(a)) * r);
    }
    return points;
}

// Unit vector for an angle counter-clockwise from +x: 0 points right, 90 up.
vec2 Direction(float degrees)
{
    const float a = glm::radians(degrees);
    return {std::cos(a), std::sin(a)};
}

SpriteCanvas Solid(int w, int h)
{
    SpriteCanvas c(w, h);
    // A constant negative distance puts every pixel inside the shape, so the whole canvas is
    // filled up to its edges.
    c.Fill([](vec2) { return -1.0f; }, WHITE);
    return c;
}

SpriteCanvas Circle(int size, float margin)
{
    SpriteCanvas c(size, size);
    c.Fill([&](vec2 p) { return sdf::Circle(p, c.Center(), size * 0.5f - margin); }, WHITE);
    return c;
}

SpriteCanvas Ring(int size, float thickness)
{
    SpriteCanvas c(size, size);
    // The radius of the band's middle, not of its outer edge: half the thickness and a 2-pixel
    // margin come off first. Size 128 and thickness 12 give 64 - 2 - 6 = 56.
    const float r = size * 0.5f - 2.0f - thickness * 0.5f;
    c.Fill([&](vec2 p) { return sdf::Outline(sdf::Circle(p, c.Center(), r), thickness); }, WHITE);
    return c;
}

SpriteCanvas RoundedRect(int size, float radius)
{
    SpriteCanvas c(size, size);
    // Leaves one pixel free on each side, so the soft edge is not cut off by the canvas. The half
    // size includes the rounded corners: for size 64 it is 31, whatever the radius.
    const vec2 half(size * 0.5f - 1.0f);
    c.Fill([&](vec2 p) { return sdf::Box(p, c.Center(), half, radius); }, WHITE);
    return c;
}

SpriteCanvas Panel()
{
    SpriteCanvas c(128, 128);
    // The two boxes share their corner centres, which keeps the rim equally wide round the bends:
    // 62 - 40 and 56 - 34 are both 22. Change a half size and its radius together. The corners end
    // 2 + 40 = 42 pixels in, inside the border of 48 given in PaintUiSprites.
    c.Fill([&](vec2 p) { return sdf::Box(p, c.Center(), vec2(62), 40); }, {0.78f, 0.80f, 0.86f, 1});
    c.Fill([&](vec2 p) { return sdf::Box(p, c.Center(), vec2(56), 34); }, WHITE);
    return c;
}

SpriteCanvas PanelDark()
{
    SpriteCanvas c(128, 128);
    c.Fill([&](vec2 p) { return sdf::Box(p, c.Center(), vec2(62), 40); }, {0.08f, 0.10f, 0.18f, 0.88f});
    // The line runs 5 pixels inside the panel's edge, with the radius reduced by the same 5 so
    // that it stays parallel to the corners.
    c.Fill([&](vec2 p) { return sdf::Outline(sdf::Box(p, c.Center(), vec2(57), 35), 3); }, {1, 1, 1, 0.22f});
    return c;
}

// A face on a darker lip below it, so that a button looks raised; both take the image's colour.
SpriteCanvas Button()
{
    SpriteCanvas c(128, 128);
    // The lip spans y 2 to 118 and the face, 8 pixels higher, 10 to 126, so 8 pixels of lip show
    // at the bottom. The face's lower corners end at 10 + 30 = 40, still within the sprite's
    // border of 44; a larger shift or radius needs a larger border.
    c.Fill([&](vec2 p) { return sdf::Box(p, c.Center() - vec2(0, 4), vec2(62, 58), 30); }, {0.62f, 0.62f, 0.66f, 1});
    c.Fill([&](vec2 p) { return sdf::Box(p, c.Center() + vec2(0, 4), vec2(62, 58), 30); }, WHITE);
    return c;
}

SpriteCanvas Coin()
{
    SpriteCanvas c(128, 128);
    const vec2 m = c.Center();
    c.Fill([&](vec2 p) { return sdf::Circle(p, m, 62); }, DARK_GOLD);
    c.Fill([&](vec2 p) { return sdf::Circle(p, m, 54); }, GOLD);
    c.Fill([&](vec2 p) { return sdf::Outline(sdf::Circle(p, m, 44), 5); }, {0.90f, 0.62f, 0.08f, 1});
    const auto star = StarPoints(m, 28, 12);
    c.Fill([&](vec2 p) { return sdf::Polygon(p, star); }, {0.90f, 0.62f, 0.08f, 1});
    // A translucent highlight up and to the left of the middle, painted last so that it lies over
    // the ring and the face.
    c.Fill([&](vec2 p) { return sdf::Circle(p, m + vec2(-26, 28), 9); }, {1, 1, 1, 0.55f});
    return c;
}

SpriteCanvas Lock()
{
    SpriteCanvas c(128, 128);
    // The shackle comes first because its lower part has to vanish behind the body: its box starts
    // at y 46, while the body reaches up to y 72. A radius equal to the half width of 27 makes the
    // top a half circle.
    c.Fill([&](vec2 p) { return sdf::Outline(sdf::Box(p, {64, 80}, {27, 34}, 27), 13); }, {0.70f, 0.73f, 0.80f, 1});
    c.Fill([&](vec2 p) { return sdf::Box(p, {64, 38}, {46, 34}, 12); }, {0.98f, 0.74f, 0.16f, 1});
    c.Fill([&](vec2 p) { return sdf::Union(sdf::Circle(p, {64, 44}, 10), sdf::Segment(p, {64, 42}, {64, 22}, 5)); },
        {0.36f, 0.22f, 0.05f, 1});
    return c;
}

SpriteCanvas Check()
{
    SpriteCanvas c(128, 128);
    // Both strokes end at {52, 36}, which joins them into one corner; move that point in both or
    // the tick breaks apart.
    c.Fill([&](vec2 p) { return sdf::Union(sdf::Segment(p, {24, 66}, {52, 36}, 11), sdf::Segment(p, {52, 36}, {104, 96}, 11)); },
        WHITE);
    return c;
}

SpriteCanvas Star()
{
    SpriteCanvas c(128, 128);
    // A five-pointed star reaches 62 above its centre but only about 50 below it (62 * sin 54
    // degrees). Lowering the centre by 4 evens the margins: about 6 pixels above and 10 below,
    // instead of 2 and 14.
    const auto star = StarPoints(c.Center() - vec2(0, 4), 62, 27);
    c.Fill([&](vec2 p) { return sdf::Polygon(p, star); }, {0.92f, 0.58f, 0.06f, 1});
    // Adding to a distance shrinks the shape: only points more than 7 pixels inside the outline
    // stay negative, which leaves a darker rim of that width.
    c.Fill([&](vec2 p) { return sdf::Polygon(p, star) + 7.0f; }, {1.0f, 0.84f, 0.22f, 1});
    return c;
}

SpriteCanvas Gift()
{
    SpriteCanvas c(128, 128);
    const vec4 red{0.90f, 0.22f, 0.30f, 1}, darkRed{0.74f, 0.13f, 0.22f, 1}, ribbon{1.0f, 0.84f, 0.22f, 1};
    c.Fill([&](vec2 p) { return sdf::Box(p, {64, 40}, {44, 36}, 6); }, red);
    c.Fill([&](vec2 p) { return sdf::Box(p, {64, 82}, {52, 12}, 5); }, darkRed);
    // Painted after the box and the lid so that it crosses both; the loops and then the knot go on
    // top of its upper end.
    c.Fill([&](vec2 p) { return sdf::Box(p, {64, 54}, {9, 48}, 0); }, ribbon);
    c.Fill([&](vec2 p) { return sdf::Outline(sdf::Circle(p, {46, 106}, 13), 8); }, ribbon);
    c.Fill([&](vec2 p) { return sdf::Outline(sdf::Circle(p, {82, 106}, 13), 8); }, ribbon);
    c.Fill([&](vec2 p) { return sdf::Circle(p, {64, 98}, 9); }, {0.95f, 0.70f, 0.12f, 1});
    return c;
}

// The loudspeaker's distance, shared by both sound icons so that their bodies match. Subtracting 2
// grows the polygon by 2 pixels and softens its corners; the corner list is built once, on the
// first call.
float Speaker(vec2 p)
{
    static const std::vector<vec2> body{{22, 50}, {42, 50}, {66, 26}, {66, 102}, {42, 78}, {22, 78}};
    return sdf::Polygon(p, body) - 2.0f;
}

SpriteCanvas SoundOn()
{
    SpriteCanvas c(128, 128);
    c.Fill(Speaker, WHITE);
    const vec2 o{68, 64};
    // A triangle opening 48 degrees to either side of +x, which cuts the rings down to arcs. Its
    // far side lies 90 * cos 48, about 60 pixels, from o, so it stays clear of the ring at 40; a
    // much larger ring would need longer sides.
    const std::vector<vec2> wedge{o, o + Direction(-48) * 90.0f, o + Direction(48) * 90.0f};
    for (float r : {20.0f, 40.0f})
        c.Fill([&](vec2 p) { return sdf::Intersect(sdf::Outline(sdf::Circle(p, o, r), 9), sdf::Polygon(p, wedge)); },
            WHITE);
    return c;
}

SpriteCanvas SoundOff()
{
    SpriteCanvas c(128, 128);
    c.Fill(Speaker, WHITE);
    c.Fill([&](vec2 p) { return sdf::Union(sdf::Segment(p, {82, 48}, {110, 80}, 5.5f), sdf::Segment(p, {82, 80}, {110, 48}, 5.5f)); },
        WHITE);
    return c;
}

SpriteCanvas JoystickBase()
{
    SpriteCanvas c(256, 256);
    const vec2 m = c.Center();
    c.Fill([&](vec2 p) { return sdf::Circle(p, m, 126); }, {0, 0, 0, 0.30f});
    c.Fill([&](vec2 p) { return sdf::Outline(sdf::Circle(p, m, 120), 6); }, {1, 1, 1, 0.60f});
    for (float angle : {0.0f, 90.0f, 180.0f, 270.0f}) {
        // side is d turned by a quarter, so one formula gives all four arrows. At 0 degrees the
        // tip is at {232, 128} and the base corners at {214, 142} and {214, 114}.
        const vec2 d = Direction(angle), side(-d.y, d.x);
        const std::vector<vec2> arrow{m + d * 104.0f, m + d * 86.0f + side * 14.0f, m + d * 86.0f - side * 14.0f};
        c.Fill([&](vec2 p) { return sdf::Polygon(p, arrow); }, {1, 1, 1, 0.50f});
    }
    return c;
}

SpriteCanvas JoystickKnob()
{
    SpriteCanvas c(128, 128);
    const vec2 m = c.Center();
    c.Fill([&](vec2 p) { return sdf::Circle(p, m, 62); }, {0.70f, 0.73f, 0.80f, 0.95f});
    // Raised by 3, the lighter disc leaves a rim 10 pixels wide at the bottom and 4 at the top,
    // which makes the knob look domed.
    c.Fill([&](vec2 p) { return sdf::Circle(p, m + vec2(0, 3), 55); }, {0.97f, 0.97f, 1.0f, 1});
    return c;
}

SpriteCanvas Triangle(int size)
{
    SpriteCanvas c(size, size);
    const float s = static_cast<float>(size);
    const std::vector<vec2> points{{1, 1.5f}, {s - 1, 1.5f}, {s * 0.5f, s - 1.5f}};
    c.Fill([&](vec2 p) { return sdf::Polygon(p, points); }, WHITE);
    return c;
}

SpriteCanvas Pill(int w, int h)
{
    SpriteCanvas c(w, h);
    // The radius equals the shorter half size, so the short ends become half circles: 24 x 12
    // gives a half size of 11 x 5 and a radius of 5.
    c.Fill([&](vec2 p) { return sdf::Box(p, c.Center(), c.Center() - vec2(1), std::min(w, h) * 0.5f - 1); }, WHITE);
    return c;
}

// A passed level's circle: its number still reads on a light disc, and a check badge sits on its rim.
SpriteCanvas CircleDone()
{
    SpriteCanvas c(128, 128);
    const vec2 m = c.Center();
    const vec4 green{0.18f, 0.62f, 0.36f, 1};
    c.Fill([&](vec2 p) { return sdf::Circle(p, m, 62); }, green);
    c.Fill([&](vec2 p) { return sdf::Circle(p, m, 54); }, {0.80f, 0.95f, 0.85f, 1});
    const vec2 badge{100, 100};
    // The white disc, 4 pixels wider than the green one above it, separates the badge from the
    // green rim. It reaches 100 + 26 = 126, close to the canvas's edge, so the badge has no room
    // to grow outward.
    c.Fill([&](vec2 p) { return sdf::Circle(p, badge, 26); }, WHITE);
    c.Fill([&](vec2 p) { return sdf::Circle(p, badge, 22); }, green);
    c.Fill([&](vec2 p) { return sdf::Union(sdf::Segment(p, {89, 101}, {97, 92}, 4), sdf::Segment(p, {97, 92}, {112, 110}, 4)); },
        WHITE);
    return c;
}

SpriteCanvas Pause()
{
    SpriteCanvas c(128, 128);
    c.Fill([&](vec2 p) { return sdf::Union(sdf::Box(p, {44, 64}, {13, 40}, 6), sdf::Box(p, {84, 64}, {13, 40}, 6)); },
        WHITE);
    return c;
}

SpriteCanvas Gear()
{
    SpriteCanvas c(128, 128);
    const vec2 m = c.Center();
    c.Fill([&](vec2 p) {
        float d = sdf::Circle(p, m, 40);
        for (int i = 0; i < 8; ++i) {
            const vec2 dir = Direction(22.5f + 45.0f * static_cast<float>(i));
            // Each tooth starts at 30, well inside the body's radius of 40, so no gap opens
            // between them, and ends at 48 + 11 = 59, within the canvas's 64.
            d = sdf::Union(d, sdf::Segment(p, m + dir * 30.0f, m + dir * 48.0f, 11));
        }
        // The hole is cut from the joined distance before the fill, so its pixels are left
        // unpainted and the background shows through.
        return sdf::Subtract(d, sdf::Circle(p, m, 17));
    }, WHITE);
    return c;
}

// A pointing hand seen from its back, the finger up: the hint that shows where to touch.
SpriteCanvas Hand()
{
    SpriteCanvas c(128, 128);
    const vec4 skin{0.99f, 0.86f, 0.72f, 1}, edge{0.42f, 0.28f, 0.20f, 1};
    auto shape = [](vec2 p) {
        float d = sdf::Box(p, {66, 42}, {30, 30}, 14);                 // palm
        d = sdf::Union(d, sdf::Segment(p, {52, 62}, {52, 112}, 10));   // the pointing finger
        d = sdf::Union(d, sdf::Segment(p, {72, 60}, {72, 76}, 9.5f));  // the folded fingers
        d = sdf::Union(d, sdf::Segment(p, {89, 56}, {89, 70}, 9));
        d = sdf::Union(d, sdf::Segment(p, {38, 40}, {24, 62}, 9));     // thumb
        return d;
    };
    // The same shape grown by 4 pixels lies under the skin as an outline. Since the parts are
    // joined into one distance first, the line runs round the whole hand and not between the
    // fingers. The fingertip then reaches 112 + 10 + 4 = 126.
    c.Fill([&](vec2 p) { return shape(p) - 4.0f; }, edge);
    c.Fill(shape, skin);
    return c;
}

// Item icons for the market tiles and the gift box: a snowball in its colours, a character's head and shoulders.
SpriteCanvas BallIcon(vec4 light, vec4 dark, vec4 speckle)
{
    SpriteCanvas c(128, 128);
    const vec2 m = c.Center();
    c.Fill([&](vec2 p) { return sdf::Circle(p, m, 60); }, dark);
    // Shifted up and left by about 7 pixels, the light disc leaves a dark crescent at the lower
    // right: some 15 pixels wide there, under 1 at the upper left.
    c.Fill([&](vec2 p) { return sdf::Circle(p, m + vec2(-5, 5), 52); }, light);
    for (const vec2 at : {vec2(-20, -18), vec2(18, -26), vec2(28, 8), vec2(-30, 14), vec2(4, -38)})
        c.Fill([&](vec2 p) { return sdf::Circle(p, m + at, 5); }, speckle);
    c.Fill([&](vec2 p) { return sdf::Circle(p, m + vec2(-22, 24), 12); }, {1, 1, 1, 0.7f});
    return c;
}

SpriteCanvas CharacterIcon(vec4 jacket, vec4 hat, vec4 skin)
{
    SpriteCanvas c(128, 128);
    // The order makes the overlaps: the head hides the top of the shoulders (y 40 to 48) and the
    // hat hides the top of the head (y 88 to 100). The shoulders start at y -4, so the canvas cuts
    // them off at the bottom.
    c.Fill([&](vec2 p) { return sdf::Box(p, {64, 22}, {44, 26}, 22); }, jacket);
    c.Fill([&](vec2 p) { return sdf::Circle(p, {64, 70}, 30); }, skin);
    c.Fill([&](vec2 p) { return sdf::Box(p, {64, 100}, {30, 12}, 8); }, hat);
    c.Fill([&](vec2 p) { return sdf::Circle(p, {53, 72}, 4); }, {0.15f, 0.15f, 0.2f, 1});
    c.Fill([&](vec2 p) { return sdf::Circle(p, {75, 72}, 4); }, {0.15f, 0.15f, 0.2f, 1});
    c.Fill([&](vec2 p) { return sdf::Circle(p, {64, 62}, 5); }, {0.88f, 0.48f, 0.37f, 1});
    return c;
}

}  // namespace

// Builds the list in a fixed order, each entry holding a name, a picture and a border; {} means no
// border, for sprites that are not sliced.
std::vector<PaintedSprite> PaintUiSprites()
{
    std::vector<PaintedSprite> s;
    s.push_back({"white", Solid(8, 8), {}});
    s.push_back({"circle", Circle(128, 2), {}});
    s.push_back({"ring", Ring(128, 12), {}});
    // A border must cover the whole corner, or stretching would distort the curve: here the margin
    // of 1 plus the radius of 24 make 25, under 28. It must also leave a middle to stretch: 64 - 2
    // * 28 = 8 pixels.
    s.push_back({"rounded_rect", RoundedRect(64, 24), vec4(28)});
    s.push_back({"panel", Panel(), vec4(48)});
    s.push_back({"panel_dark", PanelDark(), vec4(48)});
    s.push_back({"button", Button(), vec4(44)});
    s.push_back({"coin", Coin(), {}});
    s.push_back({"lock", Lock(), {}});
    s.push_back({"check", Check(), {}});
    s.push_back({"star", Star(), {}});
    s.push_back({"gift", Gift(), {}});
    s.push_back({"sound_on", SoundOn(), {}});
    s.push_back({"sound_off", SoundOff(), {}});
    s.push_back({"joystick_base", JoystickBase(), {}});
    s.push_back({"joystick_knob", JoystickKnob(), {}});
    s.push_back({"circle_done", CircleDone(), {}});
    s.push_back({"pause", Pause(), {}});
    s.push_back({"gear", Gear(), {}});
    s.push_back({"hand", Hand(), {}});
    s.push_back({"confetti_rect", Pill(24, 12), {}});
    s.push_back({"confetti_circle", Circle(16, 1), {}});
    s.push_back({"confetti_triangle", Triangle(20), {}});
    s.push_back({"confetti_strip", Pill(32, 6), {}});
    s.push_back({"ball_snow", BallIcon({0.97f, 0.98f, 1, 1}, {0.72f, 0.80f, 0.92f, 1}, {0.82f, 0.88f, 0.96f, 1}), {}});
    s.push_back({"ball_ice", BallIcon({0.72f, 0.90f, 1, 1}, {0.32f, 0.62f, 0.90f, 1}, {0.55f, 0.80f, 0.98f, 1}), {}});
    s.push_back({"ball_fire", BallIcon({1, 0.66f, 0.45f, 1}, {0.85f, 0.28f, 0.17f, 1}, {1, 0.85f, 0.3f, 1}), {}});
    s.push_back({"ball_candy", BallIcon({1, 0.80f, 0.88f, 1}, {0.88f, 0.27f, 0.48f, 1}, {1, 0.98f, 1, 1}), {}});
    s.push_back({"ball_crystal", BallIcon({0.80f, 0.96f, 0.94f, 1}, {0.18f, 0.66f, 0.62f, 1}, {0.95f, 1, 1, 1}), {}});
    s.push_back({"ball_gold", BallIcon({1, 0.86f, 0.42f, 1}, {0.75f, 0.53f, 0.10f, 1}, {1, 0.97f, 0.70f, 1}), {}});
    s.push_back({"character_hero", CharacterIcon({0.18f, 0.42f, 0.85f, 1}, {0.85f, 0.20f, 0.20f, 1}, {0.94f, 0.78f, 0.63f, 1}), {}});
    s.push_back({"character_ninja", CharacterIcon({0.17f, 0.17f, 0.20f, 1}, {0.70f, 0.15f, 0.17f, 1}, {0.91f, 0.73f, 0.58f, 1}), {}});
    s.push_back({"character_elf", CharacterIcon({0.25f, 0.61f, 0.29f, 1}, {0.78f, 0.20f, 0.23f, 1}, {0.94f, 0.78f, 0.63f, 1}), {}});
    s.push_back({"character_explorer", CharacterIcon({0.91f, 0.52f, 0.18f, 1}, {0.48f, 0.31f, 0.16f, 1}, {0.94f, 0.78f, 0.63f, 1}), {}});
    s.push_back({"character_knight", CharacterIcon({0.65f, 0.69f, 0.75f, 1}, {0.18f, 0.37f, 0.72f, 1}, {0.94f, 0.78f, 0.63f, 1}), {}});
    return s;
}

}  // namespace platform
