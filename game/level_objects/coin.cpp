#include "game/level_objects/coin.h"

#include "game/services/audio_manager.h"
#include "game/ui/ui_manager_lumo.h"
#include "platform/physics/collider.h"
#include "platform/scene/scene_object.h"
#include "game/services/game_settings.h"
#include "platform/tween/tween.h"

namespace Rolvand::Scripts::Market {

Coin::Coin(const Coin& other)
    : Behaviour(other),
      value(other.value),
      moveUpDown(other.moveUpDown),
      makeImpact(other.makeImpact),
      _moveDuration(other._moveDuration)
{
}

void Coin::Reflect(platform::TypeBuilder<Coin>& t)
{
    t.Field("value", &Coin::value);
    t.Field("moveUpDown", &Coin::moveUpDown);
    t.Field("makeImpact", &Coin::makeImpact);
    t.Field("_moveDuration", &Coin::_moveDuration);
    t.Method("Collect", &Coin::Collect);
}

void Coin::OnCreate() { _collider = GetComponent<platform::Collider>(); }

void Coin::OnEnable()
{
    // A pooled coin handed out again is collectable again.
    _isCollected = false;
    if (_collider)
        _collider->SetEnabled(true);
}

void Coin::OnStart()
{
    if (moveUpDown)
        platform::Tween::MoveLocalY(GetTransform(), BOB_HEIGHT, _moveDuration).SetLoops(-1, platform::LoopType::Yoyo);
}

void Coin::Init(int valueParam, bool makeImpactParam, bool moveUpDownParam)
{
    value = valueParam;
    makeImpact = makeImpactParam;
    moveUpDown = moveUpDownParam;
}

void Coin::OnTriggerEnter(platform::Collider& other)
{
    if (_isCollected)
        return;
    const platform::SceneObject& o = other.Owner();
    if (!o.CompareTag("Player") && !o.CompareTag("Ball"))
        return;
    Managers::AudioManager::Instance().PlayCoinSound();
    Collect();
}

void Coin::Collect()
{
    if (_isCollected)
        return;
    _isCollected = true;
    if (_collider)
        _collider->SetEnabled(false);
    if (makeImpact)
        Managers::GameSettings::LightImpact();
    // A listener may destroy this coin (or its parent): hold it by reference only through the raise.
    platform::Ref<Coin> self = this;
    OnCoinCollected.Raise(*this);
    if (!self)
        return;
    // The HUD flies a coin from here to its counter, which by now shows the new balance.
    if (UI::UIManagerLumo* ui = UI::UIManagerLumo::Instance())
        ui->OnCoinCollected(GetTransform().Position());
    Owner().SetActive(false);
}

}  // namespace Rolvand::Scripts::Market
