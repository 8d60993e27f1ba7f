#pragma once

#include <string>

#include "platform/scene/type_registry.h"
#include "platform/base/routine.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace platform {
class Image;
class Text;
}  // namespace platform

namespace Rolvand::Scripts::UI {

// What the level paid, on the level-complete panel: when the panel opens, coins fly in from the middle of the
// screen to the panel's coin icon and the count beside it runs up from 0 to the coins picked up in the level
// plus the finish line's completion reward; a smaller line gives the two parts ("TOPLANAN 22 + ÖDÜL 37").
//
// Requirements:
// - It sits on an object under the level-complete panel, so it starts counting each time the panel is shown.
// - It reads the level's figures from the scene's finish line; without one it shows nothing to count.
class LevelPayCounter final : public platform::Behaviour {
public:
    static constexpr int MAX_FLYING_COINS = 12;
    static constexpr float FLY_SECONDS = 0.6f;
    static constexpr float FLY_STAGGER = 0.07f;

    // Authored.
    platform::Ref<platform::Text> CountText;       // "+N", counting up
    platform::Ref<platform::Text> DetailText;      // "TOPLANAN C + ÖDÜL R"
    platform::Ref<platform::Image> CoinIcon;       // where the flying coins land
    platform::Ref<platform::Image> FlyingCoinPrefab;  // a template
    float CountSeconds = 1.2f;

    LevelPayCounter() = default;
    LevelPayCounter(const LevelPayCounter& other);

    static void Reflect(platform::TypeBuilder<LevelPayCounter>& t);

    // The total the count runs to (coins picked up plus the reward), fixed when the panel opened.
    int Total() const { return _total; }

    static std::string CountLabel(int coins) { return "+" + std::to_string(coins); }
    static std::string DetailLabel(int collected, int reward);

private:
    // The routine started here stops by itself when the panel is hidden (its object goes inactive).
    void OnEnable() override;
    platform::Routine CountUpRoutine();
    void FlyCoin(int index, int count);

    int _total = 0;
};

}  // namespace Rolvand::Scripts::UI
