/*
 * Offers scale and opacity helpers for platform objects.
 */
#include "game/level_objects/extension_methods.h"

#include "platform/scene/transform.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace Rolvand::Scripts::Others {

void ExtensionMethods::SetGlobalScale(platform::Transform& transform, glm::vec3 globalScale)
{
    // With a local scale of one, LossyScale gives the parents' share alone: parents at 2 and a
    // wanted 3 yield 1.5. No parent axis may be zero.
    transform.SetLocalScale(glm::vec3(1.0f));
    const glm::vec3 lossy = transform.LossyScale();
    transform.SetLocalScale(globalScale / lossy);
}

void ExtensionMethods::SetAlpha(platform::Image& image, float alpha) { image.SetAlpha(alpha); }

void ExtensionMethods::SetAlpha(platform::Text& text, float alpha) { text.SetAlpha(alpha); }

}  // namespace Rolvand::Scripts::Others
