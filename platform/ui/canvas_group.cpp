/*
 * Folds the groups on an object and its ancestors into one alpha and two flags. `Of` starts from a
 * neutral state and climbs the parents, `ApplyAll` picks the groups out of one object's
 * components, and `Apply` merges a single group. Multiplying and "and" do not depend on order, so
 * climbing from the child gives the same state as descending from the root.
 */
#include "platform/ui/canvas_group.h"

#include <algorithm>

#include "platform/scene/type_registry.h"
#include "platform/scene/scene_object.h"

namespace platform {

void CanvasGroup::Reflect(TypeBuilder<CanvasGroup>& t)
{
    t.Field("Alpha", &CanvasGroup::Alpha);
    t.Field("Interactable", &CanvasGroup::Interactable);
    t.Field("BlocksRaycasts", &CanvasGroup::BlocksRaycasts);
    t.Method("SetAlpha", &CanvasGroup::SetAlpha);
    t.Method("SetInteractable", &CanvasGroup::SetInteractable);
    t.Method("SetBlocksRaycasts", &CanvasGroup::SetBlocksRaycasts);
}

void GroupState::Apply(const CanvasGroup& group)
{
    if (!group.Enabled())
        return;
    // Each alpha is clamped before it is multiplied in, so an overshooting tween cannot undo
    // another group's fade: 2.0 above 0.5 gives 0.5, not 1.0.
    alpha *= std::clamp(group.Alpha, 0.0f, 1.0f);
    interactable = interactable && group.Interactable;
    blocksRaycasts = blocksRaycasts && group.BlocksRaycasts;
}

void GroupState::ApplyAll(const SceneObject& object)
{
    for (const auto& c : object.Components())
        if (const auto* group = dynamic_cast<const CanvasGroup*>(c.get()))
            Apply(*group);
}

GroupState GroupState::Of(const SceneObject& object)
{
    GroupState state;
    for (const Transform* t = &object.GetTransform(); t; t = t->Parent())
        state.ApplyAll(t->Owner());
    return state;
}

}  // namespace platform
