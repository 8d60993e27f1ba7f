#pragma once

#include "core/patterns/type_name.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/world.h"

namespace Rolvand::Scripts::Others {

// A component whose first copy registers itself when it is created and survives scene loads; later copies
// destroy their scene objects (at the end of the frame). T derives from SingletonBehaviour<T>.
template <class T>
class SingletonBehaviour : public platform::Behaviour {
public:
    static T& Instance()
    {
        if (!_instance) {
            if (T* found = platform::FindObjectOfType<T>()) {
                _instance = found;
            } else {
                platform::SceneObject& host =
                    platform::SceneObject::Create(Pelmora::Core::Patterns::ShortTypeName(typeid(T)));
                T& made = host.AddComponent<T>();  // registers itself in its creation step
                _instance = &made;
                host.MarkPersistent();
            }
        }
        return *_instance;
    }

protected:
    void OnCreate() override
    {
        if (_instance && _instance.Get() != static_cast<T*>(this)) {
            platform::Destroy(Owner());
            return;
        }
        _instance = static_cast<T*>(this);
        Owner().MarkPersistent();
    }

private:
    static inline platform::Ref<T> _instance;
};

}  // namespace Rolvand::Scripts::Others
