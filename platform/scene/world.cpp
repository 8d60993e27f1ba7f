/*
 * Keeps the program's objects in four scenes and carries out loading, copying and destruction on
 * them. Load and Destroy requests are only recorded; ApplyPendingLoad and FlushDestroyed do the
 * work later. A loaded scene is built in staging, then GoLive moves it into the active scene and
 * activates its roots. Copies are made in two passes, first the objects and then the references
 * between them. Hooks may destroy objects while this code runs, so steps that span a hook keep ids
 * and resolve them again.
 */
#include "platform/scene/world.h"

#include <cassert>

#include "platform/base/log.h"
#include "platform/scene/behaviour_host.h"
#include "platform/base/time.h"

namespace platform {
namespace {

World* g_world = nullptr;

// Lists a parent before its children and siblings in order. DestroyNow walks the result backwards
// to free children first.
void CollectTree(SceneObject& root, std::vector<SceneObject*>& out)
{
    out.push_back(&root);
    Transform& t = root.GetTransform();
    for (int i = 0; i < t.ChildCount(); ++i)
        CollectTree(t.GetChild(i)->Owner(), out);
}

}  // namespace

// Index -1 marks a scene that has no place in the build list. The last argument is true for the
// two scenes that ForEachLiveObject visits and false for the other two.
World::World()
    : _persistent(std::make_unique<Scene>("Persistent", -1, true)),
      _active(std::make_unique<Scene>("Untitled", -1, true)),
      _templates(std::make_unique<Scene>("Templates", -1, false)),
      _staging(std::make_unique<Scene>("Staging", -1, false))
{
    assert(!g_world && "one world at a time");
    g_world = this;
}

World::~World()
{
    // Runs while g_world is still set, because the hooks fired by destruction may call
    // World::Current().
    Clear();
    g_world = nullptr;
}

World& World::Current()
{
    assert(g_world && "no runtime is running");
    return *g_world;
}

void World::Clear()
{
    for (Scene* scene : {_active.get(), _persistent.get(), _staging.get(), _templates.get()})
        while (!scene->Objects().empty()) {
            // DestroyNow takes out a whole tree, so the list is read afresh on each turn instead
            // of being iterated.
            SceneObject& last = *scene->Objects().back();
            DestroyNow(last.GetTransform().Root().Owner());
        }
    // Last, since OnDestroy hooks may have queued more entries during the loop.
    _pendingDestroy.clear();
}

void World::DiscardStaging()
{
    while (!_staging->Objects().empty())
        DestroyNow(_staging->Objects().back()->GetTransform().Root().Owner());
}

void World::SetBuildList(std::vector<std::string> sceneNames) { _buildList = std::move(sceneNames); }

// Listeners are not owned and must be removed before they die. One added twice is called twice,
// and RemoveListener drops both entries.
void World::AddListener(SceneListener& listener) { _listeners.push_back(&listener); }

void World::RemoveListener(SceneListener& listener) { std::erase(_listeners, &listener); }

// The latest valid request wins, because each form clears the other. A refused index leaves an
// earlier request in place.
void World::RequestLoad(int index)
{
    if (index < 0 || index >= static_cast<int>(_buildList.size())) {
        Log::Error("Scene index " + std::to_string(index) + " is not in the build (" +
            std::to_string(_buildList.size()) + " scenes)");
        return;
    }
    _pendingLoad = index;
    _pendingFile.clear();
}

void World::RequestLoadFile(std::string name)
{
    _pendingFile = std::move(name);
    _pendingLoad = -1;
}

void World::ApplyPendingLoad()
{
    if (_pendingLoad < 0 && _pendingFile.empty())
        return;
    const int index = _pendingLoad;
    const std::string name = index >= 0 ? _buildList[static_cast<std::size_t>(index)] : _pendingFile;
    // Cleared before any hook or listener runs, so a load they request survives until the next
    // call. The index and name were copied out first for the same reason.
    _pendingLoad = -1;
    _pendingFile.clear();

    // Unload: everything of the old scene goes, with its hooks; persistent objects stay.
    while (!_active->Objects().empty())
        DestroyNow(_active->Objects().back()->GetTransform().Root().Owner());
    // The list is copied because a listener may add or remove listeners here. One removed during
    // the round is still called in it, so it must outlive the round.
    for (SceneListener* l : std::vector<SceneListener*>(_listeners))
        l->OnSceneUnloaded();
    // The old scene is replaced only after its hooks and the unload notice have run. A load by
    // file name gets index -1.
    _active = std::make_unique<Scene>(name, index, true);

    // Leftovers in staging would otherwise go live together with the new scene.
    DiscardStaging();
    // With no builder installed the load counts as successful and yields an empty scene. After a
    // refusal the half-built objects are discarded, but the listeners below are still told, with
    // empty scenes.
    _lastLoadFailed = _builder && !_builder(name, *_staging);
    if (_lastLoadFailed) {
        Log::Error("Scene '" + _active->Name() + "' could not be loaded; it stays empty");
        DiscardStaging();
    }
    for (SceneListener* l : std::vector<SceneListener*>(_listeners))
        l->OnSceneBuilt(*_staging);
    GoLive(*_staging);
    for (SceneListener* l : std::vector<SceneListener*>(_listeners))
        l->OnSceneLoaded(*_active);
}

void World::GoLive(Scene& from)
{
    // Every object moves, so `from` is emptied in one pass: releasing them one by one would shift the rest of
    // its list each time, which makes a large scene's load quadratic in its object count.
    std::vector<SceneObject*> roots = from.RootObjects();
    // Ids rather than pointers, because activating one root can run hooks that destroy a later
    // one.
    std::vector<ObjectId> ids;
    std::vector<SceneObject*> tree;
    for (SceneObject* root : roots) {
        ids.push_back(root->Id());
        CollectTree(*root, tree);
    }
    // Moving an object out leaves a null slot and shifts nothing, so the remaining _sceneIndex
    // values stay valid until DropReleased. All objects are moved before the first activation, so
    // a hook can already find the whole scene.
    for (SceneObject* o : tree)
        if (o->_scene == &from)
            _active->Adopt(std::move(from._objects[o->_sceneIndex]));
    from.DropReleased();
    for (ObjectId id : ids)
        if (auto* root = static_cast<SceneObject*>(Object::Resolve(id)))
            root->RefreshActive(true);
}

// Only ownership moves; parent links are left as they are. Objects already in the target are
// passed over, and so are those that no scene owns.
void World::MoveTree(SceneObject& root, Scene& to)
{
    std::vector<SceneObject*> tree;
    CollectTree(root, tree);
    for (SceneObject* o : tree) {
        if (o->_scene == &to)
            continue;
        std::unique_ptr<SceneObject> owned = o->_scene ? o->_scene->Release(*o) : nullptr;
        if (owned)
            to.Adopt(std::move(owned));
    }
}

void World::QueueDestroy(Object& target, float delay)
{
    // The id makes it harmless to queue a target twice or to lose it before it is due: it then
    // resolves to nothing. At time 10 a delay of 2.5 is due at 12.5, and a negative delay counts
    // as 0.
    _pendingDestroy.push_back({target.Id(), detail::Clock().now + std::max(0.0f, delay)});
}

void World::FlushDestroyed(double now)
{
    // Entries added by OnDestroy hooks are taken in this same pass.
    std::vector<PendingDestroy> later;
    // Indexed, with each entry copied, because a hook may append to the list and move its storage.
    for (std::size_t i = 0; i < _pendingDestroy.size(); ++i) {
        const PendingDestroy entry = _pendingDestroy[i];
        // The small tolerance keeps rounding in the sum from pushing an entry that is due now to a
        // later flush.
        if (entry.due > now + 1e-9) {
            later.push_back(entry);
            continue;
        }
        Object* target = Object::Resolve(entry.target);
        // A cast of null gives null, so a target that is already gone falls through both branches.
        if (auto* object = dynamic_cast<SceneObject*>(target))
            DestroyNow(*object);
        else if (auto* component = dynamic_cast<Component*>(target))
            DestroyNow(*component);
    }
    _pendingDestroy = std::move(later);
}

// Works in phases: mark the tree, deactivate it, run the destroy hooks, unlink the root, then free
// the objects. A hook that destroys an object of the same tree again returns at the first test,
// since all of them are marked before any hook runs.
void World::DestroyNow(SceneObject& object)
{
    if (object._destroying)
        return;
    std::vector<SceneObject*> tree;
    CollectTree(object, tree);
    std::vector<ObjectId> ids;
    for (SceneObject* o : tree) {
        o->_destroying = true;
        ids.push_back(o->Id());
    }
    // Deactivate first, so OnDisable runs, then OnDestroy for every behaviour that was created.
    const Transform* parent = object.GetTransform().Parent();
    object.RefreshActive(parent ? parent->Owner().ActiveInHierarchy() : true);
    for (ObjectId id : ids) {
        auto* o = static_cast<SceneObject*>(Object::Resolve(id));
        if (!o)
            continue;
        // The size is read on each turn because a hook may add components. _destroyed is set
        // before the hook, so it runs once, and a behaviour that was not created gets none.
        for (std::size_t i = 0; i < o->_components.size(); ++i)
            if (auto* b = dynamic_cast<Behaviour*>(o->_components[i].get()); b && b->_created && !b->_destroyed) {
                b->_destroyed = true;
                BehaviourHooks::Destroy(*b);
            }
    }
    // Takes the root out of the surviving parent's child list, which would otherwise keep a
    // dangling pointer.
    if (auto* root = static_cast<SceneObject*>(Object::Resolve(ids.front()))) {
        Transform& t = root->GetTransform();
        if (t._parent) {
            std::erase(t._parent->_children, &t);
            t._parent = nullptr;
        }
    }
    // Children first, so no parent is freed while a child still points at it.
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
        auto* o = static_cast<SceneObject*>(Object::Resolve(*it));
        if (!o)
            continue;
        Transform& t = o->GetTransform();
        if (t._parent) {
            std::erase(t._parent->_children, &t);
            t._parent = nullptr;
        }
        if (o->_scene)
            o->_scene->Release(*o);  // the released pointer dies here
        else
            delete o;
    }
}

