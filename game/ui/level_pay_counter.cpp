/*
 * Reads the finish line once per enable, fixes the total in _total, writes the starting labels and
 * hands over to CountUpRoutine. That routine launches the coins as separate tweens, waits one
 * flight time and then raises the number by elapsed time. Coins and number never signal each
 * other: they stay in step only through FLY_SECONDS and FLY_STAGGER, so changing either constant
 * moves both.
 */
#include "game/ui/level_pay_counter.h"

#include <algorithm>
#include <cmath>

#include "game/level_objects/finish_line.h"
#include "platform/input/input.h"
#include "platform/base/time.h"
#include "platform/scene/world.h"
#include "platform/tween/tween.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace Rolvand::Scripts::UI {

LevelPayCounter::LevelPayCounter(const LevelPayCounter& other)
    : Behaviour(other),
      CountText(other.CountText),
      DetailText(other.DetailText),
      CoinIcon(other.CoinIcon),
      FlyingCoinPrefab(other.FlyingCoinPrefab),
      CountSeconds(other.CountSeconds)
{
}

void LevelPayCounter::Reflect(platform::TypeBuilder<LevelPayCounter>& t)
{
    t.Field("CountText", &LevelPayCounter::CountText);
    t.Field("DetailText", &LevelPayCounter::DetailText);
    t.Field("CoinIcon", &LevelPayCounter::CoinIcon);
    t.Field("FlyingCoinPrefab", &LevelPayCounter::FlyingCoinPrefab);
    t.Field("CountSeconds", &LevelPayCounter::CountSeconds);
}

std::string LevelPayCounter::DetailLabel(int collected, int reward)
{
    return "TOPLANAN " + std::to_string(collected) + " + ÖDÜL " + std::to_string(reward);
}

void LevelPayCounter::OnEnable()
{
    const InGame::FinishLine* finish = platform::FindObjectOfType<InGame::FinishLine>();
    const int collected = finish ? finish->LevelCoins() : 0;
    // The reward counts only once the level is finished. Without a finish line both parts are 0
    // and the label stays at "+0".
    const int reward = finish && finish->IsLevelFinished() ? finish->CompletionReward : 0;
    _total = collected + reward;
    if (CountText)
        CountText->SetText(CountLabel(0));
    if (DetailText)
        DetailText->SetText(DetailLabel(collected, reward));
    StartRoutine(CountUpRoutine());
}

platform::Routine LevelPayCounter::CountUpRoutine()
{
    // The coins stand for the total without matching it: a total of 5 sends 5 coins, 59 sends 12,
    // and 0 sends none.
    const int flying = std::min(_total, MAX_FLYING_COINS);
    for (int i = 0; i < flying; ++i)
        FlyCoin(i, flying);
    // The count starts as the first coin lands and reaches the total with the last one or at CountSeconds.
    co_await platform::Wait(FLY_SECONDS);
    // Twelve coins need 0.07 * 12 = 0.84 s, so the default 1.2 s wins; a CountSeconds below 0.84
    // would be stretched to it. If both are 0 the loop is skipped, and the division by seconds
    // with it.
    const float seconds = std::max(CountSeconds, FLY_STAGGER * static_cast<float>(flying));
    for (float t = 0.0f; t < seconds; t += platform::Time::DeltaTime()) {
        // Rounding down keeps the number from running ahead: with a total of 59, halfway through
        // shows 29.
        if (CountText)
            CountText->SetText(CountLabel(static_cast<int>(std::floor(static_cast<float>(_total) * t / seconds))));
        co_await platform::NextFrame();
    }
    // The loop ends before t / seconds reaches 1, so the exact total has to be written here.
    if (CountText)
        CountText->SetText(CountLabel(_total));
}

// One coin of the fly-in: from a point on a ring round the middle of the screen to the icon, each a little
// after the one before.
void LevelPayCounter::FlyCoin(int index, int count)
{
    if (!FlyingCoinPrefab || !CoinIcon)
        return;
    auto* target = CoinIcon->GetComponent<platform::RectTransform>();
    if (!target)
        return;
    platform::SceneObject& coin = platform::Instantiate(FlyingCoinPrefab->Owner(), CoinIcon->GetTransform().Parent());
    coin.SetActive(true);
    auto* rect = coin.GetComponent<platform::RectTransform>();
    // A coin that cannot be placed or moved would stay on the panel, so the fresh copy is removed
    // at once.
    if (!rect) {
        platform::Destroy(coin);
        return;
    }
    const float screenW = static_cast<float>(platform::Input::ScreenWidth());
    const float screenH = static_cast<float>(platform::Input::ScreenHeight());
    // Spreads the coins evenly over a full turn: of 12, index 3 starts a quarter turn round.
    const float angle = 6.2831853f * static_cast<float>(index) / static_cast<float>(std::max(1, count));
    const float radius = 0.18f * screenW;
    rect->SetScreenPosition({screenW * 0.5f + radius * std::cos(angle), screenH * 0.45f + radius * std::sin(angle)});
    // The last of 12 coins finishes 0.77 + 0.6 = 1.37 s from now, long after this call has
    // returned, so the callback holds a Ref and tests it before destroying.
    platform::Ref<platform::SceneObject> flying(coin);
    platform::Tween::ScreenMove(*rect, target->ScreenPosition(), FLY_SECONDS)
        .SetDelay(FLY_STAGGER * static_cast<float>(index))
        .SetEase(platform::Ease::InQuad)
        .OnComplete([flying] {
            if (flying)
                platform::Destroy(*flying);
        });
}

}  // namespace Rolvand::Scripts::UI
