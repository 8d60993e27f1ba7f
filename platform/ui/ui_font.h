#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/ui/rect.h"

namespace platform {

// One glyph of the UI font as baked into the atlas. Sizes are in em (multiply by the font size): `offset` is
// the bitmap's bottom-left relative to the pen on the baseline, y up.
struct FontGlyph {
    char32_t codepoint = 0;
    int glyphIndex = 0;
    float advance = 0.0f;
    glm::vec2 offset{0.0f};
    glm::vec2 size{0.0f};
    // Where the bitmap is in the atlas (filled in when the atlas is packed).
    Rect uv;
    // The baked coverage bitmap, bottom row first (dropped once it is in the atlas).
    int bitmapWidth = 0;
    int bitmapHeight = 0;
    std::vector<std::uint8_t> bitmap;
};

// DejaVu Sans Bold, read with stb_truetype: printable ASCII, every Turkish letter (ç Ç ğ Ğ ı İ ö Ö ş Ş ü Ü,
// and â î û with their capitals), the lira sign ₺ and a few marks (… × •). A missing font file leaves it empty
// (logged once): texts then draw nothing, and nothing crashes.
class UiFont {
public:
    // The pixel size of one em in the atlas; texts are scaled from it.
    static constexpr float BAKE_EM_PIXELS = 64.0f;

    static std::string DefaultPath();
    explicit UiFont(const std::string& path);
    ~UiFont();

    bool Loaded() const { return _loaded; }
    const std::string& Path() const { return _path; }

    // Null when the font has no glyph for the code point (or it was not baked).
    const FontGlyph* Find(char32_t codepoint) const;
    // In em.
    float Ascent() const { return _ascent; }
    float Descent() const { return _descent; }  // negative: below the baseline
    float LineGap() const { return _lineGap; }
    float Kerning(char32_t left, char32_t right) const;

    // The code points baked into the atlas.
    static const std::vector<char32_t>& Charset();

    // For the atlas while it packs.
    std::vector<FontGlyph>& Glyphs() { return _glyphs; }

    // UTF-8 to code points; a malformed sequence becomes U+FFFD.
    static std::u32string Decode(std::string_view utf8);

private:
    void Bake(const std::vector<std::uint8_t>& file);

    std::string _path;
    bool _loaded = false;
    float _ascent = 0.0f, _descent = 0.0f, _lineGap = 0.0f;
    std::vector<FontGlyph> _glyphs;
    std::unordered_map<char32_t, std::size_t> _byCodepoint;
    std::unordered_map<std::uint64_t, float> _kerning;
};

}  // namespace platform
