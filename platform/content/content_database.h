#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/content/content_error.h"
#include "platform/content/project_settings.h"
#include "platform/scene/record.h"
#include "platform/scene/type_registry.h"

namespace platform {

class Scene;
class SceneObject;
class World;

// The authored content of the game: project settings, records, templates and scenes, read from one content
// folder (content/). Records are loaded once and live as long as the database; templates are built the first
// time something asks for them; scenes are built on every load.
//
// Requirements:
// - A malformed or inconsistent file is refused whole, with errors naming the file and the JSON path; nothing of
//   it is left behind (a refused scene leaves no object, a refused record does not exist).
// - Loading never throws and never crashes on bad data.
class ContentDatabase {
public:
    explicit ContentDatabase(std::string contentDirectory);
    ~ContentDatabase();
    ContentDatabase(const ContentDatabase&) = delete;
    ContentDatabase& operator=(const ContentDatabase&) = delete;

    // The database of the running program (set by whoever made it, cleared when it goes).
    static ContentDatabase* Current();
    static void SetCurrent(ContentDatabase* database);

    const std::string& Directory() const { return _directory; }

    // project.json and every record. Errors are added to `errors`; false if there were any.
    bool Load(ContentErrors& errors);
    // project.json alone: enough for scenes and templates that name no record (the runtime's own tests, whose
    // program does not know the game's record types).
    bool LoadProject(ContentErrors& errors);
    const ProjectSettings& Project() const { return _project; }

    // Makes this database the world's scene source and build list, and applies the project's physics settings.
    void Install(World& world);

    const Record* FindRecord(std::string_view id) const;
    template <class T>
    const T* Get(std::string_view id) const
    {
        const Record* r = FindRecord(id);
        return r && r->Type().IsA(TypeOf<T>()) ? static_cast<const T*>(r) : nullptr;
    }
    // Every record whose id starts with `prefix` ("levels/"), in id order.
    std::vector<const Record*> RecordsUnder(std::string_view prefix) const;

    // The root of template `name` (content/prefabs/<name>.json), built on first use; null if it cannot be built
    // (the errors are logged).
    SceneObject* Template(std::string_view name);
    SceneObject* Template(std::string_view name, ContentErrors& errors);

    // Builds scene file `name` (content/scenes/<name>.json) dormant into `into`.
    bool BuildScene(const std::string& name, Scene& into, ContentErrors& errors);

    // Loads everything there is: the project, every record, every template and every scene file.
    ContentErrors CheckAll();

    // For the readers of platform/content only.
    struct Impl;
    Impl& Internals() { return *_impl; }

private:
    std::string _directory;
    ProjectSettings _project;
    std::unique_ptr<Impl> _impl;
};

}  // namespace platform
