#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <typeinfo>

#include "platform/scene/type_registry.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"
#include "platform/scene/scene_object.h"

namespace Rolvand::Scripts::Others {

// Idle copies of one template kept inactive under one parent, handed out and taken back instead of being made
// and destroyed during play. The queue is first in, first out: the copy idle the longest goes out first.
//
// Requirements:
// - Every copy in the queue is inactive and a child of the pool's parent, and stands there once.
// - The pool never destroys a copy and owns none that it has handed out; a copy destroyed by someone else
//   while it was idle is dropped from the queue when its turn comes.
// - Without IsExtendable the pool makes at most PoolSize copies and then refuses (Get gives null).
class ObjectPoolBase : public platform::Behaviour {
public:
    // No authored pool or wave needs more; a larger number is a typo that would allocate without bound.
    static constexpr int MAX_POOL_SIZE = 10000;

    // Authored.
    platform::Ref<platform::SceneObject> PoolPrefab;  // the template; its root carries the pooled component
    int PoolSize = 0;           // copies allowed while not extendable; also the number made up front
    bool InitOnAwake = false;   // set up when the component is created, with its own object as the parent
    bool InitAllAtOnce = false; // make PoolSize copies during set-up instead of on demand
    bool IsExtendable = true;   // make copies beyond PoolSize when the queue runs dry

    ObjectPoolBase() = default;
    // A copy takes the authored fields; its queue and its count start empty.
    ObjectPoolBase(const ObjectPoolBase& other);

    // Only while IsExtendable: PoolSize grows by extendSize and that many idle copies are made at once.
    void ExtendPoolSize(int extendSize);

    int CreatedCount() const { return _createdPoolObjectCount; }
    int IdleCount() const { return static_cast<int>(_pool.size()); }
    platform::Transform* PoolParent() const { return _poolParent.Get(); }

    template <class P>
    static void ReflectFields(platform::TypeBuilder<P>& t)
    {
        t.Field("PoolPrefab", &ObjectPoolBase::PoolPrefab)
            .Field("PoolSize", &ObjectPoolBase::PoolSize)
            .Range(0, MAX_POOL_SIZE)
            .Field("InitOnAwake", &ObjectPoolBase::InitOnAwake)
            .Field("InitAllAtOnce", &ObjectPoolBase::InitAllAtOnce)
            .Field("IsExtendable", &ObjectPoolBase::IsExtendable);
    }

protected:
    void OnCreate() override;

    // Init without the type: `typeName` names the parent made when none is given ("Enemy" gives "Enemy Pool").
    void InitObjects(platform::SceneObject* poolPrefab, int poolSize, bool initAllAtOnce, bool isExtendable,
        platform::Transform* poolParent, std::string_view typeName);
    // The idle copy at the front, still inactive and under the parent; null when the pool refuses.
    platform::SceneObject* GetObject();
    void ReturnObject(platform::SceneObject& pooledObject);
    // A copy without the pooled component (a wrong template) goes back to the queue with a log line.
    void RefuseWrongKind(platform::SceneObject& object, std::string_view typeName);

private:
    platform::SceneObject* Create();

    platform::Ref<platform::Transform> _poolParent;
    std::deque<platform::Ref<platform::SceneObject>> _pool;
    int _createdPoolObjectCount = 0;
    bool _kindComplained = false;
};

// The pool of one component type T: what it hands out and takes back is the T on each copy's root.
template <class T>
class ObjectPool : public ObjectPoolBase {
public:
    void Init(const T* poolPrefab, int poolSize, bool initAllAtOnce, bool isExtendable,
        platform::Transform* poolParent)
    {
        InitObjects(poolPrefab ? &poolPrefab->Owner() : nullptr, poolSize, initAllAtOnce, isExtendable, poolParent,
            platform::detail::ReadableTypeName(typeid(T)));
    }
    T* Get()
    {
        platform::SceneObject* object = GetObject();
        if (!object)
            return nullptr;
        T* pooled = object->template GetComponent<T>();
        if (!pooled)
            RefuseWrongKind(*object, platform::detail::ReadableTypeName(typeid(T)));
        return pooled;
    }
    void Return(T& pooledObject) { ReturnObject(pooledObject.Owner()); }
};

}  // namespace Rolvand::Scripts::Others
