#pragma once

#include "game/economy/unlockable_item.h"

namespace Rolvand::Scripts::Character {

// A character skin: the template of the playable character.
struct CharacterData final : Market::UnlockableItem {
    platform::Ref<platform::SceneObject> PlayerPrefab;

    static void Reflect(platform::TypeBuilder<CharacterData>& t);
};

}  // namespace Rolvand::Scripts::Character
