#include "platform/graphics/renderer_bodies.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/scene/type_registry.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/scene_object.h"

namespace platform {

void BodyPoses::BeginFrame(float fraction)
{
    _fraction = fraction;
    _corrections.clear();
}

void BodyPoses::Apply(const Transform& transform, glm::mat4& world)
{
    // Compared by registry entry: this runs for every drawn renderer, and a dynamic_cast per component is dear.
    const TypeInfo& bodyType = TypeOf<Rigidbody>();
    for (const Transform* t = &transform; t; t = t->Parent())
        for (const auto& component : t->Owner().Components())
            if (&component->Type() == &bodyType) {
                auto& body = static_cast<Rigidbody&>(*component);
                if (const glm::mat4* correction = CorrectionFor(body))
                    world = *correction * world;
                return;  // the nearest body decides, moving or not
            }
}

const glm::mat4* BodyPoses::CorrectionFor(Rigidbody& body)
{
    if (!body.IsActiveAndEnabled() || body.IsKinematic())
        return nullptr;
    for (const auto& [b, correction] : _corrections)
        if (b == &body)
            return &correction;
    const Transform& t = body.GetTransform();
    const glm::mat4 drawn = glm::translate(glm::mat4(1.0f), body.InterpolatedPosition(_fraction)) *
        glm::mat4_cast(body.InterpolatedRotation(_fraction));
    const glm::mat4 stepped = glm::translate(glm::mat4(1.0f), t.Position()) * glm::mat4_cast(t.Rotation());
    _corrections.emplace_back(&body, drawn * glm::inverse(stepped));
    return &_corrections.back().second;
}

}  // namespace platform
