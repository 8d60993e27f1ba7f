#pragma once

#include <utility>
#include <vector>

#include <glm/mat4x4.hpp>

namespace platform {

class MeshRenderer;
class Rigidbody;

// Dynamic bodies are drawn where they are between their last two physics steps, so that motion at the
// display rate does not judder against the 50 Hz physics step. A renderer on a body's object, or anywhere
// below it, is moved by the body's correction: the interpolated pose times the inverse of the stepped one.
// Only the renderer includes this.
class BodyPoses {
public:
    void BeginFrame(float fraction);
    // Moves `world` (the object-to-world matrix of the renderer's object) to the drawn pose of the nearest
    // dynamic body at or above the object, if there is one.
    void Apply(const MeshRenderer& renderer, glm::mat4& world);

private:
    const glm::mat4* CorrectionFor(Rigidbody& body);

    float _fraction = 1.0f;
    std::vector<std::pair<const Rigidbody*, glm::mat4>> _corrections;  // this frame's, by body
};

}  // namespace platform
