#pragma once

#include "game/enemies/enemy.h"
#include "game/enemies/object_pool.h"

namespace Rolvand::Scripts::Enemy {

// The pool of one enemy kind; a spawner makes one per kind at run time and its enemies return to it.
class EnemyPool final : public Others::ObjectPool<Enemy> {
public:
    static void Reflect(platform::TypeBuilder<EnemyPool>& t) { ReflectFields(t); }
};

}  // namespace Rolvand::Scripts::Enemy
