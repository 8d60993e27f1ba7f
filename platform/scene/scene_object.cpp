/*
 * Builds scene objects, holds their components and turns changes of active flag or parent into
 * lifecycle hooks. Create, SetActive and OnParentChanged all go through RefreshActive, which
 * settles the state of the whole tree and then has each changed object activate or deactivate its
 * behaviours. Attach does the same for a component that joins an object already active. Hooks can
 * change or delete things in between, so objects and behaviours are looked up again by id after
 * them.
 */
#include "platform/scene/scene_object.h"

#include <cassert>

#include "platform/scene/type_registry.h"
#include "platform/base/log.h"
#include "platform/scene/behaviour_host.h"
#include "platform/scene/scene.h"
#include "platform/scene/world.h"

namespace platform {
namespace {

// Every object of the tree under `root` (itself first), parents before children.
void CollectTree(SceneObject& root, std::vector<SceneObject*>& out)
{
    out.push_back(&root);
    Transform& t = root.GetTransform();
    for (int i = 0; i < t.ChildCount(); ++i)
        CollectTree(t.GetChild(i)->Owner(), out);
}

bool IsLive(const Scene* scene) { return scene && scene->IsLive(); }

}  // namespace

SceneObject::SceneObject(std::string name) : _name(std::move(name))
{
    // The Transform goes in directly, not through Attach, which makes it the first component. The
    // raw pointer stays valid when the list grows, as only the owning pointers move.
    auto transform = std::make_unique<Transform>();
    transform->_owner = this;
    transform->_type = &TypeOf<Transform>();
    _transform = transform.get();
    _components.push_back(std::move(transform));
}

SceneObject::~SceneObject()
{
    // Components go in reverse order of creation; the Transform, first in, goes last.
    while (!_components.empty())
        _components.pop_back();
}

SceneObject& SceneObject::Create(std::string name, Transform* parent)
{
    World& world = World::Current();
    Scene& scene = parent && parent->Owner()._scene ? *parent->Owner()._scene : world.ActiveScene();
    auto owned = std::unique_ptr<SceneObject>(new SceneObject(std::move(name)));
    SceneObject& object = *owned;
    // The scene must own the object before RefreshActive runs, which treats an object without a
    // live scene as inactive.
    scene.Adopt(std::move(owned));
    if (parent) {
        object._transform->_parent = parent;
        parent->AdoptChild(*object._transform);
    }
    object.RefreshActive(parent ? parent->Owner()._activeInHierarchy : true);
    return object;
}

void SceneObject::SetLayer(int layer)
{
    assert(layer >= 0 && layer < 32);
    // With assertions compiled out, a layer outside the range still lands in it: 40 becomes 31.
    _layer = std::clamp(layer, 0, 31);
}

void SceneObject::SetActive(bool active)
{
    if (_activeSelf == active)
        return;
    _activeSelf = active;
    const Transform* parent = _transform->Parent();
    RefreshActive(parent ? parent->Owner()._activeInHierarchy : true);
}

void SceneObject::MarkPersistent()
{
    World& world = World::Current();
    SceneObject& root = _transform->Root().Owner();
    if (root._scene && root._scene->IsLive() && root._scene != &world.PersistentScene())
        world.MoveTree(root, world.PersistentScene());
}

bool SceneObject::IsPersistent() const
{
    return _scene && BehaviourHost::Exists() && _scene == &World::Current().PersistentScene();
}

void SceneObject::OnParentChanged()
{
    const Transform* parent = _transform->Parent();
    // The tree joins its new parent's scene first, because RefreshActive reads whether that scene
    // is live. An object that loses its parent stays in its scene.
    if (parent && parent->Owner()._scene != _scene && parent->Owner()._scene)
        World::Current().MoveTree(*this, *parent->Owner()._scene);
    RefreshActive(parent ? parent->Owner()._activeInHierarchy : true);
}

void SceneObject::RefreshActive(bool parentActive)
{
    // First every object of the tree takes its new state, then the hooks run, so that a hook sees the whole
    // tree as it now is. A hook may change the tree again; each object's hooks check its state once more.
    std::vector<SceneObject*> changed;
    auto update = [&](auto& self, SceneObject& o, bool above) -> void {
        // With the root on, its child off and a grandchild on, switching the root off changes the
        // root alone: the child was inactive already, so the walk stops there.
        const bool active = above && o._activeSelf && !o._destroying && IsLive(o._scene);
        if (active == o._activeInHierarchy)
            return;  // nothing under it changes either
        o._activeInHierarchy = active;
        changed.push_back(&o);
        for (int i = 0; i < o._transform->ChildCount(); ++i)
            self(self, o._transform->GetChild(i)->Owner(), active);
    };
    update(update, *this, parentActive);

    // Ids, not pointers, are carried into the second pass, because a hook may delete an object
    // still waiting its turn.
    std::vector<ObjectId> ids;
    ids.reserve(changed.size());
    for (SceneObject* o : changed)
        ids.push_back(o->Id());
    for (ObjectId id : ids) {
        auto* o = static_cast<SceneObject*>(Object::Resolve(id));
        if (!o)
            continue;
        if (o->_activeInHierarchy)
            o->ActivateComponents();
        else
            o->DeactivateComponents();
    }
}

void SceneObject::ActivateComponents()
{
    // The id lets the loop tell whether a hook deleted this object; it must be resolved before any
    // member is read again.
    const ObjectId self = Id();
    for (std::size_t i = 0; i < _components.size(); ++i) {
        auto* b = dynamic_cast<Behaviour*>(_components[i].get());
        if (!b)
            continue;
        const ObjectId bid = b->Id();
        if (!b->_created) {
            // Set before the call, so that a hook that reactivates the object does not run
            // OnCreate twice.
            b->_created = true;
            BehaviourHooks::Create(*b);
        }
        if (!Object::Resolve(self) || !_activeInHierarchy)
            return;
        b = static_cast<Behaviour*>(Object::Resolve(bid));
        if (b && b->_enabled && !b->_inActiveList && !b->_destroyed) {
            BehaviourHost::Current().AddActive(*b);
            BehaviourHooks::Enable(*b);
        }
        if (!Object::Resolve(self) || !_activeInHierarchy)
            return;
    }
}

void SceneObject::DeactivateComponents()
{
    const ObjectId self = Id();
    for (std::size_t i = 0; i < _components.size(); ++i) {
        auto* b = dynamic_cast<Behaviour*>(_components[i].get());
        if (!b)
            continue;
        // Routines of disabled behaviours are stopped too; they go on through disabling, but not
        // through deactivation.
        b->StopAllRoutines();
        if (b->_inActiveList) {
            BehaviourHost::Current().RemoveActive(*b);
            BehaviourHooks::Disable(*b);
        }
        if (!Object::Resolve(self) || _activeInHierarchy)
            return;
    }
}

Component& SceneObject::Attach(std::unique_ptr<Component> component, const TypeInfo& type)
{
    StructureChanged();
    Component& c = *component;
    c._owner = this;
    c._type = &type;
    _components.push_back(std::move(component));
    // The component is already in the list, so OnCreate can find it. On an inactive object
    // _created stays false and ActivateComponents runs OnCreate later.
    if (auto* b = dynamic_cast<Behaviour*>(&c); b && _activeInHierarchy) {
        const ObjectId id = b->Id();
        b->_created = true;
        BehaviourHooks::Create(*b);
        b = static_cast<Behaviour*>(Object::Resolve(id));
        if (b && b->_enabled && !b->_inActiveList && !b->_destroyed && _activeInHierarchy) {
            BehaviourHost::Current().AddActive(*b);
            BehaviourHooks::Enable(*b);
        }
    }
    return c;
}

Component* SceneObject::AddComponent(const TypeInfo& type)
{
    if (!type.createComponent)
        return nullptr;
    return &Attach(type.createComponent(), type);
}

Component* SceneObject::GetComponentByTypeName(std::string_view typeName) const
{
    // Component order decides before closeness of type: a derived component listed earlier wins
    // over an exact match.
    for (const auto& c : _components)
        for (const TypeInfo* t = c->_type; t; t = t->base)
            if (t->name == typeName)
                return c.get();
    return nullptr;
}

void SceneObject::RemoveComponent(Component& component)
{
    for (auto it = _components.begin(); it != _components.end(); ++it)
        if (it->get() == &component) {
            StructureChanged();
            // Erasing destroys the component at once; no OnDisable or OnDestroy is called from
            // here.
            _components.erase(it);
            return;
        }
}

}  // namespace platform
