#pragma once

// The level of the crowd benchmarks (bench_physics_nav, bench_wave): 60 × 250 units with a border and rows of walls
// that leave a lane down the middle, and a character walking up and down it.

#include <cmath>
#include <vector>

#include <glm/vec3.hpp>

namespace bench {

constexpr float LEVEL_WIDTH = 60.0f;
constexpr float LEVEL_LENGTH = 250.0f;
constexpr int GROUND_LAYER = 13;
constexpr int WALL_LAYER = 0;
constexpr int CHARACTER_LAYER = 8;
constexpr int AGENT_LAYER = 10;
constexpr float AGENT_RADIUS = 0.4f;
constexpr float AGENT_HEIGHT = 1.8f;
constexpr float CHARACTER_SPEED = 4.0f;

struct Box {
    glm::vec3 center;
    glm::vec3 size;
};

// The border and rows of walls that leave a lane down the middle, alternating sides.
inline std::vector<Box> Walls()
{
    std::vector<Box> walls;
    walls.push_back({{-LEVEL_WIDTH / 2, 1, LEVEL_LENGTH / 2}, {1, 2, LEVEL_LENGTH}});
    walls.push_back({{LEVEL_WIDTH / 2, 1, LEVEL_LENGTH / 2}, {1, 2, LEVEL_LENGTH}});
    walls.push_back({{0, 1, 0}, {LEVEL_WIDTH, 2, 1}});
    walls.push_back({{0, 1, LEVEL_LENGTH}, {LEVEL_WIDTH, 2, 1}});
    for (int i = 1; i < 25; ++i) {
        const float side = i % 2 ? -1.0f : 1.0f;
        walls.push_back({{side * 17.0f, 1, i * 10.0f}, {22, 2, 0.6f}});
    }
    return walls;
}

// Where the character is in frame `frame` of `frameTime` seconds: up and down the middle lane, at `height`.
inline glm::vec3 CharacterTarget(int frame, float frameTime, float height)
{
    const float period = 2.0f * (LEVEL_LENGTH - 20.0f) / CHARACTER_SPEED;
    const float t = std::fmod(frame * frameTime, period) / period;
    const float z = 10.0f + (LEVEL_LENGTH - 20.0f) * (t < 0.5f ? 2.0f * t : 2.0f - 2.0f * t);
    return {std::sin(frame * frameTime * 0.7f) * 3.0f, height, z};
}

}  // namespace bench
