#pragma once

#include "platform/scene/type_registry.h"
#include "platform/scene/behaviour.h"

namespace Rolvand::Scripts::InGame {

// A deadly volume: the character or an enemy that touches it dies. As a moving plane it slides along world
// back (−z) and, once past LOOP_END_Z, jumps to LOOP_START_Z, so a row of them loops for ever. Until the player
// starts the level it neither moves nor kills.
class Killer final : public platform::Behaviour {
public:
    static constexpr float LOOP_END_Z = -200.0f;
    static constexpr float LOOP_START_Z = 400.0f;

    // Authored.
    bool movePlane = false;
    float moveSpeed = 1.0f;  // units per second

    static void Reflect(platform::TypeBuilder<Killer>& t);

private:
    void OnFrame() override;
    void OnTriggerEnter(platform::Collider& other) override;
};

}  // namespace Rolvand::Scripts::InGame
