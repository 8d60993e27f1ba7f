/*
 * Keeps the first EventManager registered and persistent; a later one destroys its own object, and
 * its OnDestroy leaves _instance untouched.
 */
#include "game/services/event_manager.h"

#include "platform/scene/world.h"

namespace Rolvand::Scripts::Managers {

void EventManager::OnCreate()
{
    if (_instance && _instance.Get() != this) {
        platform::Destroy(Owner());
        return;
    }
    _instance = this;
    Owner().MarkPersistent();
}

void EventManager::OnDestroy()
{
    if (_instance.Get() == this)
        _instance.Reset();
}

}  // namespace Rolvand::Scripts::Managers
