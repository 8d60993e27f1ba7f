/*
 * Moves whatever hangs under a dynamic body from the stepped pose to the interpolated one.
 * BeginFrame sets the fraction and empties the corrections, so it must run before the frame's
 * Apply calls. Apply finds the renderer's nearest body, and CorrectionFor supplies that body's
 * matrix, worked out once per frame and shared by every renderer below the body.
 */
#include "platform/graphics/renderer_bodies.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/graphics/mesh_renderer.h"
#include "platform/scene/type_registry.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/scene_object.h"

namespace platform {

void BodyPoses::BeginFrame(float fraction)
{
    _fraction = fraction;
    _corrections.clear();
}

void BodyPoses::Apply(const MeshRenderer& renderer, glm::mat4& world)
{
    // The search result, even that there is no body, is kept until the structure version changes.
    if (renderer._bodyFoundAt != SceneObject::StructureVersion()) {
        renderer._bodyFoundAt = SceneObject::StructureVersion();
        renderer._body = {};
        // Compared by registry entry: a dynamic_cast per component is dear.
        const TypeInfo& bodyType = TypeOf<Rigidbody>();
        for (const Transform* t = &renderer.GetTransform(); t && !renderer._body; t = t->Parent())
            for (const auto& component : t->Owner().Components())
                if (&component->Type() == &bodyType) {
                    renderer._body = component->Id();  // the nearest body decides, moving or not
                    break;
                }
    }
    if (!renderer._body)
        return;
    if (auto* body = static_cast<Rigidbody*>(Object::Resolve(renderer._body)))
        if (const glm::mat4* correction = CorrectionFor(*body))
            world = *correction * world;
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
    // Without rotation, a body stepped to x = 2.0 but drawn at 1.9 gives a shift of -0.1. The
    // pointer returned below holds only until the next emplace_back, so Apply uses it at once.
    _corrections.emplace_back(&body, drawn * glm::inverse(stepped));
    return &_corrections.back().second;
}

}  // namespace platform
