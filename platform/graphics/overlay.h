#pragma once

namespace platform {

// Drawing that goes on top of the 3D scene (the UI, the ad placeholder). Painters are called during the Render
// stage, after the scene and the debug lines, with the GL ES 3 context current, lowest order first.
class OverlayPainter {
public:
    virtual ~OverlayPainter() = default;
    virtual void PaintOverlay(int framebufferWidth, int framebufferHeight) = 0;
    // How many draw calls the last PaintOverlay made, for the renderer's frame figures.
    virtual int LastDrawCalls() const { return 0; }
};

void AddOverlayPainter(OverlayPainter& painter, int order);
void RemoveOverlayPainter(OverlayPainter& painter);
// Calls every painter in order and returns their draw calls; the renderer calls this.
int PaintOverlays(int framebufferWidth, int framebufferHeight);

}  // namespace platform
