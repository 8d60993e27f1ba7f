#pragma once

#include <memory>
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

// The same window one frame at a time, for a host that owns the loop (the browser calls Step once per
// animation frame).
class WindowLoop {
public:
    explicit WindowLoop(platform::Runtime& runtime);
    ~WindowLoop();
    WindowLoop(const WindowLoop&) = delete;
    WindowLoop& operator=(const WindowLoop&) = delete;

    // Opens the window and its context; false when there is none (logged). `resizable` lets the window
    // follow its host's size; a host that sizes the drawing surface itself passes false.
    bool Open(const WindowOptions& options, bool resizable = true);
    // Handles the window's events and runs one frame. False once the window was closed.
    bool Step();
    // The app goes to the background (the pause panel) or comes back. A finger held down is let go.
    void SetPaused(bool paused);
    bool Paused() const;
    // Calls AppQuit and lets the GPU objects go.
    void Close();

private:
    struct State;
    std::unique_ptr<State> _state;
};

}  // namespace rolvand::app
