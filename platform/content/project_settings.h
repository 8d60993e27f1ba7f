#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

namespace platform {

// What content/project.json says about the whole game.
struct ProjectSettings {
    std::vector<std::string> scenes;  // build order; index 0 is the start scene
    std::vector<std::string> tags;
    std::array<std::string, 32> layers;
    // Bit b of collisions[a] says whether layers a and b meet.
    std::array<std::uint32_t, 32> collisions{};
    float physicsStep = 0.02f;
    glm::vec2 referenceResolution{1080.0f, 1920.0f};

    ProjectSettings() { collisions.fill(0xffffffffu); }

    // The layer's number from its name or its digits; -1 if neither.
    int LayerFromName(const std::string& nameOrNumber) const;
    bool HasTag(const std::string& tag) const;
};

}  // namespace platform
