#include "game/level_objects/killer.h"

#include "core/camera/cameraman.h"
#include "game/enemies/enemy.h"
#include "game/player/character.h"
#include "platform/graphics/camera.h"
#include "platform/physics/collider.h"
#include "platform/base/time.h"
#include "platform/scene/scene_object.h"

namespace Rolvand::Scripts::InGame {

void Killer::Reflect(platform::TypeBuilder<Killer>& t)
{
    t.Field("movePlane", &Killer::movePlane);
    t.Field("moveSpeed", &Killer::moveSpeed);
}

void Killer::OnFrame()
{
    // A moving plane waits for the first touch: on the main menu it would sweep the idle level clean.
    if (!movePlane || !Character::Character::LevelHasStarted())
        return;
    platform::Transform& self = GetTransform();
    glm::vec3 p = self.Position() + glm::vec3(0.0f, 0.0f, -1.0f) * (moveSpeed * platform::Time::DeltaTime());
    if (p.z <= LOOP_END_Z)
        p.z = LOOP_START_Z;
    self.SetPosition(p);
}

void Killer::OnTriggerEnter(platform::Collider& other)
{
    if (!Character::Character::LevelHasStarted())
        return;
    platform::SceneObject& o = other.Owner();
    if (o.CompareTag("Player")) {
        // A character already dead has failed its level once; a second volume must not fail it again.
        if (auto* character = o.GetComponentInParent<Character::Character>(); character && !character->IsDead()) {
            character->Die();
            if (platform::Camera* cam = platform::Camera::Main())
                if (auto* rig = cam->GetComponent<Pelmora::Core::Cameraman>())
                    rig->SetEnabled(false);
        }
    }
    if (o.CompareTag("Enemy"))
        if (auto* enemy = o.GetComponent<Enemy::Enemy>(); enemy && !enemy->IsDead())
            enemy->Die();
}

}  // namespace Rolvand::Scripts::InGame
