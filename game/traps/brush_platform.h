#pragma once

#include "game/traps/trap.h"

namespace Rolvand::Scripts::Trap {

// A brush that turns about the vertical axis to the absolute heading rotateAngle, linearly, over rotateTime.
// The heading is absolute: a brush already there stays where it is.
class BrushPlatform final : public Trap {
public:
    // Authored.
    float rotateTime = 1.0f;     // seconds
    float rotateAngle = 180.0f;  // degrees

    BrushPlatform() = default;
    BrushPlatform(const BrushPlatform& other) : Trap(other), rotateTime(other.rotateTime), rotateAngle(other.rotateAngle) {}

    static void Reflect(platform::TypeBuilder<BrushPlatform>& t);

    void OnTriggered() override;

private:
    platform::Routine BrushAnimation();
};

}  // namespace Rolvand::Scripts::Trap
