#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"

namespace platform {

// Builds the objects of the scene file `name` into `into` (a staging scene). Returns false when the scene could
// not be built; the loader has logged why. The content loader installs one at start-up.
using SceneBuilder = std::function<bool(const std::string& name, Scene& into)>;

// Told about scene changes; the navigation service builds its mesh here, for example.
class SceneListener {
public:
    virtual ~SceneListener() = default;
    // The new scene's objects exist, dormant: no hook has run yet.
    virtual void OnSceneBuilt(Scene& scene) {}
    // The new scene is live: every object has been created and enabled.
    virtual void OnSceneLoaded(Scene& scene) {}
    virtual void OnSceneUnloaded() {}
};

// Every scene object of the running program. Owned by the Runtime; reached through World::Current().
class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World& Current();

    Scene& ActiveScene() { return *_active; }
    Scene& PersistentScene() { return *_persistent; }
    Scene& Templates() { return *_templates; }
    // A scene that is never live, for content to be built into; emptied by DiscardStaging.
    Scene& Staging() { return *_staging; }
    void DiscardStaging();

    // The build list (scene names by index) and the builder that makes a scene from its index.
    void SetBuildList(std::vector<std::string> sceneNames);
    const std::vector<std::string>& BuildList() const { return _buildList; }
    void SetSceneBuilder(SceneBuilder builder) { _builder = std::move(builder); }
    void AddListener(SceneListener& listener);
    void RemoveListener(SceneListener& listener);

    // Asks for a scene; it replaces the current one at the start of the next frame.
    void RequestLoad(int index);
    // Asks for a scene file that need not be in the build list (demos, screenshots, tools).
    void RequestLoadFile(std::string name);
    bool HasPendingLoad() const { return _pendingLoad >= 0 || !_pendingFile.empty(); }
    // Carries out a requested load now (the runtime calls this first thing in a frame).
    void ApplyPendingLoad();
    // Whether the last load found a scene its builder refused (a missing or broken file): that scene stays empty.
    bool LastLoadFailed() const { return _lastLoadFailed; }

    // Moves every object of `from` into the active scene and activates the roots, in order.
    void GoLive(Scene& from);

    // Destruction at the end of the frame (or once `delay` seconds of game time have passed).
    void QueueDestroy(Object& target, float delay);
    void FlushDestroyed(double now);
    void DestroyNow(SceneObject& object);
    void DestroyNow(Component& component);

    // Objects of the live scenes (the persistent scene first), in a stable order.
    template <class F>
    void ForEachLiveObject(F&& visit) const;

    // Moves an object's whole tree into another scene.
    void MoveTree(SceneObject& root, Scene& to);
    // A new object in a scene that is not live (templates, staging): no hook runs until it goes live.
    SceneObject& CreateDormant(std::string name, Scene& scene, Transform* parent);
    // A copy of `original` in `scene` under `parent`, dormant when the scene is not live.
    SceneObject& CloneInto(const SceneObject& original, Scene& scene, Transform* parent);

    // Destroys every object in every scene; the runtime calls it when it shuts down.
    void Clear();

private:
    std::unique_ptr<Scene> _persistent;
    std::unique_ptr<Scene> _active;
    std::unique_ptr<Scene> _templates;
    std::unique_ptr<Scene> _staging;
    std::vector<std::string> _buildList;
    SceneBuilder _builder;
    std::vector<SceneListener*> _listeners;
    int _pendingLoad = -1;
    std::string _pendingFile;
    bool _lastLoadFailed = false;

    struct PendingDestroy {
        ObjectId target;
        double due;
    };
    std::vector<PendingDestroy> _pendingDestroy;
};

template <class F>
void World::ForEachLiveObject(F&& visit) const
{
    for (const Scene* scene : {_persistent.get(), _active.get()})
        for (std::size_t i = 0; i < scene->Objects().size(); ++i)
            visit(*scene->Objects()[i]);
}

// --- The calls game code uses -----------------------------------------------------------------------------

// Deep-copies an object tree with its components' fields. References inside the copied tree are remapped to
// the copies; references to anything outside it are kept. The copy is placed in the active scene (or under
// `parent`, in its scene) and activated as the original's active flag says.
SceneObject& Instantiate(const SceneObject& original, Transform* parent = nullptr);
SceneObject& Instantiate(const SceneObject& original, glm::vec3 position, glm::quat rotation,
    Transform* parent = nullptr);
// Copies the component's object and returns the copy's matching component.
template <class T>
T& Instantiate(const T& component, glm::vec3 position, glm::quat rotation, Transform* parent = nullptr);

// Takes effect at the end of the frame, or after `delay` seconds. The object is deactivated first (its
// OnDisable hooks run), then OnDestroy, then it is gone and every Ref to it reads as absent.
void Destroy(SceneObject& object, float delay = 0.0f);
void Destroy(Component& component, float delay = 0.0f);
// At once. Not from a hook of the object being destroyed.
void DestroyImmediate(SceneObject& object);
void DestroyImmediate(Component& component);

// Searches of the live scenes; inactive objects are not seen.
template <class T> T* FindObjectOfType();
template <class T> std::vector<T*> FindObjectsOfType();
SceneObject* FindObject(std::string_view name);
SceneObject* FindWithTag(std::string_view tag);
std::vector<SceneObject*> FindObjectsWithTag(std::string_view tag);

// The scene list of the build, loading by index.
class SceneManager {
public:
    static void LoadScene(int buildIndex);
    // By file name ("level_03"); false if the build has no scene of that name.
    static bool LoadScene(std::string_view name);
    static int SceneCountInBuildSettings();
    static Scene& ActiveScene();
};

namespace detail {
Component& CorrespondingComponent(const SceneObject& originalRoot, const SceneObject& copyRoot,
    const Component& original);
}

template <class T>
T& Instantiate(const T& component, glm::vec3 position, glm::quat rotation, Transform* parent)
{
    const SceneObject& root = component.Owner();
    SceneObject& copy = Instantiate(root, position, rotation, parent);
    return static_cast<T&>(detail::CorrespondingComponent(root, copy, component));
}

template <class T>
T* FindObjectOfType()
{
    T* found = nullptr;
    World::Current().ForEachLiveObject([&](const SceneObject& o) {
        if (!found && o.ActiveInHierarchy())
            found = o.GetComponent<T>();
    });
    return found;
}

template <class T>
std::vector<T*> FindObjectsOfType()
{
    std::vector<T*> found;
    World::Current().ForEachLiveObject([&](const SceneObject& o) {
        if (o.ActiveInHierarchy())
            for (T* t : o.GetComponents<T>())
                found.push_back(t);
    });
    return found;
}

}  // namespace platform
