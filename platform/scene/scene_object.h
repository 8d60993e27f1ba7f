#pragma once

#include <cstdint>

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/scene/type_registry.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/component.h"
#include "platform/scene/transform.h"

namespace platform {

class Scene;

// A node of a scene: name, tag, layer, its own active flag, a Transform and the components it owns.
// Objects are made with SceneObject::Create (in the active scene), by Instantiate, or by the content loader.
class SceneObject final : public Object {
public:
    // A new, active object in the active scene (or under `parent`).
    static SceneObject& Create(std::string name, Transform* parent = nullptr);

    ~SceneObject() override;
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    // Moves on whenever any object gains or loses a component or a parent, or moves among its siblings: caches of what sits at or above an
    // object (the renderer's nearest body) hold while it stays the same.
    static std::uint64_t StructureVersion() { return _structureVersion; }
    static void StructureChanged() { ++_structureVersion; }

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    const std::string& Tag() const { return _tag; }
    void SetTag(std::string tag) { _tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return _tag == tag; }
    int Layer() const { return _layer; }
    void SetLayer(int layer);

    Transform& GetTransform() const { return *_transform; }
    Scene* GetScene() const { return _scene; }

    void SetActive(bool active);
    bool ActiveSelf() const { return _activeSelf; }
    bool ActiveInHierarchy() const { return _activeInHierarchy; }

    // Keeps this object's whole tree (from its root) across scene loads.
    void MarkPersistent();
    bool IsPersistent() const;

    template <class T, class... Args>
    T& AddComponent(Args&&... args);
    // Adds a component of a registered type by its registered name; null if the name is unknown.
    Component* AddComponent(const TypeInfo& type);

    template <class T> T* GetComponent() const;
    template <class T> std::vector<T*> GetComponents() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;
    // The first component whose registered type is `typeName` or derives from it.
    Component* GetComponentByTypeName(std::string_view typeName) const;

    const std::vector<std::unique_ptr<Component>>& Components() const { return _components; }

private:
    static inline std::uint64_t _structureVersion = 0;
    friend class Scene;
    friend class World;
    friend class Transform;
    friend class Behaviour;
    friend void DestroyImmediate(Component& component);
    friend struct ObjectBuilder;

    explicit SceneObject(std::string name);
    Component& Attach(std::unique_ptr<Component> component, const TypeInfo& type);
    void RemoveComponent(Component& component);
    void OnParentChanged();
    void RefreshActive(bool parentActive);
    void ActivateComponents();
    void DeactivateComponents();

    std::string _name;
    std::string _tag = "Untagged";
    int _layer = 0;
    bool _activeSelf = true;
    bool _activeInHierarchy = false;
    bool _destroying = false;
    Scene* _scene = nullptr;
    std::uint32_t _sceneIndex = 0;
    Transform* _transform = nullptr;
    std::vector<std::unique_ptr<Component>> _components;  // the Transform is always first
};

template <class T, class... Args>
T& SceneObject::AddComponent(Args&&... args)
{
    static_assert(std::is_base_of_v<Component, T>, "only components can be added");
    static_assert(!std::is_same_v<T, Transform>, "every object already has a Transform");
    return static_cast<T&>(Attach(std::make_unique<T>(std::forward<Args>(args)...), TypeOf<T>()));
}

template <class T>
T* SceneObject::GetComponent() const
{
    for (const auto& c : _components)
        if (auto* t = dynamic_cast<T*>(c.get()))
            return t;
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponents() const
{
    std::vector<T*> found;
    for (const auto& c : _components)
        if (auto* t = dynamic_cast<T*>(c.get()))
            found.push_back(t);
    return found;
}

// The searches below skip objects whose own active flag is off (and everything under them) unless told to
// include inactive ones; the same rule holds for templates, which are never active in a scene.
template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const
{
    if (!includeInactive && !_activeSelf)
        return nullptr;
    if (T* t = GetComponent<T>())
        return t;
    for (int i = 0; i < _transform->ChildCount(); ++i)
        if (T* t = _transform->GetChild(i)->Owner().GetComponentInChildren<T>(includeInactive))
            return t;
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const
{
    std::vector<T*> found;
    auto visit = [&](auto& self, const SceneObject& o) -> void {
        if (!includeInactive && !o._activeSelf)
            return;
        for (const auto& c : o._components)
            if (auto* t = dynamic_cast<T*>(c.get()))
                found.push_back(t);
        for (int i = 0; i < o._transform->ChildCount(); ++i)
            self(self, o._transform->GetChild(i)->Owner());
    };
    visit(visit, *this);
    return found;
}

template <class T>
T* SceneObject::GetComponentInParent() const
{
    for (const Transform* t = _transform; t; t = t->Parent())
        if (T* found = t->Owner().GetComponent<T>())
            return found;
    return nullptr;
}

template <class T>
T* Component::GetComponent() const
{
    return _owner->GetComponent<T>();
}

template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const
{
    return _owner->GetComponentInChildren<T>(includeInactive);
}

inline Transform& Component::GetTransform() const { return _owner->GetTransform(); }

}  // namespace platform
