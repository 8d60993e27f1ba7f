/*
 * Copies are made inactive under the pool's parent and queued; GetObject takes from the front and
 * ReturnObject puts back at the end. Set-up happens either in OnCreate or through InitObjects, and
 * both set the parent before making any copy because Create places copies under it.
 */
#include "game/enemies/object_pool.h"

#include <algorithm>

#include "platform/base/log.h"
#include "platform/scene/world.h"

namespace Rolvand::Scripts::Others {

ObjectPoolBase::ObjectPoolBase(const ObjectPoolBase& other)
    : Behaviour(other),
      PoolPrefab(other.PoolPrefab),
      PoolSize(other.PoolSize),
      InitOnAwake(other.InitOnAwake),
      InitAllAtOnce(other.InitAllAtOnce),
      IsExtendable(other.IsExtendable)
{
}

void ObjectPoolBase::OnCreate()
{
    if (!InitOnAwake)
        return;
    _poolParent = &GetTransform();
    if (InitAllAtOnce)
        for (int i = 0; i < PoolSize; ++i)
            Create();
}

void ObjectPoolBase::InitObjects(platform::SceneObject* poolPrefab, int poolSize, bool initAllAtOnce,
    bool isExtendable, platform::Transform* poolParent, std::string_view typeName)
{
    PoolPrefab = poolPrefab;
    PoolSize = poolSize;
    IsExtendable = isExtendable;
    InitAllAtOnce = initAllAtOnce;
    if (!poolParent)
        poolParent = &platform::SceneObject::Create(std::string(typeName) + " Pool").GetTransform();
    _poolParent = poolParent;
    if (InitAllAtOnce)
        for (int i = 0; i < PoolSize; ++i)
            Create();
}

platform::SceneObject* ObjectPoolBase::Create()
{
    if (!PoolPrefab) {
        platform::Log::Error("ObjectPool on '" + Owner().Name() + "' has no template to copy");
        return nullptr;
    }
    platform::SceneObject& copy = platform::Instantiate(*PoolPrefab, _poolParent.Get());
    copy.SetActive(false);
    _pool.emplace_back(copy);
    // This count never goes down, so a destroyed copy still uses up one place of PoolSize in a
    // pool that isn't extendable.
    ++_createdPoolObjectCount;
    return &copy;
}

platform::SceneObject* ObjectPoolBase::GetObject()
{
    // Each pass discards a front entry whose copy was destroyed while idle and tries again, making
    // a new copy if the queue has run dry.
    for (;;) {
        if (_pool.empty() && (_createdPoolObjectCount < PoolSize || IsExtendable))
            if (!Create())
                return nullptr;
        if (_pool.empty())
            return nullptr;
        platform::Ref<platform::SceneObject> front = _pool.front();
        _pool.pop_front();
        if (front)
            return front.Get();
    }
}

void ObjectPoolBase::ReturnObject(platform::SceneObject& pooledObject)
{
    // Queueing a copy twice would hand the same object to two users, so a second return is
    // ignored.
    if (std::find(_pool.begin(), _pool.end(), platform::Ref<platform::SceneObject>(pooledObject)) != _pool.end())
        return;
    _pool.emplace_back(pooledObject);
    platform::Transform& t = pooledObject.GetTransform();
    t.SetParent(_poolParent.Get(), true);
    t.SetLocalPosition(glm::vec3(0.0f));
    pooledObject.SetActive(false);
}

void ObjectPoolBase::RefuseWrongKind(platform::SceneObject& object, std::string_view typeName)
{
    // The complaint is logged once per pool, but the copy is returned every time.
    if (!_kindComplained)
        platform::Log::Error("ObjectPool on '" + Owner().Name() + "': template '" + object.Name() + "' has no " +
            std::string(typeName));
    _kindComplained = true;
    ReturnObject(object);
}

void ObjectPoolBase::ExtendPoolSize(int extendSize)
{
    if (!IsExtendable)
        return;
    PoolSize += extendSize;
    for (int i = 0; i < extendSize; ++i)
        Create();
}

}  // namespace Rolvand::Scripts::Others
