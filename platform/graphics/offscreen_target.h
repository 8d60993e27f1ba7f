#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class Runtime;

// An OpenGL ES 3 context with no window and no display server (EGL on Mesa's surfaceless platform), and a
// multisampled framebuffer to draw into. For screenshots and CI.
class OffscreenTarget {
public:
    // Null, with the reason in `error`, when no such context can be made on this machine.
    static std::unique_ptr<OffscreenTarget> Create(int width, int height, std::string& error);
    ~OffscreenTarget();
    OffscreenTarget(const OffscreenTarget&) = delete;
    struct Egl;  // the context it draws with: its own EGL context, or in the browser the page's WebGL one
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;

    int Width() const { return _width; }
    int Height() const { return _height; }
    unsigned Framebuffer() const { return _drawFramebuffer; }

    // The context is current on the thread that made it. To draw on another, the maker calls Release and the
    // drawing thread MakeCurrent; false when EGL refuses.
    bool Release() const;
    bool MakeCurrent() const;

    // The picture as RGBA bytes, top row first, alpha forced opaque.
    std::vector<std::uint8_t> ReadPixels() const;
    // The same for the last time: the depth buffer goes first, so that the read-back's buffers are not held on
    // top of it. Nothing is drawn into the target after this.
    std::vector<std::uint8_t> ReadLastPixels();
    bool SavePng(const std::string& path) const;

private:
    OffscreenTarget() = default;
    std::unique_ptr<Egl> _egl;
    int _width = 0;
    int _height = 0;
    unsigned _drawFramebuffer = 0, _colorBuffer = 0, _depthBuffer = 0;
    unsigned _resolveFramebuffer = 0, _resolveBuffer = 0;
};

// What a framebuffer of the current context holds, as RGBA bytes, top row first, alpha forced opaque (0 is
// the window's or the page's own). Read it before the frame is shown: a browser clears its canvas after.
std::vector<std::uint8_t> ReadFramebufferPixels(unsigned framebuffer, int width, int height);
bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& pixels);

// Runs `frames` frames of the runtime (each Runtime::Frame(1/60)) drawing offscreen, and writes the last one
// to a PNG file. A headless runtime skips its Render stage, so its last frame is drawn once at the end.
// False, with the reason logged, when no context can be made or the file cannot be written.
bool RenderFramesToPng(Runtime& runtime, int frames, const std::string& pngPath, int width, int height);
// The same into a target made beforehand (current on this thread), giving the last frame's pixels (top row
// first) instead of a file. The renderer lets go of its GPU objects after; the target stays, its depth buffer
// gone (see ReadLastPixels).
std::vector<std::uint8_t> RenderFrames(Runtime& runtime, OffscreenTarget& target, int frames);

}  // namespace platform
