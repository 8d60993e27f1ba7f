/*
 * Creates the selected character once, with the spawner's own position and rotation, then hands
 * the new object to the camera rig as its target. If the record or its prefab is missing, it logs
 * an error and spawns nothing.
 */
#include "game/player/player_spawner.h"

#include "core/camera/cameraman.h"
#include "game/economy/stats_manager.h"
#include "platform/base/log.h"
#include "platform/scene/world.h"

namespace Rolvand::Scripts::Character {

void PlayerSpawner::OnCreate()
{
    const CharacterData* record = Managers::StatsManager::Instance().CurrentCharacter();
    if (!record || !record->PlayerPrefab) {
        platform::Log::Error("PlayerSpawner: no character to spawn (the selected character record or its "
                             "PlayerPrefab is missing)");
        return;
    }
    const platform::Transform& self = GetTransform();
    platform::SceneObject& character = platform::Instantiate(*record->PlayerPrefab, self.Position(), self.Rotation());
    // A scene without a rig still gets its character. With FrameTheCamera off, the rig takes the
    // new target but keeps its own FollowMode.
    if (auto* rig = platform::FindObjectOfType<Pelmora::Core::Cameraman>()) {
        rig->Target = &character;
        if (FrameTheCamera)
            rig->FollowMode = Pelmora::Core::Cameraman::CameraMode::FramedFollow;
    }
}

}  // namespace Rolvand::Scripts::Character
