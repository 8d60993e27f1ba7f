#pragma once

#include <cstdint>
#include <deque>
#include <memory>

#include <glm/vec3.hpp>

#include "platform/scene/type_registry.h"
#include "platform/scene/value_types.h"
#include "platform/graphics/camera.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace platform {
class Material;
}

namespace Pelmora::Core {

// Queues world-space lines and draws them once, right after its camera has rendered, then forgets them: a line
// meant to stay visible is asked for in every frame.
//
// Requirements:
// - One drawer at a time. A drawer created while another lives disables itself at once and is removed at the end
//   of the frame, with a log line; its object (often the camera) stays.
// - Lines wait for the next render of the camera. Lines of an earlier frame still queued when a new one is asked
//   for missed their render and are dropped, so a run that never renders (headless) keeps no backlog.
// - Thin lines (thickness exactly 1) go to one line batch, thick ones to one quad batch, per frame; the line
//   material ("Custom/LineShader": pass 0 tests depth, pass 1 draws on top) is made once and reused.
class GLDrawer final : public platform::Behaviour, public platform::CameraPostRender {
public:
    struct Line {
        Line(glm::vec3 start, glm::vec3 end, platform::Color color, float thickness)
            : start(start), end(end), color(color), thickness(thickness)
        {
        }
        // Two vertices for a thin line; four for a thick one, a flat strip 2 × thickness wide in the horizontal
        // plane through the line (zero wide, so invisible, for a vertical line).
        void Draw(bool asQuad) const;

        const glm::vec3 start;
        const glm::vec3 end;
        const platform::Color color;
        const float thickness;
    };

    GLDrawer() = default;
    GLDrawer(const GLDrawer& other) : Behaviour(other), UseDepth(other.UseDepth) {}

    bool UseDepth = false;  // authored: pass 0 (depth-tested) instead of pass 1 (on top)

    static void Reflect(platform::TypeBuilder<GLDrawer>& t);

    // The live drawer, or null.
    static GLDrawer* Instance() { return _instance.Get(); }

    void DrawLine(glm::vec3 start, glm::vec3 end);
    void DrawLine(glm::vec3 start, glm::vec3 end, platform::Color color);
    void DrawLine(glm::vec3 start, glm::vec3 end, float thickness);
    void DrawLine(glm::vec3 start, glm::vec3 end, platform::Color color, float thickness);

    // Draws and empties both queues; the renderer's post-render hook of this camera calls it.
    void Draw();
    void OnPostRender(platform::Camera& camera) override { Draw(); }

    std::size_t QueuedLines() const { return _lines.size(); }
    std::size_t QueuedQuads() const { return _quads.size(); }

protected:
    void OnCreate() override;

private:
    void SetMaterial();
    void DropUndrawn();

    std::deque<Line> _lines;
    std::deque<Line> _quads;
    std::shared_ptr<platform::Material> _lineMaterial;
    std::int64_t _queuedFrame = -1;  // the frame of the queued lines

    static inline platform::Ref<GLDrawer> _instance;
};

}  // namespace Pelmora::Core
