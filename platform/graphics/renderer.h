#pragma once

#include <memory>

#include "platform/runtime/runtime.h"

namespace platform {

// Draws the live scene with OpenGL ES 3 into a target of the current context. A runtime service: the window
// or the offscreen target makes it (Runtime::Service<Renderer>()) once its context is current and tells it
// where to draw; it then renders in every frame's Render stage, which a headless runtime skips.
//
// A frame: the shadow map of the main light, the scene from Camera::Main() (or the first enabled camera)
// with instancing (one draw per mesh and shader and pass), transparent materials back to front, the camera's
// post-render hooks, the immediate-mode lines and quads (GL), then the overlay painters.
//
// Requirements:
// - The GL context that was current when the renderer first drew must be current whenever it draws, and
//   ReleaseGpu() must run while it still is: the renderer cannot tell a lost context by itself.
class Renderer final : public FrameService {
public:
    struct FrameStats {
        int drawCalls = 0;        // every draw of the frame, the overlays' (the UI) among them
        int overlayDrawCalls = 0;
        int instancesDrawn = 0;   // main pass, after culling
        int shadowCasters = 0;    // shadow pass
        int immediateVertices = 0;
        double buildMilliseconds = 0;  // gathering, culling and laying out instances, before any GL call
    };

    explicit Renderer(Runtime& runtime);
    ~Renderer() override;

    // The framebuffer object to draw into (0: the window's) and its size in pixels; the screen size that
    // cameras and input use follows it. From then on the renderer draws in every Render stage.
    void SetTarget(unsigned framebuffer, int width, int height);
    bool HasTarget() const { return _attached; }
    int TargetWidth() const { return _width; }
    int TargetHeight() const { return _height; }

    // Renders one frame now; the Render stage calls it.
    void RenderFrame();
    void RunStage(FrameStage stage) override;

    // Frees every GL object and stops drawing until the next SetTarget.
    void ReleaseGpu();

    void SetShadowMapSize(int pixels);
    const FrameStats& LastFrame() const { return _stats; }

private:
    struct Gpu;
    Runtime& _runtime;
    std::unique_ptr<Gpu> _gpu;
    unsigned _framebuffer = 0;
    int _width = 1;
    int _height = 1;
    int _shadowMapSize = 2048;
    bool _attached = false;
    FrameStats _stats;
};

}  // namespace platform
