#pragma once

#include "platform/scene/record.h"
#include "platform/scene/type_registry.h"
#include "platform/scene/value_types.h"
#include "platform/scene/ref.h"
#include "platform/scene/scene_object.h"

namespace Rolvand::Scripts::Enemy {

class Enemy;

// The record of an enemy kind, shared by every enemy of that kind. An EnemyShooterData makes a shooter; any
// other record a chaser.
struct EnemyData : platform::Record {
    platform::Ref<Enemy> EnemyPrefab;          // the template the spawners' pools copy
    float MoveSpeed = 3.0f;                    // the agent's speed, units per second
    float MoveAnimationSpeed = 1.0f;           // the animator's playback speed
    float SlowDownCounter = 0.95f;             // the factor a held ball slows the character by when one sticks
    platform::LayerMask TargetLayerMask;       // what the visibility ray can hit
    float TargetActivateDistance = 20.0f;      // the visibility ray's length
    platform::Color DeadColor = platform::Color::White();
    float DeadBodyDisableTime = 3.0f;          // seconds from death to the return to the pool
    float FreezeTime = 5.0f;
    platform::Color FreezeColor{0.0f, 0.0f, 1.0f, 1.0f};
    bool DropCoin = false;                     // a death pays one coin of value 1
    platform::Ref<platform::SceneObject> CoinPrefab;  // a template whose root carries a Coin

    // The last part of the record's id ("enemies/chaser_fast" gives "chaser_fast"), as the editor names assets.
    std::string Name() const;

    static void Reflect(platform::TypeBuilder<EnemyData>& t);
};

}  // namespace Rolvand::Scripts::Enemy
