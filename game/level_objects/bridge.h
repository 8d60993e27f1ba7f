#pragma once

#include "platform/scene/type_registry.h"
#include "platform/base/event.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"
#include "platform/scene/scene_object.h"

namespace Rolvand::Scripts::InGame {

// Shows its group of coins when the enemy zone it belongs to is cleaned. Listens while it is active.
class Bridge final : public platform::Behaviour {
public:
    // Authored.
    int ZoneIndex = 0;
    platform::Ref<platform::SceneObject> CoinsParent;  // hidden at first

    Bridge() = default;
    Bridge(const Bridge& other) : Behaviour(other), ZoneIndex(other.ZoneIndex), CoinsParent(other.CoinsParent) {}

    static void Reflect(platform::TypeBuilder<Bridge>& t);

    // What the spawners' zone-cleaned event reaches.
    void OnZoneCleaned(int zoneIndex);

private:
    void OnEnable() override;
    void OnDisable() override;

    platform::Subscription _zoneCleaned;
};

}  // namespace Rolvand::Scripts::InGame
