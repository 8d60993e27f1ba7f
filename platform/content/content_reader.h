#pragma once

// Reading content files: what the content database's .cpp files share. Internal to platform/content (it brings
// the JSON library with it, which no other folder should see).

#include <filesystem>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/content/content_database.h"
#include "platform/scene/type_registry.h"
#include "platform/scene/scene_object.h"

namespace platform {

struct ContentDatabase::Impl {
    ContentDatabase& db;
    std::map<std::string, std::unique_ptr<Record>, std::less<>> records;
    std::vector<std::unique_ptr<Record>> refused;  // kept alive: a template may still point at one
    std::map<std::string, Ref<SceneObject>, std::less<>> templates;
    std::set<std::string, std::less<>> failedTemplates;
    std::set<std::string, std::less<>> buildingTemplates;
    World* templatesWorld = nullptr;

    explicit Impl(ContentDatabase& owner) : db(owner) {}
};

namespace content_detail {

using Json = nlohmann::ordered_json;

// Limits on what a content file (or a value written by name) may hold, named in the errors that enforce them.
// Far beyond anything authored; they exist so a broken or hostile file is refused instead of exhausting the
// stack or the memory.
constexpr int MAX_JSON_DEPTH = 100;
constexpr std::size_t MAX_FILE_BYTES = 64u << 20;
constexpr std::size_t MAX_LIST_LENGTH = 100000;

// A short rendering of a value for an error message.
std::string Describe(const Json& j);
// Parses JSON text, refusing more than MAX_JSON_DEPTH levels of nesting; `error` says why it failed.
bool ParseLimited(const std::string& text, bool comments, Json& out, std::string& error);
// An integer that fits an int; a larger one is refused, not wrapped.
bool ReadInt(const Json& j, int& out);
// Reads a JSON file with comments allowed. On failure adds one error and returns false.
bool ReadJson(const std::filesystem::path& path, const std::string& label, Json& out, ContentErrors& errors);
const TypeInfo* FindComponentType(std::string_view name);
Component* FindComponentOfType(const SceneObject& o, const TypeInfo& type);

// Everything a file being read needs: where errors go, the ids of its objects, and the work left for the
// second pass, which runs once every object of the file exists so that references may point forward.
struct FileContext {
    ContentDatabase& db;
    ContentDatabase::Impl& impl;
    std::string file;
    ContentErrors& errors;
    std::size_t errorsAtStart;
    std::map<std::string, SceneObject*, std::less<>> ids;

    struct PendingFields {
        Component* component;
        const Json* json;
        std::string path;
    };
    std::vector<PendingFields> fields;
    struct PendingSet {
        SceneObject* root;
        const Json* set;
        std::string path;
    };
    std::vector<PendingSet> sets;
    std::vector<ObjectId> roots;

    FileContext(ContentDatabase& d, ContentDatabase::Impl& i, std::string f, ContentErrors& e)
        : db(d), impl(i), file(std::move(f)), errors(e), errorsAtStart(e.size())
    {
    }

    void Error(const std::string& path, const std::string& message) { errors.push_back({file, path, message}); }
    bool Failed() const { return errors.size() > errorsAtStart; }
};

// Reads `j` into the value at `value`, of the given type; errors name `path`.
// `rules` are the field's, when the value is a field's (a list's entries are checked against them too).
bool ReadValue(void* value, const ValueType& type, const Json& j, const std::string& path, FileContext& ctx,
    const FieldRules* rules = nullptr);
// Checks a field's value, once read, against the rules its type gave it (FieldRules).
bool CheckRules(void* value, const FieldInfo& field, const std::string& path, FileContext& ctx);
// Reads every key of `j` but the reserved ones into the fields of `object`.
bool ReadFields(void* object, const TypeInfo& type, const Json& j, const std::string& path, FileContext& ctx,
    std::initializer_list<const char*> reserved);
bool ReadVec3(const Json& j, glm::vec3& out);
// A number that stays finite as a float.
bool ReadFloat(const Json& j, float& out);

// First pass over one object of a file: makes it dormant in `into`, with its components and children.
SceneObject* BuildObject(const Json& j, const std::string& path, Transform* parent, Scene& into, FileContext& ctx);
// Second pass: fields, then the overrides of template instances.
void FinishFile(FileContext& ctx);
// Takes back every root the file made (nothing of a refused file stays).
void DiscardRoots(FileContext& ctx);

}  // namespace content_detail
}  // namespace platform