// Stops routines, disables, runs the destroy hook and then removes the component from its owner.
// Transforms are refused because the object's place in the hierarchy depends on them.
void World::DestroyNow(Component& component)
{
    if (dynamic_cast<Transform*>(&component)) {
        Log::Error("A Transform cannot be destroyed; destroy its object instead");
        return;
    }
    SceneObject& owner = component.Owner();
    if (auto* b = dynamic_cast<Behaviour*>(&component)) {
        if (b->_destroyed)
            return;
        b->_destroyed = true;
        const ObjectId id = b->Id();
        b->StopAllRoutines();
        // Only a behaviour in the active list gets the disable hook, and it leaves the list before
        // the hook runs.
        if (b->_inActiveList) {
            BehaviourHost::Current().RemoveActive(*b);
            BehaviourHooks::Disable(*b);
        }
        b = static_cast<Behaviour*>(Object::Resolve(id));
        if (b && b->_created)
            BehaviourHooks::Destroy(*b);
        // A hook may have destroyed the component or its whole object, in which case both
        // references are dead and must not be touched.
        if (!Object::Resolve(id))
            return;
    }
    owner.RemoveComponent(component);
}

// --- Instantiate -----------------------------------------------------------------------------------------

namespace {

using RemapTable = std::vector<std::pair<ObjectId, Object*>>;

// Binary search, so the table must be sorted by id. Null means the id lies outside the copied
// tree, and callers then keep the reference as it is.
Object* Lookup(const RemapTable& table, ObjectId id)
{
    auto it = std::lower_bound(table.begin(), table.end(), id,
        [](const auto& entry, ObjectId key) { return entry.first < key; });
    return it != table.end() && it->first == id ? it->second : nullptr;
}

void RemapValue(void* value, const ValueType& type, const RemapTable& table);

void RemapFields(void* object, const TypeInfo& type, const RemapTable& table)
{
    for (const FieldInfo& field : type.fields)
        RemapValue(field.address(object), *field.type, table);
}

// A freshly cloned field still refers to the originals; this swaps in the copies where the table
// has them. Lists and structs recurse, so a reference inside a list of structs is reached too.
// Other kinds hold no references and need no work.
void RemapValue(void* value, const ValueType& type, const RemapTable& table)
{
    switch (type.kind) {
    case FieldKind::ObjectRef:
    case FieldKind::ComponentRef:
        if (Object* copy = Lookup(table, type.getRef(value)))
            type.setRef(value, copy);
        break;
    case FieldKind::List: {
        const std::size_t n = type.size(value);
        for (std::size_t i = 0; i < n; ++i)
            RemapValue(type.at(value, i), *type.element, table);
        break;
    }
    case FieldKind::Struct:
        RemapFields(value, *type.target, table);
        break;
    case FieldKind::Callbacks:
        for (auto& entry : static_cast<CallbackList*>(value)->entries) {
            // Target and argument are looked up separately, since one may lie inside the copied
            // tree and the other outside it.
            if (auto* copy = Lookup(table, entry.target.Id()))
                entry.target = Ref<SceneObject>(static_cast<SceneObject*>(copy));
            if (auto* copy = Lookup(table, entry.argument.objectValue.Id()))
                entry.argument.objectValue = Ref<SceneObject>(static_cast<SceneObject*>(copy));
        }
        break;
    default:
        break;
    }
}

}  // namespace

