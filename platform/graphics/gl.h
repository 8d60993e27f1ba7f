#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/scene/value_types.h"

namespace platform {

class Material;

// Immediate-mode drawing in world space: lines and quads that are drawn once, after the scene of the frame
// they were given in (and after the cameras' post-render hooks), with the view of the camera that rendered.
//
//     lineMaterial.SetPass(useDepth ? 0 : 1);
//     GL::Begin(GL::LINES);
//     GL::Color(Color::Black());
//     GL::Vertex(a); GL::Vertex(b);
//     GL::End();
//
// Requirements:
// - Vertices between Begin and End are taken in groups of two (LINES) or four (QUADS, corners in order
//   around the quad); an incomplete group at End is dropped.
// - The pass set by the last Material::SetPass holds for the batches begun after it: pass 0 of
//   "Custom/LineShader" tests depth, pass 1 draws over everything.
// - Nothing is kept when no renderer is drawing (a headless run): the calls cost almost nothing then.
class GL {
public:
    enum Mode { LINES, QUADS };

    static void Begin(Mode mode);
    static void Color(platform::Color color);
    static void Vertex(glm::vec3 position);
    static void Vertex3(float x, float y, float z) { Vertex({x, y, z}); }
    static void End();

    // The drawing of one frame, for the renderer.
    struct Batch {
        Mode mode;
        bool depthTest;
        std::uint32_t first;  // into Vertices()
        std::uint32_t count;
    };
    struct ColoredVertex {
        glm::vec3 position;
        platform::Color color;
    };
    static const std::vector<Batch>& Batches();
    static const std::vector<ColoredVertex>& Vertices();
    static void Clear();
    // Whether calls are kept; the renderer switches this on while it exists.
    static void SetRecording(bool recording);

    // Called by Material::SetPass.
    static void SetMaterialPass(const Material& material, int pass);
};

}  // namespace platform
