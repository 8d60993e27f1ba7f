#include "platform/graphics/renderer_bodies.h"

namespace platform {

void BodyPoses::BeginFrame(float fraction)
{
    _fraction = fraction;
    _corrections.clear();
}

void BodyPoses::Apply(const Transform&, glm::mat4&) {}

const glm::mat4* BodyPoses::CorrectionFor(Rigidbody&) { return nullptr; }

}  // namespace platform
