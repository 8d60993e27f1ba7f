/*
 * Turns a folder of JSON files into project settings, records, templates and scenes, gathering
 * problems in a list so that one run can report many. Load comes first, then Install, which passes
 * the loaded settings to the world, the clock and the services. Records are read in full by Load,
 * while a template is built when first asked for and cached for the current world. Templates and
 * scenes share one path: build the objects, finish the file if nothing failed, and discard the
 * roots if something did.
 */
#include "platform/content/content_database.h"

#include <algorithm>
#include <cctype>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "platform/content/content_reader.h"
#include "platform/content/service_loader.h"
#include "platform/base/log.h"
#include "platform/base/time.h"
#include "platform/scene/scene.h"
#include "platform/scene/world.h"

namespace platform {

namespace fs = std::filesystem;
using namespace content_detail;

struct RecordLoader {
    // Keeps the address of `type`, which must outlive the record; Load passes an entry of the type
    // registry.
    static void Stamp(Record& r, std::string id, const TypeInfo& type)
    {
        r._id = std::move(id);
        r._type = &type;
    }
};

namespace {
ContentDatabase* g_current = nullptr;
}  // namespace

ContentDatabase* ContentDatabase::Current() { return g_current; }
void ContentDatabase::SetCurrent(ContentDatabase* database) { g_current = database; }

// --- The database -----------------------------------------------------------------------------------------

ContentDatabase::ContentDatabase(std::string contentDirectory)
    : _directory(std::move(contentDirectory)), _impl(std::make_unique<Impl>(*this))
{
}

ContentDatabase::~ContentDatabase()
{
    // Destroying a database that is not the current one leaves the current one in place.
    if (g_current == this)
        g_current = nullptr;
}

namespace {

constexpr double MIN_PHYSICS_STEP = 0.001;
constexpr double MAX_PHYSICS_STEP = 0.1;
constexpr double MAX_REFERENCE_SIDE = 16384;

// Fills a local copy and hands it over only if no check failed, so a faulty file leaves `project`
// as it was. The checks go on after an error to report the others too.
bool ReadProject(const fs::path& dir, ProjectSettings& project, ContentErrors& errors)
{
    const std::string label = "project.json";
    Json j;
    if (!ReadJson(dir / "project.json", label, j, errors))
        return false;
    // The list may already hold errors from the caller, so success is judged by whether it grew.
    const std::size_t before = errors.size();
    auto error = [&](const std::string& path, const std::string& message) { errors.push_back({label, path, message}); };
    if (!j.is_object()) {
        error("", "must be a JSON object");
        return false;
    }
    ProjectSettings p;
    if (!j.contains("scenes") || !j["scenes"].is_array() || j["scenes"].empty())
        error("scenes", "must list the scenes of the build, the start scene first");
    else
        for (std::size_t i = 0; i < j["scenes"].size(); ++i) {
            const Json& s = j["scenes"][i];
            const std::string at = "scenes[" + std::to_string(i) + "]";
            // The error_code form keeps a file system failure from throwing; it is reported as a
            // missing file.
            if (!s.is_string())
                error(at, "a scene is named by its file name");
            else if (std::error_code ec; !fs::is_regular_file(dir / "scenes" / (s.get<std::string>() + ".json"), ec))
                error(at, "no file scenes/" + s.get<std::string>() + ".json");
            else
                p.scenes.push_back(s.get<std::string>());
        }
    if (j.contains("tags")) {
        if (!j["tags"].is_array())
            error("tags", "must be a list of names");
        else
            for (const Json& t : j["tags"])
                if (t.is_string())
                    p.tags.push_back(t.get<std::string>());
                else
                    error("tags", "a tag is a string");
    }
    if (j.contains("layers")) {
        const Json& layers = j["layers"];
        if (!layers.is_object())
            error("layers", "must map layer numbers to names ({\"8\": \"Player\"})");
        else
            for (auto it = layers.begin(); it != layers.end(); ++it) {
                // The whole key is the number: "9abc" is no layer 9.
                const std::string& key = it.key();
                // std::stoi would stop at the first character that is no digit, so the whole key
                // is checked first. Two digits at most also keep it from overflowing: "31" passes,
                // while "-1" and "100" become -1 and are refused below.
                const bool digits = !key.empty() && key.size() <= 2 &&
                                    std::all_of(key.begin(), key.end(), [](unsigned char c) { return std::isdigit(c); });
                const int n = digits ? std::stoi(key) : -1;
                if (n < 0 || n > 31 || !it.value().is_string())
                    error("layers." + it.key(), "a layer is a number 0..31 with a name");
                else
                    p.layers[static_cast<std::size_t>(n)] = it.value().get<std::string>();
            }
    }
    if (j.contains("collisionMatrix")) {
        const Json& m = j["collisionMatrix"];
        if (!m.is_object() || (m.contains("ignore") && !m["ignore"].is_array()))
            error("collisionMatrix", "must be {\"ignore\": [[layerA, layerB], ...]}");
        else if (m.contains("ignore"))
            for (std::size_t i = 0; i < m["ignore"].size(); ++i) {
                const Json& pair = m["ignore"][i];
                const std::string at = "collisionMatrix.ignore[" + std::to_string(i) + "]";
                // A layer may be given by number or by name. Names are looked up in `p`, so the
                // layers must have been read before this block.
                auto layerOf = [&](const Json& l) {
                    int n = -1;
                    return ReadInt(l, n) ? n : l.is_string() ? p.LayerFromName(l.get<std::string>()) : -1;
                };
                const int a = pair.is_array() && pair.size() == 2 ? layerOf(pair[0]) : -1;
                const int b = pair.is_array() && pair.size() == 2 ? layerOf(pair[1]) : -1;
                if (a < 0 || a > 31 || b < 0 || b > 31) {
                    error(at, "a pair of layers that do not meet");
                    continue;
                }
                // Both rows are changed to keep the matrix symmetric: the pair [8, 9] clears bit 9
                // in row 8 and bit 8 in row 9.
                p.collisions[static_cast<std::size_t>(a)] &= ~(1u << b);
                p.collisions[static_cast<std::size_t>(b)] &= ~(1u << a);
            }
    }
    if (j.contains("physicsStep")) {
        // Slower than 10 steps a second nothing collides right; faster than 1000 a frame never ends.
        const Json& step = j["physicsStep"];
        if (!step.is_number() || !(step.get<double>() >= MIN_PHYSICS_STEP && step.get<double>() <= MAX_PHYSICS_STEP))
            error("physicsStep", "must be a number of seconds within 0.001 .. 0.1");
        else
            p.physicsStep = step.get<float>();
    }
    if (j.contains("referenceResolution")) {
        const Json& r = j["referenceResolution"];
        const auto side = [](const Json& v) {
            return v.is_number() && v.get<double>() >= 1 && v.get<double>() <= MAX_REFERENCE_SIDE;
        };
        if (!r.is_array() || r.size() != 2 || !side(r[0]) || !side(r[1]))
            error("referenceResolution", "must be [width, height] in pixels, each within 1 .. 16384");
        else
            p.referenceResolution = {r[0].get<float>(), r[1].get<float>()};
    }
    // Tested once at the end, after every section has had its say.
    if (errors.size() != before)
        return false;
    project = std::move(p);
    return true;
}

// The .json files of a folder, sorted. A folder that cannot be walked (a symbolic link loop, a permission) is an
// error of the content, named after the folder, not an exception.
std::vector<fs::path> ListJsonFiles(const fs::path& folder, bool recursive, const std::string& label,
    ContentErrors& errors)
{
    std::vector<fs::path> files;
    std::error_code ec;
    // A folder that does not exist gives an empty list and no error, so content may leave it out.
    if (!fs::exists(folder, ec))
        return files;
    // An entry that cannot be examined is reported only if its name ends in .json; other files are
    // passed over.
    const auto take = [&](const fs::directory_entry& entry) {
        std::error_code entryError;
        if (entry.is_regular_file(entryError) && entry.path().extension() == ".json")
            files.push_back(entry.path());
        else if (entryError && entry.path().extension() == ".json")
            errors.push_back({label + "/" + entry.path().filename().string(), "", "cannot be read (" +
                entryError.message() + ")"});
    };
    // Generic because the two iterators differ in type. It steps with increment(ec), as ++ would
    // throw on a folder that cannot be read; the files found up to then are still returned.
    const auto walk = [&](auto it) {
        for (const decltype(it) end; !ec && it != end; it.increment(ec))
            take(*it);
    };
    if (recursive)
        walk(fs::recursive_directory_iterator(folder, fs::directory_options::none, ec));
    else
        walk(fs::directory_iterator(folder, ec));
    if (ec)
        errors.push_back({label, "", "the folder cannot be read (" + ec.message() + ")"});
    // Directory order is unspecified; sorting makes the load order and the order of errors
    // repeatable.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

bool ContentDatabase::LoadProject(ContentErrors& errors)
{
    const std::size_t before = errors.size();
    ReadProject(fs::path(_directory), _project, errors);
    return errors.size() == before;
}

// A faulty project file does not stop the records from being read, so the errors of both come back
// together. The result is false if either added one.
bool ContentDatabase::Load(ContentErrors& errors)
{
    const std::size_t before = errors.size();
    const fs::path dir(_directory);
    LoadProject(errors);

    // Records: every shell first, so that records may refer to each other in any order, then their fields.
    struct Pending {
        std::string id;
        std::string label;
        Json json;
        Record* record;
    };
    // The raw pointers stay good while the map grows, since each record has its own heap
    // allocation.
    std::vector<Pending> pending;
    const fs::path recordsDir = dir / "records";
    std::vector<fs::path> files = ListJsonFiles(recordsDir, true, "records", errors);
    for (const fs::path& file : files) {
        std::string id = fs::relative(file, recordsDir).replace_extension().generic_string();
        const std::string label = "records/" + id + ".json";
        Json j;
        if (!ReadJson(file, label, j, errors))
            continue;
        if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) {
            errors.push_back({label, "type", "a record needs a \"type\""});
            continue;
        }
        const TypeInfo* type = TypeRegistry::Instance().Find(j["type"].get<std::string>());
        // A type that exists but is no record, or has no factory, is refused just like an unknown
        // name.
        if (!type || type->category != TypeCategory::Record || !type->createRecord) {
            errors.push_back({label, "type", "no record type '" + j["type"].get<std::string>() + "'"});
            continue;
        }
        std::unique_ptr<Record> record = type->createRecord();
        // Stamped now because the second pass asks the record for its type in order to read its
        // fields.
        RecordLoader::Stamp(*record, id, *type);
        Record* raw = record.get();
        _impl->records.emplace(id, std::move(record));
        pending.push_back({id, label, std::move(j), raw});
    }
    std::vector<std::string> refused;
    for (Pending& p : pending) {
        // One context per record, so a failure marks that record alone.
        FileContext ctx(*this, *_impl, p.label, errors);
        ReadFields(p.record->Type().recordAddress(*p.record), p.record->Type(), p.json, "", ctx, {"type"});
        if (ctx.Failed())
            refused.push_back(p.id);
    }
    for (const std::string& id : refused) {
        auto it = _impl->records.find(id);
        // Moved aside rather than destroyed, since another record may already refer to it; lookups
        // by id no longer find it.
        _impl->refused.push_back(std::move(it->second));
        _impl->records.erase(it);
    }
    return errors.size() == before;
}

// Needs the project to be loaded already: the scene list and the physics step are taken from it
// here.
void ContentDatabase::Install(World& world)
{
    SetCurrent(this);
    world.SetBuildList(_project.scenes);
    // The builder captures this database, which must therefore outlive the world's use of it.
    // Build errors end in the log, as the world only receives success or failure.
    world.SetSceneBuilder([this](const std::string& name, Scene& into) {
        ContentErrors errors;
        const bool ok = BuildScene(name, into, errors);
        for (const ContentError& e : errors)
            Log::Error(e.ToString());
        return ok;
    });
    detail::Clock().fixedDeltaTime = _project.physicsStep;
    for (const ServiceLoader& loader : ServiceLoaders())
        if (loader.install)
            loader.install(_project);
}

const Record* ContentDatabase::FindRecord(std::string_view id) const
{
    auto it = _impl->records.find(id);
    return it == _impl->records.end() ? nullptr : it->second.get();
}

std::vector<const Record*> ContentDatabase::RecordsUnder(std::string_view prefix) const
{
    std::vector<const Record*> found;
    // The prefix is plain text, not a folder: "enemies" also matches "enemies2/orc", and
    // "enemies/" does not. An empty prefix matches every record. substr clips to the id's length,
    // so a shorter id just compares unequal.
    for (const auto& [id, record] : _impl->records)
        if (std::string_view(id).substr(0, prefix.size()) == prefix)
            found.push_back(record.get());
    return found;
}

SceneObject* ContentDatabase::Template(std::string_view name)
{
    ContentErrors errors;
    SceneObject* t = Template(name, errors);
    for (const ContentError& e : errors)
        Log::Error(e.ToString());
    return t;
}

// Returns the cached template or builds it from its file. Null means that the file is absent, that
// it failed now or earlier, or that the template is already being built further up the call stack.
SceneObject* ContentDatabase::Template(std::string_view name, ContentErrors& errors)
{
    World& world = World::Current();
    if (_impl->templatesWorld != &world) {
        // Templates live in a world; a new runtime starts with none built.
        _impl->templates.clear();
        _impl->failedTemplates.clear();
        _impl->templatesWorld = &world;
    }
    // An entry counts only while its object lives; if that was destroyed, the template is built
    // again.
    if (auto it = _impl->templates.find(name); it != _impl->templates.end() && it->second)
        return it->second.Get();
    // The errors were reported by the attempt that failed; later requests get null without
    // repeating them.
    if (_impl->failedTemplates.count(name))
        return nullptr;
    const std::string key(name);
    const std::string label = "prefabs/" + key + ".json";
    // A name stays in this set while its objects are built. If A contains B and B contains A, the
    // inner request for A finds it here and stops instead of recursing without end.
    if (_impl->buildingTemplates.count(name)) {
        errors.push_back({label, "", "contains itself (a template cycle)"});
        return nullptr;
    }
    const fs::path file = fs::path(_directory) / "prefabs" / (key + ".json");
    // A missing file is not an error here and is not remembered, so the next request looks again.
    // If the check itself fails, ReadJson is left to deal with the file.
    if (std::error_code ec; !fs::exists(file, ec) && !ec)
        return nullptr;
    Json j;
    if (!ReadJson(file, label, j, errors)) {
        _impl->failedTemplates.insert(key);
        return nullptr;
    }
    _impl->buildingTemplates.insert(key);
    FileContext ctx(*this, *_impl, label, errors);
    SceneObject* root = BuildObject(j, "", nullptr, world.Templates(), ctx);
    // Finishing the file can fail as well, which is why the context is asked again below.
    if (!ctx.Failed())
        FinishFile(ctx);
    _impl->buildingTemplates.erase(key);
    if (ctx.Failed() || !root) {
        // Objects built before the failure are thrown away, so no half-built template stays
        // behind.
        DiscardRoots(ctx);
        _impl->failedTemplates.insert(key);
        return nullptr;
    }
    _impl->templates[key] = root;
    return root;
}

bool ContentDatabase::BuildScene(const std::string& name, Scene& into, ContentErrors& errors)
{
    // The file's document is freed in scraps between the objects built from it; handed back to the system once
    // it is gone (a fraction of a millisecond), rather than held for the whole level.
    struct GiveBackScraps {
        // Locals are destroyed in reverse order, and giveBack is declared before `j`, so the
        // document is already freed when this runs. As a destructor it covers every return path.
        ~GiveBackScraps()
        {
#ifdef __GLIBC__
            malloc_trim(0);
#endif
        }
    } giveBack;
    const std::string label = "scenes/" + name + ".json";
    Json j;
    if (!ReadJson(fs::path(_directory) / "scenes" / (name + ".json"), label, j, errors))
        return false;
    FileContext ctx(*this, *_impl, label, errors);
    if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array()) {
        ctx.Error("objects", "a scene is {\"objects\": [...]}");
        return false;
    }
    // An unknown key fails the scene, so a misspelt one is not silently ignored. The objects are
    // still built afterwards, to find their errors too.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "objects")
            ctx.Error(it.key(), "scenes have no '" + it.key() + "'");
    const Json& objects = j["objects"];
    for (std::size_t i = 0; i < objects.size(); ++i)
        BuildObject(objects[i], "objects[" + std::to_string(i) + "]", nullptr, into, ctx);
    if (!ctx.Failed())
        FinishFile(ctx);
    // Covers errors from the keys, the objects and the finishing step: the scene gets its objects
    // from the file complete or not at all.
    if (ctx.Failed()) {
        DiscardRoots(ctx);
        return false;
    }
    return true;
}

// Checks by really building everything, so it needs a current World to hold the templates and the
// staging scene. An empty result means no problem was found.
ContentErrors ContentDatabase::CheckAll()
{
    ContentErrors errors;
    Load(errors);
    const fs::path dir(_directory);
    // Prefabs go first, so a broken one is reported by its own check and scenes that use it find
    // it already marked as failed.
    for (const char* folder : {"prefabs", "scenes"}) {
        std::vector<fs::path> files = ListJsonFiles(dir / folder, false, folder, errors);
        for (const fs::path& f : files) {
            // The folder is not walked recursively, so the file name without its extension is the
            // whole name.
            const std::string name = f.stem().string();
            if (std::string(folder) == "prefabs") {
                Template(name, errors);
            } else {
                World& world = World::Current();
                // Cleared before and after, so each scene is built into an empty staging area and
                // leaves nothing for the next.
                world.DiscardStaging();
                BuildScene(name, world.Staging(), errors);
                world.DiscardStaging();
            }
        }
    }
    // The check hook is optional; services without one are skipped.
    for (const ServiceLoader& loader : ServiceLoaders())
        if (loader.check)
            loader.check(_directory, errors);
    return errors;
}

}  // namespace platform
