#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace platform {

// A small CPU picture that shapes are painted into by their signed distance (pixels, negative inside): a pixel's
// coverage is how much of it lies inside, from a one-pixel ramp across the edge, so every edge is anti-aliased.
// Layers are composited "over" in premultiplied alpha; y runs upwards.
class SpriteCanvas {
public:
    SpriteCanvas(int width, int height) : _width(width), _height(height), _pixels(static_cast<std::size_t>(width * height)) {}

    int Width() const { return _width; }
    int Height() const { return _height; }
    glm::vec2 Center() const { return {_width * 0.5f, _height * 0.5f}; }

    // `color` is straight RGBA.
    template <class Sdf>
    void Fill(Sdf&& distance, glm::vec4 color)
    {
        for (int y = 0; y < _height; ++y)
            for (int x = 0; x < _width; ++x) {
                const float coverage = std::clamp(0.5f - distance(glm::vec2(x + 0.5f, y + 0.5f)), 0.0f, 1.0f);
                if (coverage <= 0.0f)
                    continue;
                const float a = color.w * coverage;
                glm::vec4& dst = _pixels[static_cast<std::size_t>(y * _width + x)];
                dst = glm::vec4(glm::vec3(color) * a, a) + dst * (1.0f - a);
            }
    }

    // RGBA bytes, premultiplied, bottom row first.
    std::vector<std::uint8_t> Bytes() const;

private:
    int _width;
    int _height;
    std::vector<glm::vec4> _pixels;
};

// Signed distances of the shapes the UI sprites are made of.
namespace sdf {

inline float Circle(glm::vec2 p, glm::vec2 center, float radius) { return glm::length(p - center) - radius; }

inline float Box(glm::vec2 p, glm::vec2 center, glm::vec2 half, float radius)
{
    const glm::vec2 q = glm::abs(p - center) - half + radius;
    return glm::length(glm::max(q, glm::vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

inline float Segment(glm::vec2 p, glm::vec2 a, glm::vec2 b, float radius)
{
    const glm::vec2 pa = p - a, ba = b - a;
    const float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
    return glm::length(pa - ba * h) - radius;
}

float Polygon(glm::vec2 p, const std::vector<glm::vec2>& points);

inline float Outline(float d, float thickness) { return std::abs(d) - thickness * 0.5f; }
inline float Union(float a, float b) { return std::min(a, b); }
inline float Intersect(float a, float b) { return std::max(a, b); }
inline float Subtract(float a, float b) { return std::max(a, -b); }

}  // namespace sdf

}  // namespace platform
