#pragma once

#include <string_view>
#include <vector>

#include "platform/ui/rect.h"

namespace platform {

class UiFont;

enum class TextAlignment {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

// Glyph quads of a UTF-8 string placed in a box (local units). Lines break at '\n' and, with wrapping on, before
// the word that would cross the box's right edge (a word wider than the box is broken between letters). The
// block of lines is aligned in the box by the alignment; text that does not fit overflows, it is not cut.
// A code point the font lacks is drawn as '?' and counted in `missing`.
struct TextLayout {
    struct Quad {
        Rect local;
        Rect uv;
    };
    std::vector<Quad> quads;
    int lineCount = 0;
    int missing = 0;
    // The lines' extent: their widths and the height of the block.
    Rect bounds;

    static TextLayout Make(const UiFont& font, std::string_view utf8, float fontSize, const Rect& box,
        TextAlignment alignment, bool wrap, float lineSpacing = 1.0f);
};

}  // namespace platform
