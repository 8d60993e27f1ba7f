/*
 * Owns the objects of one scene in a flat list, roots and children alike. Each object stores its
 * scene and its index in that list, so Release finds it without a search; whatever removes entries
 * must renumber those behind them.
 */
#include "platform/scene/scene.h"

#include <cassert>

#include "platform/scene/scene_object.h"

namespace platform {

Scene::Scene(std::string name, int buildIndex, bool live) : _name(std::move(name)), _buildIndex(buildIndex), _live(live) {}

// Defined here, where SceneObject is complete, as the list of unique_ptr needs that to delete.
Scene::~Scene() = default;

std::vector<SceneObject*> Scene::RootObjects() const
{
    std::vector<SceneObject*> roots;
    for (const auto& o : _objects)
        if (!o->GetTransform().Parent())
            roots.push_back(o.get());
    return roots;
}

void Scene::Adopt(std::unique_ptr<SceneObject> object)
{
    object->_scene = this;
    object->_sceneIndex = static_cast<std::uint32_t>(_objects.size());
    _objects.push_back(std::move(object));
}

std::unique_ptr<SceneObject> Scene::Release(SceneObject& object)
{
    assert(object._scene == this);
    const std::uint32_t index = object._sceneIndex;
    std::unique_ptr<SceneObject> released = std::move(_objects[index]);
    // Keep the order of the rest: searches and dispatch follow it, and it must not depend on what was removed.
    _objects.erase(_objects.begin() + index);
    // Removing index 1 of three moves the object at 2 down to 1, and its stored index must follow.
    for (std::size_t i = index; i < _objects.size(); ++i)
        _objects[i]->_sceneIndex = static_cast<std::uint32_t>(i);
    released->_scene = nullptr;
    return released;
}

}  // namespace platform

namespace platform {

void Scene::DropReleased()
{
    std::erase_if(_objects, [](const std::unique_ptr<SceneObject>& o) { return o == nullptr; });
    for (std::size_t i = 0; i < _objects.size(); ++i)
        _objects[i]->_sceneIndex = static_cast<std::uint32_t>(i);
}

}  // namespace platform
