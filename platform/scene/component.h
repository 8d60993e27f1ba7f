#pragma once

#include <string>

#include "platform/base/object.h"
#include "platform/scene/ref.h"

namespace platform {

class SceneObject;
class Transform;
struct TypeInfo;
template <class T>
class TypeBuilder;  // components declare `static void Reflect(TypeBuilder<T>&)`; see scene/type_registry.h

// Something that lives on one scene object. Its fields are copied when the object is instantiated, so a
// component type must be copyable; identity and ownership are never copied.
class Component : public Object {
public:
    Component() = default;
    Component(const Component& other) : Object(other) {}
    Component& operator=(const Component&) = delete;
    ~Component() override = default;

    SceneObject& Owner() const { return *_owner; }
    Transform& GetTransform() const;
    const TypeInfo& Type() const { return *_type; }

    // Shorthands for the owner's lookups.
    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;

private:
    friend class SceneObject;
    friend class World;
    friend struct ObjectBuilder;
    SceneObject* _owner = nullptr;
    const TypeInfo* _type = nullptr;
};

}  // namespace platform
