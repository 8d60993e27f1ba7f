#pragma once

namespace platform {

// Drawing that goes on top of the 3D scene (the UI, the ad placeholder). Painters are called during the Render
// stage, after the scene and the debug lines, with the GL ES 3 context current, lowest order first, in this
// state, which each leaves as it found it: depth test, face culling and scissor off, depth writes on,
// blending on with (SRC_ALPHA, ONE_MINUS_SRC_ALPHA). A painter should not query GL state while it paints: with
// a threaded driver a query waits until the whole frame before it has been taken in.
class OverlayPainter {
public:
    virtual ~OverlayPainter() = default;
    // At the start of the frame's rendering, before anything is drawn. No GL query here either.
    virtual void PrepareOverlay() {}
    // The renderer is letting go of its context's objects (its ReleaseGpu), that context still current: GL
    // objects made in it are freed now, and made anew when painting next.
    virtual void ReleaseOverlayGpu() {}
    virtual void PaintOverlay(int framebufferWidth, int framebufferHeight) = 0;
    // How many draw calls the last PaintOverlay made, for the renderer's frame figures.
    virtual int LastDrawCalls() const { return 0; }
};

void AddOverlayPainter(OverlayPainter& painter, int order);
void RemoveOverlayPainter(OverlayPainter& painter);
void PrepareOverlays();
void ReleaseOverlaysGpu();
// Calls every painter in order and returns their draw calls; the renderer calls this.
int PaintOverlays(int framebufferWidth, int framebufferHeight);

}  // namespace platform
