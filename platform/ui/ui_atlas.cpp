/*
 * Packs the painted sprites and the font's glyph bitmaps into one premultiplied RGBA image and
 * records where each landed. The constructor gathers the sizes, packs them, picks the texture
 * height, then copies pixels and writes texture coordinates into the sprite list and the font's
 * own glyphs. After that only the pixel buffer changes, under a lock: it can be freed and painted
 * again, so packing must give the same places each time.
 */
#include "platform/ui/ui_atlas.h"

#include <algorithm>
#include <numeric>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "platform/ui/ui_font.h"
#include "platform/ui/ui_sprites.h"

namespace platform {
namespace {

constexpr int ATLAS_WIDTH = 2048;
// Transparent space around every picture, so that filtering and the first two mip levels do not bleed one
// picture into the next.
constexpr int PADDING = 4;

struct Item {
    int width = 0;
    int height = 0;
    int x = 0;
    int y = 0;
};

// Shelves, tallest items first; returns the height used.
int Pack(std::vector<Item>& items)
{
    std::vector<std::size_t> order(items.size());
    std::iota(order.begin(), order.end(), 0);
    // With the tallest first, the first item of a shelf sets its height. The sort is stable, so
    // equal heights keep their input order and a repaint lands where the first one did.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return items[a].height > items[b].height; });
    int x = PADDING, y = PADDING, shelf = 0;
    for (std::size_t i : order) {
        Item& item = items[i];
        // An item may be at most 2048 - 8 = 2040 wide. One 100 wide at x = 4 ends at 104 and the
        // next starts at 112, leaving eight clear pixels between them.
        if (x + item.width + PADDING > ATLAS_WIDTH) {
            x = PADDING;
            y += shelf + 2 * PADDING;
            shelf = 0;
        }
        item.x = x;
        item.y = y;
        x += item.width + 2 * PADDING;
        shelf = std::max(shelf, item.height);
    }
    return y + shelf + PADDING;
}

Rect UvOf(const Item& item, int width, int height, float inset = 0.0f)
{
    return {{(item.x + inset) / width, (item.y + inset) / height},
        {(item.x + item.width - inset) / width, (item.y + item.height - inset) / height}};
}

}  // namespace

const UiAtlas& UiAtlas::Get()
{
    static const UiAtlas atlas;
    return atlas;
}

UiAtlas::UiAtlas() : _font(std::make_unique<UiFont>(UiFont::DefaultPath()))
{
    std::vector<PaintedSprite> sprites = PaintUiSprites();
    std::vector<FontGlyph>& glyphs = _font->Glyphs();

    // Sprites come first, then glyphs: glyph g is found below at sprites.size() + g.
    std::vector<Item> items;
    for (const PaintedSprite& s : sprites)
        items.push_back({s.picture.Width(), s.picture.Height()});
    for (const FontGlyph& g : glyphs)
        items.push_back({g.bitmapWidth, g.bitmapHeight});
    const int used = Pack(items);
    _width = ATLAS_WIDTH;
    // If packing used 701 rows, the height becomes 1024 and 704 rows are painted. The buffer holds
    // just those rows, while texture coordinates divide by the full height.
    _height = 64;
    while (_height < used)
        _height *= 2;
    _paintedRows = std::min(_height, (used + 3) / 4 * 4);
    _pixels.assign(static_cast<std::size_t>(_width) * static_cast<std::size_t>(_paintedRows) * 4, 0);

    auto put = [&](const Item& at, int x, int y, const std::uint8_t* rgba) {
        std::copy_n(rgba, 4, &_pixels[static_cast<std::size_t>(((at.y + y) * _width + at.x + x) * 4)]);
    };
    for (std::size_t i = 0; i < sprites.size(); ++i) {
        const Item& at = items[i];
        const std::vector<std::uint8_t> bytes = sprites[i].picture.Bytes();
        for (int y = 0; y < at.height; ++y)
            for (int x = 0; x < at.width; ++x)
                put(at, x, y, &bytes[static_cast<std::size_t>((y * at.width + x) * 4)]);
        // The plain-colour square is sampled at its middle only: no edge of it is ever filtered in.
        const float inset = sprites[i].name == "white" ? 2.0f : 0.0f;
        _sprites.push_back({sprites[i].name, UvOf(at, _width, _height, inset),
            {static_cast<float>(at.width), static_cast<float>(at.height)}, sprites[i].border});
    }
    for (std::size_t g = 0; g < glyphs.size(); ++g) {
        const Item& at = items[sprites.size() + g];
        FontGlyph& glyph = glyphs[g];
        for (int y = 0; y < at.height; ++y)
            for (int x = 0; x < at.width; ++x) {
                const std::uint8_t c = glyph.bitmap[static_cast<std::size_t>(y * at.width + x)];
                // Coverage in all four channels is white premultiplied by alpha, so multiplying by
                // a premultiplied vertex colour tints the glyph.
                const std::uint8_t rgba[4] = {c, c, c, c};
                put(at, x, y, rgba);
            }
        glyph.uv = UvOf(at, _width, _height);
        glyph.bitmap.clear();
        glyph.bitmap.shrink_to_fit();
    }
}

// Defined here because the header only forward-declares UiFont, and unique_ptr needs the complete
// type to delete it.
UiAtlas::~UiAtlas() = default;

const std::vector<std::uint8_t>& UiAtlas::Pixels() const
{
    // Covers the repaint, not the caller's later reads through the reference. The temporary atlas
    // has a lock of its own, so building it here does not deadlock.
    std::lock_guard guard(_pixelsLock);
    // Painting is deterministic: a second atlas lays out and paints the same pictures.
    if (_pixels.empty())
        _pixels = std::move(UiAtlas()._pixels);
    return _pixels;
}

void UiAtlas::ReleasePixels() const
{
    std::lock_guard guard(_pixelsLock);
    // clear() would keep the capacity. The swap gives it up and leaves the empty buffer that
    // Pixels takes as the sign to repaint.
    std::vector<std::uint8_t>().swap(_pixels);
#ifdef __GLIBC__
    // The allocator keeps a freed block this size for the process unless told to give it back.
    malloc_trim(0);
#endif
}

const AtlasSprite* UiAtlas::Find(std::string_view name) const
{
    for (const AtlasSprite& s : _sprites)
        if (s.name == name)
            return &s;
    return nullptr;
}

std::vector<std::string> UiAtlas::SpriteNames() const
{
    std::vector<std::string> names;
    for (const AtlasSprite& s : _sprites)
        names.push_back(s.name);
    return names;
}

}  // namespace platform
