#pragma once

#include <future>
#include <memory>
#include <string>

namespace platform {
class OffscreenTarget;
class Runtime;
}  // namespace platform

namespace rolvand::app {

// The context of a `--screenshot` run, made on a thread of its own from the start of the program: EGL and the
// software rasteriser take as long to come up as the content takes to load and more, and neither needs the
// other. In the browser build, which has no threads, it is made when asked for.
class PendingOffscreen {
public:
    PendingOffscreen(int width = 540, int height = 960);
    ~PendingOffscreen();
    PendingOffscreen(const PendingOffscreen&) = delete;
    PendingOffscreen& operator=(const PendingOffscreen&) = delete;

    // Waits for it, then makes it current on this thread. Null, with the reason in `error`, when none could be
    // made.
    std::unique_ptr<platform::OffscreenTarget> Take(std::string& error);

    struct Made;

private:
    int _width;
    int _height;
    std::future<std::shared_ptr<Made>> _made;
};

// `--screenshot`: runs `frames` frames (1/60 s each) drawing into the pending EGL surfaceless context, with no
// display, and writes the last frame to a PNG. False when no context can be made or the file cannot be written
// (logged).
bool RenderOffscreen(platform::Runtime& runtime, PendingOffscreen& target, int frames, const std::string& pngPath);

}  // namespace rolvand::app