struct ObjectBuilder {
    // Copies the tree dormant (in no scene), recording every original id against its copy.
    static SceneObject* CopyTree(const SceneObject& original, SceneObject* parent, RemapTable& table,
        std::vector<std::unique_ptr<SceneObject>>& made)
    {
        auto owned = std::unique_ptr<SceneObject>(new SceneObject(original._name));
        SceneObject& copy = *owned;
        made.push_back(std::move(owned));
        copy._tag = original._tag;
        copy._layer = original._layer;
        copy._activeSelf = original._activeSelf;
        const Transform& from = *original._transform;
        copy._transform->_localPosition = from._localPosition;
        copy._transform->_localRotation = from._localRotation;
        copy._transform->_localScale = from._localScale;
        // The object and its Transform are both recorded, because a field may refer to either.
        table.emplace_back(original.Id(), &copy);
        table.emplace_back(from.Id(), copy._transform);
        if (parent) {
            copy._transform->_parent = parent->_transform;
            parent->_transform->AdoptChild(*copy._transform);
            copy._transform->NoteLinked();
        }
        // Slot 0 is the Transform, which the new object already has and whose values were copied
        // above.
        for (std::size_t i = 1; i < original._components.size(); ++i) {
            const Component& c = *original._components[i];
            const TypeInfo& type = c.Type();
            // A component that cannot be cloned is left out of the table as well, so references to
            // it keep pointing at the original.
            if (!type.cloneComponent) {
                Log::Error("Instantiate: component '" + type.name + "' on '" + original._name + "' cannot be copied");
                continue;
            }
            std::unique_ptr<Component> clone = type.cloneComponent(c);
            clone->_owner = &copy;
            clone->_type = &type;
            table.emplace_back(c.Id(), clone.get());
            copy._components.push_back(std::move(clone));
        }
        for (int i = 0; i < from.ChildCount(); ++i)
            CopyTree(from.GetChild(i)->Owner(), &copy, table, made);
        return &copy;
    }

