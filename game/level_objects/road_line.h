#pragma once

#include "platform/scene/behaviour.h"

namespace Rolvand::Scripts::InGame {

// A road marking that a ball wipes away as it passes over it.
class RoadLine final : public platform::Behaviour {
private:
    void OnTriggerEnter(platform::Collider& other) override;
};

}  // namespace Rolvand::Scripts::InGame
