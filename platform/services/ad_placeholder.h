#pragma once

#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/graphics/overlay.h"

namespace platform {

class LocalAdProvider;

// The local provider's full-screen "video": a dark screen, a picture that drifts through colours, the seconds
// left in large digits, a bar of the time watched and a close button at the top right. Drawn over everything,
// UI included, while the video is open.
class AdPlaceholder final : public OverlayPainter {
public:
    static constexpr int OVERLAY_ORDER = 1000000;

    explicit AdPlaceholder(const LocalAdProvider& provider);
    ~AdPlaceholder() override;

    void Open();
    void CloseView();
    void PaintOverlay(int framebufferWidth, int framebufferHeight) override;

private:
    struct Vertex {
        glm::vec2 position;
        glm::vec4 color;
    };
    void Rect(glm::vec2 min, glm::vec2 max, glm::vec4 color);
    void Quad(glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec2 d, glm::vec4 color);
    void Disc(glm::vec2 center, float radius, glm::vec4 color);
    void Digit(int digit, glm::vec2 origin, float height, glm::vec4 color);

    const LocalAdProvider& _provider;
    bool _open = false;
    std::vector<Vertex> _vertices;
};

}  // namespace platform
