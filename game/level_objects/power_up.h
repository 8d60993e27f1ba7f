#pragma once

#include "platform/scene/behaviour.h"

namespace Rolvand::Scripts::InGame {

// A pickup that switches the character's power-up mode on. The character or a ball it still pushes takes it;
// a launched ball rolls through.
class PowerUp final : public platform::Behaviour {
public:
    PowerUp() = default;
    PowerUp(const PowerUp& other) : Behaviour(other) {}

    bool IsTaken() const { return _isTaken; }

private:
    void OnTriggerEnter(platform::Collider& other) override;

    // The character and its held ball may touch it in the same step; it is taken once.
    bool _isTaken = false;
};

}  // namespace Rolvand::Scripts::InGame
