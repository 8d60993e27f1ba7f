#pragma once

#include <string>

namespace platform {
class Runtime;
}

namespace rolvand::app {

struct WindowOptions {
    int width = 540;   // window size in points; a high-DPI screen draws more pixels
    int height = 960;
    int maxFrames = 0;  // 0: until the window is closed
    std::string title = "Rolvand";
};

// Opens a resizable SDL window with an OpenGL ES 3.0 context and plays: Runtime::Frame at the display rate
// (vsync), the mouse and the first finger as the pointer, focus loss and minimising as AppPause(true), their
// return as AppPause(false). Closing the window, or reaching maxFrames, calls AppQuit and returns.
// Returns 0, or 1 when no window or context can be made (logged).
int RunWindow(platform::Runtime& runtime, const WindowOptions& options);

}  // namespace rolvand::app
