#pragma once

#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "platform/ui/sprite_canvas.h"

namespace platform {

// One sprite of the UI atlas as painted: its name, its picture and its nine-slice border (left, bottom, right,
// top, in pixels).
struct PaintedSprite {
    std::string name;
    SpriteCanvas picture;
    glm::vec4 border{0.0f};
};

// Paints every sprite of the UI atlas (see UiAtlas for the list).
std::vector<PaintedSprite> PaintUiSprites();

}  // namespace platform
