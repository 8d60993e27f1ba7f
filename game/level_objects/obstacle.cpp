#include "game/level_objects/obstacle.h"

#include "game/level_objects/extension_methods.h"
#include "platform/physics/collider.h"
#include "platform/base/random.h"
#include "platform/scene/scene_object.h"

namespace Rolvand::Scripts::InGame {

void Obstacle::OnCreate()
{
    _collider = GetComponent<platform::Collider>();
    _scaleAtStart = GetTransform().LocalScale();
}

void Obstacle::Stick(platform::Transform& stickedTransform)
{
    // Each sphere of a ball reports the same obstacle in one step; it is pulled in once.
    if (_isSticked)
        return;
    if (_collider)
        _collider->SetEnabled(false);
    platform::Transform& self = GetTransform();
    self.SetParent(&stickedTransform, true);
    self.SetLocalPosition(self.LocalPosition() * (1.0f - platform::Random::Range(0.1f, 0.4f)));
    _isSticked = true;
}

void Obstacle::OnFrame()
{
    if (_isSticked)
        Others::ExtensionMethods::SetGlobalScale(GetTransform(), _scaleAtStart);
}

}  // namespace Rolvand::Scripts::InGame
