#pragma once

#include <glm/vec3.hpp>

#include "game/level/level_manager.h"
#include "game/level_objects/coin.h"
#include "platform/base/event.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/world.h"

namespace rolvand::testing {

// Small pieces the level objects' tests build their worlds from.

// A coin template (dormant): a trigger sphere and a Coin without its haptic pulse.
platform::SceneObject& MakeCoinTemplate(platform::World& world, int value = 1);
// A template whose direct children are `count` coins in a row along x.
platform::SceneObject& MakeCoinGroupTemplate(platform::World& world, int count);
// A live coin at `position`.
Rolvand::Scripts::Market::Coin& MakeCoin(glm::vec3 position, int value = 1);
// Something tagged `tag` with a kinematic body and a solid sphere, moved by the test. With `withBall` it also
// carries a Ball component that was never initialised: it only answers DestroySelf.
platform::SceneObject& MakeToucher(const char* tag, glm::vec3 position, bool withBall = false);

// Counts level completions and what the store says about them.
struct CompletionCounter {
    int count = 0;
    platform::Subscription subscription =
        Rolvand::Scripts::Managers::LevelManager::OnLevelCompleted.Add([this](int) { ++count; });
};

}  // namespace rolvand::testing
