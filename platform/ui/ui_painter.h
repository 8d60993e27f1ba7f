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

    // Checks that its GPU objects still exist in the current context, and makes them when they do not; call it
    // before the frame's drawing is sent (the renderer's overlay preparation does), as the check waits for the
    // driver.
    void Prepare();
    // `screen`: the size the mesh's pixel positions refer to, stretched over the framebuffer.
    // Whether it drew (false when its GPU objects could not be made).
    bool Draw(const UiMesh& mesh, glm::vec2 screen, int framebufferWidth, int framebufferHeight);

private:
    struct Gpu;
    std::unique_ptr<Gpu> _gpu;
};

}  // namespace platform
