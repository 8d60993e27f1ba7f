#pragma once

#include "core/patterns/type_name.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/world.h"

namespace Pelmora::Core::Patterns::Creational {

// A component found or made on first read of Instance and kept across scene loads from that read on.
//
// Requirements:
// - Only Instance registers the instance: the first active T of the loaded scenes, or a new scene object named
//   after T's full type name ("Rolvand.Scripts.Managers.AdjustEventManager") with a T on it. Its object is then
//   marked persistent.
// - A T created while another T is the instance destroys its own scene object (at the end of the frame).
//   The registered T itself never does, also when Instance found it before its own creation step ran.
// - A T placed in a scene and never read through Instance goes with its scene.
template <class T>
class Singleton : public platform::Behaviour {
public:
    static T& Instance()
    {
        if (!_instance) {
            T* found = platform::FindObjectOfType<T>();
            if (!found) {
                platform::SceneObject& host = platform::SceneObject::Create(FullTypeName(typeid(T)));
                found = &host.AddComponent<T>();
            }
            _instance = found;
            found->Owner().MarkPersistent();
        }
        return *_instance;
    }

    static bool HasInstance() { return static_cast<bool>(_instance); }

protected:
    void OnCreate() override
    {
        if (_instance && _instance.Get() != static_cast<T*>(this))
            platform::Destroy(Owner());
    }

private:
    static inline platform::Ref<T> _instance;
};

}  // namespace Pelmora::Core::Patterns::Creational