    // Links to the given parent only after the whole tree is copied, so an object can be
    // instantiated under itself without the copy including itself.
    static SceneObject& Copy(const SceneObject& original, Transform* parent, const glm::vec3* position,
        const glm::quat* rotation, Scene* into = nullptr)
    {
        RemapTable table;
        std::vector<std::unique_ptr<SceneObject>> made;
        SceneObject* root = CopyTree(original, nullptr, table, made);
        // Remapping waits for the complete, sorted table, because a field may refer to an object
        // copied later than its own.
        std::sort(table.begin(), table.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& made_object : made)
            for (const auto& c : made_object->_components)
                if (c->_type && c->_type->componentAddress)
                    RemapFields(c->_type->componentAddress(*c), *c->_type, table);

        // An explicit scene wins, then the parent's scene, then the active one.
        Scene& scene = into ? *into
            : parent && parent->Owner()._scene ? *parent->Owner()._scene
                                               : World::Current().ActiveScene();
        for (auto& o : made)
            scene.Adopt(std::move(o));
        Transform& t = *root->_transform;
        if (parent) {
            t._parent = parent;
            parent->AdoptChild(t);
            t.NoteLinked();
            t.MarkDirty();
        }
        if (position)
            t.SetPosition(*position);
        if (rotation)
            t.SetRotation(*rotation);
        // Comes last, so hooks run by activation find references remapped and the object linked
        // and placed. Without a parent, the surroundings count as active.
        root->RefreshActive(parent ? parent->Owner().ActiveInHierarchy() : true);
        return *root;
    }
};

