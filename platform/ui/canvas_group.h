#pragma once

#include "platform/scene/behaviour.h"

namespace platform {

class SceneObject;

// Settings for an object and everything below it: an alpha that multiplies every graphic's, whether the
// buttons below take input, and whether the graphics below can be hit by the pointer at all (a group that does
// not block lets presses through to what lies behind). Nested groups multiply their alphas and combine their
// flags with "and". A disabled group has no effect.
class CanvasGroup final : public Behaviour {
public:
    float Alpha = 1.0f;
    bool Interactable = true;
    bool BlocksRaycasts = true;

    static void Reflect(TypeBuilder<CanvasGroup>& t);

    // For tweens and content bindings.
    float GetAlpha() const { return Alpha; }
    void SetAlpha(float alpha) { Alpha = alpha; }
    void SetInteractable(bool interactable) { Interactable = interactable; }
    void SetBlocksRaycasts(bool blocks) { BlocksRaycasts = blocks; }
};

// What the groups above an object (and on it) add up to.
struct GroupState {
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;

    void Apply(const CanvasGroup& group);
    // Every group on `object` itself.
    void ApplyAll(const SceneObject& object);
    // The state of every enabled group on `object` and its ancestors.
    static GroupState Of(const SceneObject& object);
};

}  // namespace platform
