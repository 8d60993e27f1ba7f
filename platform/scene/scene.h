#pragma once

#include <memory>
#include <string>
#include <vector>

namespace platform {

class SceneObject;

// A set of scene objects that load and unload together. The world keeps the loaded level scene, the
// persistent scene (objects that survive loads), the templates (never live) and a staging scene that
// content is built into before it goes live, so that a refused file leaves nothing behind.
class Scene {
public:
    Scene(std::string name, int buildIndex, bool live);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return _name; }
    int BuildIndex() const { return _buildIndex; }
    // Objects of a live scene are active and get their hooks; those of templates and staging never do.
    bool IsLive() const { return _live; }

    // Every object of the scene, roots and children, in a stable order.
    const std::vector<std::unique_ptr<SceneObject>>& Objects() const { return _objects; }
    std::vector<SceneObject*> RootObjects() const;

private:
    friend class World;
    friend class SceneObject;
    friend struct ObjectBuilder;

    void Adopt(std::unique_ptr<SceneObject> object);
    std::unique_ptr<SceneObject> Release(SceneObject& object);
    // After objects were moved out of `_objects` directly: closes the gaps they left, keeping the order.
    void DropReleased();

    std::string _name;
    int _buildIndex;
    bool _live;
    std::vector<std::unique_ptr<SceneObject>> _objects;
};

}  // namespace platform
