#pragma once

#include "game/traps/trap.h"
#include "platform/scene/ref.h"

namespace platform {
class Animator;
}

namespace Rolvand::Scripts::Trap {

// A press whose ram is driven by its animation: set off, it sets the animator's trigger "Triggered".
class PressTrap final : public Trap {
public:
    static const int Triggered;

    PressTrap() = default;
    PressTrap(const PressTrap& other) : Trap(other) {}

    static void Reflect(platform::TypeBuilder<PressTrap>& t) { t.Base<Trap>(); }

    void OnTriggered() override;

private:
    void OnCreate() override;

    platform::Ref<platform::Animator> _animator;
};

}  // namespace Rolvand::Scripts::Trap
