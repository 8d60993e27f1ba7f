#include "app/offscreen.h"

#include "platform/graphics/offscreen_target.h"

namespace rolvand::app {

bool RenderOffscreen(platform::Runtime& runtime, int frames, const std::string& pngPath, int width, int height)
{
    return platform::RenderFramesToPng(runtime, frames, pngPath, width, height);
}

}  // namespace rolvand::app
