/*
 * Turns the brush's own object with one linear tween each time it is triggered, inside a routine
 * that lasts as long as the turn.
 */
#include "game/traps/brush_platform.h"

#include "game/traps/trap_parts.h"
#include "platform/tween/tween.h"

namespace Rolvand::Scripts::Trap {

void BrushPlatform::Reflect(platform::TypeBuilder<BrushPlatform>& t)
{
    t.Base<Trap>();
    t.Field("rotateTime", &BrushPlatform::rotateTime);
    t.Field("rotateAngle", &BrushPlatform::rotateAngle);
}

void BrushPlatform::OnTriggered() { StartRoutine(BrushAnimation()); }

platform::Routine BrushPlatform::BrushAnimation()
{
    PlayTrapSound();
    // The target is set on all three axes, with x and z at 0. Linear easing keeps the speed even:
    // from heading 0 to 180 in 1 s, the brush is at 90 after 0.5 s.
    platform::Tween::Rotate(GetTransform(), glm::vec3(0.0f, rotateAngle, 0.0f), rotateTime,
        platform::RotateMode::FastBeyond360)
        .SetEase(platform::Ease::Linear);
    co_await platform::Wait(rotateTime);
}

}  // namespace Rolvand::Scripts::Trap
