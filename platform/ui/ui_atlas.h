#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/ui/rect.h"

namespace platform {

class UiFont;

// A picture of the atlas: where it is (texture coordinates, v upwards), its size in pixels and its nine-slice
// border in pixels (left, bottom, right, top).
struct AtlasSprite {
    std::string name;
    Rect uv;
    glm::vec2 size{0.0f};
    glm::vec4 border{0.0f};
};

// The one texture of the UI: every sprite, drawn by code on the CPU with anti-aliased edges, and the glyphs of
// the UI font. Built once per process on first use, with or without a GPU (any thread may be the first); the
// UI painter uploads it and then lets the CPU copy of its pixels go.
//
// Sprites: white, circle, circle_done, ring, rounded_rect, panel, panel_dark, button, coin, lock, check, star,
// gift, sound_on, sound_off, pause, gear, hand, joystick_base, joystick_knob, confetti_rect, confetti_circle,
// confetti_triangle, confetti_strip. White shapes (circle, ring, rounded_rect, panel, button, check, sound_*,
// pause, gear, confetti_*) take their colour from the image; the others are drawn in their own colours.
class UiAtlas {
public:
    static const UiAtlas& Get();

    // Null for a name the atlas does not have.
    const AtlasSprite* Find(std::string_view name) const;
    // A small opaque white square, for images without a sprite.
    const AtlasSprite& White() const { return *Find("white"); }
    std::vector<std::string> SpriteNames() const;

    const UiFont& Font() const { return *_font; }

    // The texture's size. Texture coordinates are of this size, a power of two high, so that they are exact.
    int Width() const { return _width; }
    int Height() const { return _height; }
    // The rows from the bottom that hold pictures, a multiple of 4 so that two mip levels halve them exactly;
    // the rows above are transparent and never sampled.
    int PaintedRows() const { return _paintedRows; }
    // RGBA of the painted rows, premultiplied by alpha, the bottom row first. Painted again, the same, when they
    // were released. On one thread at a time; the reference holds until ReleasePixels.
    const std::vector<std::uint8_t>& Pixels() const;
    // Frees the CPU copy of the pixels (8 MB), for when a texture holds them.
    void ReleasePixels() const;

    ~UiAtlas();

private:
    UiAtlas();
    std::vector<AtlasSprite> _sprites;
    std::unique_ptr<UiFont> _font;
    int _width = 0;
    int _height = 0;
    int _paintedRows = 0;
    mutable std::mutex _pixelsLock;
    mutable std::vector<std::uint8_t> _pixels;
};

}  // namespace platform
