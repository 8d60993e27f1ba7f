/*
 * Gives the character power-up mode when the character itself or a ball not yet launched enters
 * the trigger, then removes the pickup.
 */
#include "game/level_objects/power_up.h"

#include "game/player/ball.h"
#include "game/player/character.h"
#include "platform/physics/collider.h"
#include "platform/scene/world.h"

namespace Rolvand::Scripts::InGame {

void PowerUp::OnTriggerEnter(platform::Collider& other)
{
    if (_isTaken)
        return;
    platform::SceneObject& o = other.Owner();
    bool takes = o.CompareTag("Player");
    if (!takes && o.CompareTag("Ball")) {
        const Ball* ball = o.GetComponentInParent<Ball>();
        takes = ball && !ball->IsLaunched();
    }
    if (!takes)
        return;
    Character::Character* character = Character::Character::Instance();
    if (!character)
        return;
    // Marked only once a character is found, so a touch without one leaves the pickup available.
    _isTaken = true;
    character->SetPowerUpModeActivate(true);
    platform::Destroy(Owner());
}

}  // namespace Rolvand::Scripts::InGame
