#pragma once

#include <string>

namespace platform {
class Runtime;
}

namespace rolvand::app {

// `--screenshot`: runs `frames` frames (1/60 s each) drawing into an EGL surfaceless context, with no display,
// and writes the last frame to a PNG. False when no context can be made or the file cannot be written (logged).
bool RenderOffscreen(platform::Runtime& runtime, int frames, const std::string& pngPath, int width = 540,
    int height = 960);

}  // namespace rolvand::app
