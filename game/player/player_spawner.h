#pragma once

#include "platform/scene/type_registry.h"
#include "platform/scene/behaviour.h"

namespace Rolvand::Scripts::Character {

// Puts the selected character at the spawner's place when the level's objects are created, and points the
// camera rig at it. The rig measures its offset at its opening step, so the camera comes before the spawner in
// the scene: the rig must be active when the spawner looks for it. With FrameTheCamera (the default) the rig
// frames the character and its ball (the framed follow) whatever follow the scene set up.
class PlayerSpawner final : public platform::Behaviour {
public:
    bool FrameTheCamera = true;  // authored

    static void Reflect(platform::TypeBuilder<PlayerSpawner>& t) { t.Field("FrameTheCamera", &PlayerSpawner::FrameTheCamera); }

private:
    void OnCreate() override;
};

}  // namespace Rolvand::Scripts::Character
