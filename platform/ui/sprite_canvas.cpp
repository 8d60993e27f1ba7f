/*
 * Converts the canvas's float pixels to bytes and measures the signed distance from a point to a
 * polygon.
 */
#include "platform/ui/sprite_canvas.h"

#include <cmath>

namespace platform {

std::vector<std::uint8_t> SpriteCanvas::Bytes() const
{
    std::vector<std::uint8_t> out(_pixels.size() * 4);
    // Values are clamped, then rounded to the nearest step: 0.5 becomes 127.5 and is stored as
    // 128.
    for (std::size_t i = 0; i < _pixels.size(); ++i)
        for (int c = 0; c < 4; ++c)
            out[i * 4 + static_cast<std::size_t>(c)] =
                static_cast<std::uint8_t>(std::lround(std::clamp(_pixels[i][c], 0.0f, 1.0f) * 255.0f));
    return out;
}

// Needs at least one vertex, and neighbouring vertices must differ, because each edge's squared
// length is a divisor.
float sdf::Polygon(glm::vec2 p, const std::vector<glm::vec2>& v)
{
    // The distance to the nearest edge, negative when the point is inside (crossing count).
    float d = glm::dot(p - v[0], p - v[0]);
    bool inside = false;
    for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        const glm::vec2 e = v[j] - v[i], w = p - v[i];
        const glm::vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
        d = std::min(d, glm::dot(b, b));
        // Counts edges crossed to the right of p. A horizontal edge fails the first test, so the
        // division never meets a zero height.
        if ((v[i].y > p.y) != (v[j].y > p.y) && p.x < (v[j].x - v[i].x) * (p.y - v[i].y) / (v[j].y - v[i].y) + v[i].x)
            inside = !inside;
    }
    // `d` holds a squared distance until here, so one root is enough.
    return (inside ? -1.0f : 1.0f) * std::sqrt(d);
}

}  // namespace platform
