#include "core/patterns/transform_helper.h"

#include "core/argument_missing_error.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/world.h"

namespace Pelmora::Core::Utility {

void TransformHelper::DestroyChildren(platform::Transform* transform)
{
    if (!transform)
        throw ArgumentMissingError("this");
    // Destruction waits for the end of the frame, so the child list stands still during the walk.
    for (int i = 0; i < transform->ChildCount(); ++i)
        platform::Destroy(transform->GetChild(i)->Owner());
}

}  // namespace Pelmora::Core::Utility
