#pragma once

#include "game/enemies/object_pool.h"

namespace Rolvand::Scripts::Market {

class Coin;

// The coins a coin chest pours out, placed in the level and set up by its designer (normally InitOnAwake).
// Get and Return need Coin complete: include the coin's header where they are called.
class CoinPool final : public Others::ObjectPool<Coin> {
public:
    static void Reflect(platform::TypeBuilder<CoinPool>& t) { ReflectFields(t); }
};

}  // namespace Rolvand::Scripts::Market