// Leaves out RefreshActive, so activation waits until the object goes live.
SceneObject& World::CreateDormant(std::string name, Scene& scene, Transform* parent)
{
    auto owned = std::unique_ptr<SceneObject>(new SceneObject(std::move(name)));
    SceneObject& object = *owned;
    scene.Adopt(std::move(owned));
    if (parent) {
        object._transform->_parent = parent;
        parent->AdoptChild(*object._transform);
        object._transform->NoteLinked();
    }
    return object;
}

SceneObject& World::CloneInto(const SceneObject& original, Scene& scene, Transform* parent)
{
    return ObjectBuilder::Copy(original, parent, nullptr, nullptr, &scene);
}

SceneObject& Instantiate(const SceneObject& original, Transform* parent)
{
    return ObjectBuilder::Copy(original, parent, nullptr, nullptr);
}

// Passing addresses lets Copy tell a position of zero from no position at all, which would keep
// the original's local values.
SceneObject& Instantiate(const SceneObject& original, glm::vec3 position, glm::quat rotation, Transform* parent)
{
    return ObjectBuilder::Copy(original, parent, &position, &rotation);
}

// Climbs from the component's object to the root noting sibling indices, then follows them down in
// the copy. The second child of the root's first child gives 1, 0, read back as 0, 1. The
// component must lie within originalRoot's tree, and both trees need the same order of children
// and components.
Component& detail::CorrespondingComponent(const SceneObject& originalRoot, const SceneObject& copyRoot,
    const Component& original)
{
    std::vector<int> path;
    for (const Transform* t = &original.GetTransform(); t != &originalRoot.GetTransform(); t = t->Parent())
        path.push_back(t->SiblingIndex());
    const Transform* t = &copyRoot.GetTransform();
    for (auto it = path.rbegin(); it != path.rend(); ++it)
        t = t->GetChild(*it);
    const auto& originals = original.Owner().Components();
    const auto& copies = t->Owner().Components();
    for (std::size_t i = 0; i < originals.size() && i < copies.size(); ++i)
        if (originals[i].get() == &original)
            return *copies[i];
    assert(false && "the copy lost a component");
    return *copies.front();
}

// --- Destroy and find --------------------------------------------------------------------------------------

void Destroy(SceneObject& object, float delay) { World::Current().QueueDestroy(object, delay); }
void Destroy(Component& component, float delay) { World::Current().QueueDestroy(component, delay); }
void DestroyImmediate(SceneObject& object) { World::Current().DestroyNow(object); }
void DestroyImmediate(Component& component) { World::Current().DestroyNow(component); }

SceneObject* FindObject(std::string_view name)
{
    SceneObject* found = nullptr;
    // The visit has no early exit, so the test on found keeps the first match. Persistent objects
    // are visited first and win over active ones of the same name.
    World::Current().ForEachLiveObject([&](SceneObject& o) {
        if (!found && o.ActiveInHierarchy() && o.Name() == name)
            found = &o;
    });
    return found;
}

SceneObject* FindWithTag(std::string_view tag)
{
    SceneObject* found = nullptr;
    World::Current().ForEachLiveObject([&](SceneObject& o) {
        if (!found && o.ActiveInHierarchy() && o.Tag() == tag)
            found = &o;
    });
    return found;
}

// The pointers do not keep the objects alive, so use them before anything is destroyed or hold a
// Ref.
std::vector<SceneObject*> FindObjectsWithTag(std::string_view tag)
{
    std::vector<SceneObject*> found;
    World::Current().ForEachLiveObject([&](SceneObject& o) {
        if (o.ActiveInHierarchy() && o.Tag() == tag)
            found.push_back(&o);
    });
    return found;
}

void SceneManager::LoadScene(int buildIndex) { World::Current().RequestLoad(buildIndex); }

// True means the request was queued, not that the scene has loaded. If a name is listed twice, the
// first index is used.
bool SceneManager::LoadScene(std::string_view name)
{
    const auto& list = World::Current().BuildList();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] == name) {
            World::Current().RequestLoad(static_cast<int>(i));
            return true;
        }
    return false;
}

int SceneManager::SceneCountInBuildSettings() { return static_cast<int>(World::Current().BuildList().size()); }

// The reference dies when ApplyPendingLoad replaces the active scene, so do not keep it across
// frames.
Scene& SceneManager::ActiveScene() { return World::Current().ActiveScene(); }

}  // namespace platform
