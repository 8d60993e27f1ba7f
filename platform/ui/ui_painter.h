#pragma once

#include <memory>

#include <glm/vec2.hpp>

namespace platform {

class UiMesh;

// Draws UI triangles with OpenGL ES 3: one shader, one streamed vertex buffer, the atlas texture.
//
// Requirements:
// - Draw() runs with a GL ES 3 context current, in the state overlay painters are called in (overlay.h), and
//   leaves that state as it found it. The GPU objects belong to the context that was current when
//   they were made; when another context is current later they are made anew there, and they are deleted only
//   while their own context is current (never from a destructor that might run after it is gone).
class UiPainter {
public:
    UiPainter();
    ~UiPainter();
    UiPainter(const UiPainter&) = delete;
    UiPainter& operator=(const UiPainter&) = delete;

    // Makes its GPU objects in the current context when it has none there yet; call it before the frame's
    // drawing is sent (the renderer's overlay preparation does).
    void Prepare();
    // Frees its GPU objects when their context is current, else forgets them; the next Prepare or Draw makes
    // them anew. Call it before their context goes (the renderer's ReleaseGpu does, through the overlay hook):
    // a context made later at the same address is a new one, which the painter cannot tell by itself without
    // asking the driver, and such a question waits for the driver to take in everything sent before it.
    void Release();
    // `screen`: the size the mesh's pixel positions refer to, stretched over the framebuffer.
    // Whether it drew (false when its GPU objects could not be made).
    bool Draw(const UiMesh& mesh, glm::vec2 screen, int framebufferWidth, int framebufferHeight);

private:
    struct Gpu;
    std::unique_ptr<Gpu> _gpu;
};

}  // namespace platform
