#include "platform/content/content_database.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/content/type_registry.h"
#include "platform/physics/physics.h"
#include "platform/runtime/log.h"
#include "platform/runtime/time.h"
#include "platform/scene/scene.h"
#include "platform/scene/world.h"

namespace platform {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

struct RecordLoader {
    static void Stamp(Record& r, std::string id, const TypeInfo& type)
    {
        r._id = std::move(id);
        r._type = &type;
    }
};

namespace {

ContentDatabase* g_current = nullptr;

std::string Describe(const Json& j)
{
    std::string s = j.dump();
    return s.size() > 60 ? s.substr(0, 57) + "..." : s;
}

// Reads a JSON file with comments allowed. On failure adds one error and returns false.
bool ReadJson(const fs::path& path, const std::string& label, Json& out, ContentErrors& errors)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        errors.push_back({label, "", "cannot be read"});
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    try {
        out = Json::parse(text.str(), nullptr, true, true);
    } catch (const Json::parse_error& e) {
        errors.push_back({label, "", std::string("is not valid JSON (") + e.what() + ")"});
        return false;
    }
    return true;
}

const TypeInfo* FindComponentType(std::string_view name)
{
    const TypeInfo* t = TypeRegistry::Instance().Find(name);
    return t && t->category == TypeCategory::Component ? t : nullptr;
}

Component* FindComponentOfType(const SceneObject& o, const TypeInfo& type)
{
    for (const auto& c : o.Components())
        if (c->Type().IsA(type))
            return c.get();
    return nullptr;
}

}  // namespace

ContentDatabase* ContentDatabase::Current() { return g_current; }
void ContentDatabase::SetCurrent(ContentDatabase* database) { g_current = database; }

// --- Reading one file -------------------------------------------------------------------------------------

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

namespace {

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

bool ReadValue(void* value, const ValueType& type, const Json& j, const std::string& path, FileContext& ctx);

bool ReadFloat(const Json& j, float& out)
{
    if (!j.is_number())
        return false;
    out = j.get<float>();
    return true;
}

template <int N>
bool ReadFloats(const Json& j, float* out)
{
    if (!j.is_array() || j.size() != N)
        return false;
    for (int i = 0; i < N; ++i)
        if (!ReadFloat(j[static_cast<std::size_t>(i)], out[i]))
            return false;
    return true;
}

bool ReadColor(const Json& j, Color& c)
{
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#')
            return false;
        unsigned long v = 0;
        try {
            v = std::stoul(s.substr(1), nullptr, 16);
        } catch (...) {
            return false;
        }
        if (s.size() == 7)
            v = (v << 8) | 0xffu;
        c = Color((v >> 24 & 0xff) / 255.0f, (v >> 16 & 0xff) / 255.0f, (v >> 8 & 0xff) / 255.0f, (v & 0xff) / 255.0f);
        return true;
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4))
        return false;
    float f[4] = {1, 1, 1, 1};
    for (std::size_t i = 0; i < j.size(); ++i)
        if (!ReadFloat(j[i], f[i]))
            return false;
    c = Color(f[0], f[1], f[2], f[3]);
    return true;
}

bool ReadCurve(const Json& j, Curve& curve, const std::string& path, FileContext& ctx)
{
    const Json* keys = &j;
    bool linear = false;
    if (j.is_object()) {
        if (!j.contains("keys")) {
            ctx.Error(path, "a curve needs \"keys\"");
            return false;
        }
        keys = &j["keys"];
        if (j.contains("mode")) {
            const Json& mode = j["mode"];
            if (!mode.is_string() || (mode != "linear" && mode != "smooth")) {
                ctx.Error(path + ".mode", "must be \"linear\" or \"smooth\"");
                return false;
            }
            linear = mode == "linear";
        }
    }
    if (!keys->is_array()) {
        ctx.Error(path, "a curve is a list of [time, value] keys");
        return false;
    }
    curve.keys.clear();
    bool explicitTangents = false;
    for (std::size_t i = 0; i < keys->size(); ++i) {
        const Json& k = (*keys)[i];
        Curve::Key key;
        if (!k.is_array() || (k.size() != 2 && k.size() != 4) || !ReadFloat(k[0], key.time) || !ReadFloat(k[1], key.value) ||
            (k.size() == 4 && (!ReadFloat(k[2], key.inTangent) || !ReadFloat(k[3], key.outTangent)))) {
            ctx.Error(path + "[" + std::to_string(i) + "]", "a key is [time, value] or [time, value, in, out]");
            return false;
        }
        if (!curve.keys.empty() && key.time < curve.keys.back().time) {
            ctx.Error(path + "[" + std::to_string(i) + "]", "keys must be in time order");
            return false;
        }
        explicitTangents |= k.size() == 4;
        curve.keys.push_back(key);
    }
    if (linear)
        curve.LinearTangents();
    else if (!explicitTangents)
        curve.SmoothTangents();
    return true;
}

SceneObject* ResolveObject(const Json& j, const std::string& path, FileContext& ctx, bool& isNull)
{
    isNull = j.is_null();
    if (isNull)
        return nullptr;
    if (!j.is_object() || (!j.contains("object") && !j.contains("prefab"))) {
        ctx.Error(path, "a reference is {\"object\": id} or {\"prefab\": name}, not " + Describe(j));
        return nullptr;
    }
    if (j.contains("object")) {
        if (!j["object"].is_string()) {
            ctx.Error(path, "an object id is a string");
            return nullptr;
        }
        const std::string id = j["object"].get<std::string>();
        auto it = ctx.ids.find(id);
        if (it == ctx.ids.end()) {
            ctx.Error(path, "no object with id '" + id + "' in this file");
            return nullptr;
        }
        return it->second;
    }
    if (!j["prefab"].is_string()) {
        ctx.Error(path, "a template name is a string");
        return nullptr;
    }
    const std::string name = j["prefab"].get<std::string>();
    SceneObject* t = ctx.db.Template(name, ctx.errors);
    if (!t)
        ctx.Error(path, "no template '" + name + "'");
    return t;
}

bool ReadCallbacks(CallbackList& list, const Json& j, const std::string& path, FileContext& ctx)
{
    if (!j.is_array()) {
        ctx.Error(path, "a callback list is a list of {target, component, method, argument}");
        return false;
    }
    list.entries.clear();
    bool ok = true;
    for (std::size_t i = 0; i < j.size(); ++i) {
        const Json& e = j[i];
        const std::string at = path + "[" + std::to_string(i) + "]";
        if (!e.is_object() || !e.contains("target") || !e.contains("component") || !e.contains("method") ||
            !e["component"].is_string() || !e["method"].is_string()) {
            ctx.Error(at, "a callback needs \"target\", \"component\" and \"method\"");
            ok = false;
            continue;
        }
        bool isNull = false;
        SceneObject* target = ResolveObject(e["target"], at + ".target", ctx, isNull);
        if (!target) {
            if (isNull)
                ctx.Error(at + ".target", "a callback needs a target");
            ok = false;
            continue;
        }
        CallbackList::Entry entry;
        entry.target = target;
        entry.component = e["component"].get<std::string>();
        entry.method = e["method"].get<std::string>();
        const TypeInfo* type = FindComponentType(entry.component);
        if (!type) {
            ctx.Error(at + ".component", "no component type '" + entry.component + "'");
            ok = false;
            continue;
        }
        if (!FindComponentOfType(*target, *type)) {
            ctx.Error(at + ".component", "'" + target->Name() + "' has no " + entry.component);
            ok = false;
            continue;
        }
        const MethodInfo* method = type->FindMethod(entry.method);
        if (!method) {
            ctx.Error(at + ".method", entry.component + " has no method '" + entry.method + "'");
            ok = false;
            continue;
        }
        using Kind = CallbackArgument::Kind;
        CallbackArgument& arg = entry.argument;
        arg.kind = method->argument;
        const bool has = e.contains("argument") && !e["argument"].is_null();
        const Json none;
        const Json& a = has ? e["argument"] : none;
        bool argOk = true;
        switch (method->argument) {
        case Kind::None: argOk = !has; break;
        case Kind::Bool: argOk = a.is_boolean(); if (argOk) arg.boolValue = a.get<bool>(); break;
        case Kind::Int: argOk = a.is_number_integer(); if (argOk) arg.intValue = a.get<int>(); break;
        case Kind::Float: argOk = a.is_number(); if (argOk) arg.floatValue = a.get<float>(); break;
        case Kind::String: argOk = a.is_string(); if (argOk) arg.stringValue = a.get<std::string>(); break;
        case Kind::Object: {
            bool n = false;
            SceneObject* o = ResolveObject(a, at + ".argument", ctx, n);
            argOk = o != nullptr;
            arg.objectValue = o;
            break;
        }
        }
        if (!argOk) {
            ctx.Error(at + ".argument", "does not fit the argument of " + entry.component + "." + entry.method);
            ok = false;
            continue;
        }
        list.entries.push_back(std::move(entry));
    }
    return ok;
}

bool ReadFields(void* object, const TypeInfo& type, const Json& j, const std::string& path, FileContext& ctx,
    std::initializer_list<const char*> reserved)
{
    bool ok = true;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        if (std::any_of(reserved.begin(), reserved.end(), [&](const char* r) { return key == r; }))
            continue;
        const FieldInfo* field = type.FindField(key);
        if (!field) {
            ctx.Error(path + "." + key, type.name + " has no field '" + key + "'");
            ok = false;
            continue;
        }
        ok &= ReadValue(field->address(object), *field->type, it.value(), path + "." + key, ctx);
    }
    return ok;
}

bool ReadValue(void* value, const ValueType& type, const Json& j, const std::string& path, FileContext& ctx)
{
    auto fail = [&](const std::string& expected) {
        ctx.Error(path, "expected " + expected + ", not " + Describe(j));
        return false;
    };
    switch (type.kind) {
    case FieldKind::Bool:
        if (!j.is_boolean()) return fail("true or false");
        *static_cast<bool*>(value) = j.get<bool>();
        return true;
    case FieldKind::Int:
        if (!j.is_number_integer()) return fail("a whole number");
        *static_cast<int*>(value) = j.get<int>();
        return true;
    case FieldKind::Float:
        if (!ReadFloat(j, *static_cast<float*>(value))) return fail("a number");
        return true;
    case FieldKind::String:
        if (!j.is_string()) return fail("a string");
        *static_cast<std::string*>(value) = j.get<std::string>();
        return true;
    case FieldKind::Vec2:
        if (!ReadFloats<2>(j, &static_cast<glm::vec2*>(value)->x)) return fail("[x, y]");
        return true;
    case FieldKind::Vec3:
        if (!ReadFloats<3>(j, &static_cast<glm::vec3*>(value)->x)) return fail("[x, y, z]");
        return true;
    case FieldKind::Vec4:
        if (!ReadFloats<4>(j, &static_cast<glm::vec4*>(value)->x)) return fail("[x, y, z, w]");
        return true;
    case FieldKind::Color:
        if (!ReadColor(j, *static_cast<Color*>(value))) return fail("a colour [r, g, b(, a)] or \"#rrggbb(aa)\"");
        return true;
    case FieldKind::Enum: {
        if (j.is_number_integer()) {
            type.setEnum(value, j.get<int>());
            return true;
        }
        if (j.is_string())
            for (const auto& [name, v] : type.enumValues)
                if (name == j.get<std::string>()) {
                    type.setEnum(value, v);
                    return true;
                }
        std::string names;
        for (const auto& [name, v] : type.enumValues)
            names += (names.empty() ? "" : ", ") + name;
        return fail("one of " + (names.empty() ? std::string("the values of ") + type.name : names));
    }
    case FieldKind::List: {
        if (!j.is_array()) return fail("a list");
        type.resize(value, j.size());
        bool ok = true;
        for (std::size_t i = 0; i < j.size(); ++i)
            ok &= ReadValue(type.at(value, i), *type.element, j[i], path + "[" + std::to_string(i) + "]", ctx);
        return ok;
    }
    case FieldKind::Struct:
        if (!j.is_object()) return fail("an object of " + type.target->name);
        return ReadFields(value, *type.target, j, path, ctx, {});
    case FieldKind::Curve:
        return ReadCurve(j, *static_cast<Curve*>(value), path, ctx);
    case FieldKind::LayerMask: {
        auto& mask = *static_cast<LayerMask*>(value);
        if (j.is_number_integer()) {
            mask.value = j.get<int>();
            return true;
        }
        if (!j.is_array()) return fail("a layer mask (a number or a list of layers)");
        mask.value = 0;
        for (std::size_t i = 0; i < j.size(); ++i) {
            const Json& l = j[i];
            const int layer = l.is_number_integer() ? l.get<int>()
                              : l.is_string()       ? ctx.db.Project().LayerFromName(l.get<std::string>())
                                                    : -1;
            if (layer < 0 || layer > 31) {
                ctx.Error(path + "[" + std::to_string(i) + "]", "no layer " + Describe(l));
                return false;
            }
            mask.value |= 1 << layer;
        }
        return true;
    }
    case FieldKind::Sprite:
        if (!j.is_string()) return fail("a sprite name");
        static_cast<Sprite*>(value)->name = j.get<std::string>();
        return true;
    case FieldKind::ObjectRef: {
        bool isNull = false;
        SceneObject* o = ResolveObject(j, path, ctx, isNull);
        if (!o && !isNull)
            return false;
        type.setRef(value, o);
        return true;
    }
    case FieldKind::ComponentRef: {
        bool isNull = false;
        SceneObject* o = ResolveObject(j, path, ctx, isNull);
        if (isNull) {
            type.setRef(value, nullptr);
            return true;
        }
        if (!o)
            return false;
        const TypeInfo* wanted = type.target;
        if (j.contains("component")) {
            if (!j["component"].is_string() || !(wanted = FindComponentType(j["component"].get<std::string>()))) {
                ctx.Error(path, "no component type " + Describe(j["component"]));
                return false;
            }
            if (!wanted->IsA(*type.target)) {
                ctx.Error(path, wanted->name + " is not a " + type.target->name);
                return false;
            }
        }
        Component* c = FindComponentOfType(*o, *wanted);
        if (!c) {
            ctx.Error(path, "'" + o->Name() + "' has no " + wanted->name);
            return false;
        }
        type.setRef(value, c);
        return true;
    }
    case FieldKind::RecordRef: {
        if (j.is_null()) {
            type.setRecord(value, nullptr);
            return true;
        }
        const Json* id = j.is_object() && j.contains("record") ? &j["record"] : &j;
        if (!id->is_string()) return fail("a record reference {\"record\": \"path/name\"}");
        const std::string name = id->get<std::string>();
        const Record* r = ctx.db.FindRecord(name);
        if (!r) {
            ctx.Error(path, "no record '" + name + "'");
            return false;
        }
        if (!r->Type().IsA(*type.target)) {
            ctx.Error(path, "record '" + name + "' is a " + r->Type().name + ", not a " + type.target->name);
            return false;
        }
        type.setRecord(value, r);
        return true;
    }
    case FieldKind::Callbacks:
        return ReadCallbacks(*static_cast<CallbackList*>(value), j, path, ctx);
    }
    return fail("a value");
}

bool ReadVec3(const Json& j, glm::vec3& out) { return ReadFloats<3>(j, &out.x); }

// First pass over one object: makes it, its components (fields come later) and its children.
SceneObject* BuildObject(const Json& j, const std::string& path, Transform* parent, Scene& into, FileContext& ctx)
{
    if (!j.is_object()) {
        ctx.Error(path, "an object is a JSON object, not " + Describe(j));
        return nullptr;
    }
    static const std::set<std::string> known = {"name", "id", "tag", "layer", "active", "position", "rotation",
        "scale", "components", "children", "prefab", "set"};
    for (auto it = j.begin(); it != j.end(); ++it)
        if (!known.count(it.key()))
            ctx.Error(path + "." + it.key(), "objects have no '" + it.key() + "'");

    World& world = World::Current();
    SceneObject* object = nullptr;
    if (j.contains("prefab")) {
        if (!j["prefab"].is_string()) {
            ctx.Error(path + ".prefab", "a template name is a string");
            return nullptr;
        }
        const std::string name = j["prefab"].get<std::string>();
        SceneObject* t = ctx.db.Template(name, ctx.errors);
        if (!t) {
            ctx.Error(path + ".prefab", "no template '" + name + "'");
            return nullptr;
        }
        object = &world.CloneInto(*t, into, parent);
        if (j.contains("set")) {
            if (!j["set"].is_object())
                ctx.Error(path + ".set", "\"set\" is an object of \"Child/Path:Component.field\": value");
            else
                ctx.sets.push_back({object, &j["set"], path + ".set"});
        }
    } else {
        std::string name = "Object";
        if (j.contains("name")) {
            if (j["name"].is_string())
                name = j["name"].get<std::string>();
            else
                ctx.Error(path + ".name", "a name is a string");
        }
        object = &world.CreateDormant(name, into, parent);
    }
    if (!parent)
        ctx.roots.push_back(object->Id());

    if (j.contains("name") && j["name"].is_string())
        object->SetName(j["name"].get<std::string>());
    if (j.contains("id")) {
        if (!j["id"].is_string())
            ctx.Error(path + ".id", "an id is a string");
        else if (!ctx.ids.emplace(j["id"].get<std::string>(), object).second)
            ctx.Error(path + ".id", "id '" + j["id"].get<std::string>() + "' is used twice in this file");
    }
    if (j.contains("tag")) {
        if (!j["tag"].is_string())
            ctx.Error(path + ".tag", "a tag is a string");
        else if (!ctx.db.Project().HasTag(j["tag"].get<std::string>()))
            ctx.Error(path + ".tag", "no tag '" + j["tag"].get<std::string>() + "' in project.json");
        else
            object->SetTag(j["tag"].get<std::string>());
    }
    if (j.contains("layer")) {
        const Json& l = j["layer"];
        const int layer = l.is_number_integer() ? l.get<int>()
                          : l.is_string()       ? ctx.db.Project().LayerFromName(l.get<std::string>())
                                                : -1;
        if (layer < 0 || layer > 31)
            ctx.Error(path + ".layer", "no layer " + Describe(l));
        else
            object->SetLayer(layer);
    }
    if (j.contains("active")) {
        if (!j["active"].is_boolean())
            ctx.Error(path + ".active", "expected true or false");
        else
            object->SetActive(j["active"].get<bool>());
    }
    Transform& t = object->GetTransform();
    glm::vec3 v;
    if (j.contains("position")) {
        if (ReadVec3(j["position"], v)) t.SetLocalPosition(v);
        else ctx.Error(path + ".position", "expected [x, y, z]");
    }
    if (j.contains("rotation")) {
        if (ReadVec3(j["rotation"], v)) t.SetLocalEulerAngles(v);
        else ctx.Error(path + ".rotation", "expected Euler angles [x, y, z] in degrees");
    }
    if (j.contains("scale")) {
        if (j["scale"].is_number()) t.SetLocalScale(glm::vec3(j["scale"].get<float>()));
        else if (ReadVec3(j["scale"], v)) t.SetLocalScale(v);
        else ctx.Error(path + ".scale", "expected [x, y, z] or one number");
    }

    if (j.contains("components")) {
        const Json& list = j["components"];
        if (!list.is_array())
            ctx.Error(path + ".components", "expected a list of components");
        else
            for (std::size_t i = 0; i < list.size(); ++i) {
                const Json& c = list[i];
                std::string at = path + ".components[" + std::to_string(i) + "]";
                if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
                    ctx.Error(at, "a component needs a \"type\"");
                    continue;
                }
                const std::string typeName = c["type"].get<std::string>();
                at += " (" + typeName + ")";
                const TypeInfo* type = FindComponentType(typeName);
                if (!type || !type->createComponent) {
                    ctx.Error(at, "no component type '" + typeName + "'");
                    continue;
                }
                if (typeName == "Transform") {
                    ctx.Error(at, "every object has a Transform; give position, rotation and scale instead");
                    continue;
                }
                Component* made = object->AddComponent(*type);
                if (c.contains("enabled")) {
                    auto* b = dynamic_cast<Behaviour*>(made);
                    if (!c["enabled"].is_boolean() || !b)
                        ctx.Error(at + ".enabled", "only behaviours have an enabled flag (true or false)");
                    else
                        b->SetEnabled(c["enabled"].get<bool>());
                }
                ctx.fields.push_back({made, &c, at});
            }
    }
    if (j.contains("children")) {
        const Json& list = j["children"];
        if (!list.is_array())
            ctx.Error(path + ".children", "expected a list of objects");
        else
            for (std::size_t i = 0; i < list.size(); ++i)
                BuildObject(list[i], path + ".children[" + std::to_string(i) + "]", &t, into, ctx);
    }
    return object;
}

void ApplySet(SceneObject& root, const std::string& key, const Json& value, const std::string& path, FileContext& ctx)
{
    const std::size_t colon = key.find(':');
    if (colon == std::string::npos) {
        ctx.Error(path, "an override is \"Child/Path:Component.field\"");
        return;
    }
    const std::string childPath = key.substr(0, colon);
    const std::string rest = key.substr(colon + 1);
    Transform* t = childPath.empty() ? &root.GetTransform() : root.GetTransform().Find(childPath);
    if (!t) {
        ctx.Error(path, "the template has no child '" + childPath + "'");
        return;
    }
    SceneObject& o = t->Owner();
    glm::vec3 v;
    if (rest == "active") {
        if (value.is_boolean()) o.SetActive(value.get<bool>());
        else ctx.Error(path, "expected true or false");
        return;
    }
    if (rest == "position" || rest == "rotation" || rest == "scale") {
        if (!ReadVec3(value, v)) {
            ctx.Error(path, "expected [x, y, z]");
            return;
        }
        if (rest == "position") t->SetLocalPosition(v);
        else if (rest == "rotation") t->SetLocalEulerAngles(v);
        else t->SetLocalScale(v);
        return;
    }
    if (rest == "name") {
        if (value.is_string()) o.SetName(value.get<std::string>());
        else ctx.Error(path, "a name is a string");
        return;
    }
    const std::size_t dot = rest.find('.');
    if (dot == std::string::npos) {
        ctx.Error(path, "an override names a component and its field (Component.field)");
        return;
    }
    const std::string typeName = rest.substr(0, dot);
    std::string fieldPath = rest.substr(dot + 1);
    const TypeInfo* type = FindComponentType(typeName);
    Component* c = type ? FindComponentOfType(o, *type) : nullptr;
    if (!c) {
        ctx.Error(path, "'" + o.Name() + "' has no " + typeName);
        return;
    }
    if (fieldPath == "enabled") {
        auto* b = dynamic_cast<Behaviour*>(c);
        if (b && value.is_boolean()) b->SetEnabled(value.get<bool>());
        else ctx.Error(path, "expected true or false on a behaviour");
        return;
    }
    // Nested value records: "Waves.0.Count" is not supported; a field of a struct is "Field.Sub".
    void* at = type->componentAddress(*c);
    const TypeInfo* current = type;
    while (true) {
        const std::size_t next = fieldPath.find('.');
        const std::string name = fieldPath.substr(0, next);
        const FieldInfo* field = current->FindField(name);
        if (!field) {
            ctx.Error(path, current->name + " has no field '" + name + "'");
            return;
        }
        void* fieldAddress = field->address(at);
        if (next == std::string::npos) {
            ReadValue(fieldAddress, *field->type, value, path, ctx);
            return;
        }
        if (field->type->kind != FieldKind::Struct) {
            ctx.Error(path, "'" + name + "' has no fields of its own");
            return;
        }
        at = fieldAddress;
        current = field->type->target;
        fieldPath = fieldPath.substr(next + 1);
    }
}

// Second pass: fields, then the overrides of template instances (which win over the template's values).
void FinishFile(FileContext& ctx)
{
    for (const auto& p : ctx.fields)
        ReadFields(p.component->Type().componentAddress(*p.component), p.component->Type(), *p.json, p.path, ctx,
            {"type", "enabled"});
    for (const auto& s : ctx.sets)
        for (auto it = s.set->begin(); it != s.set->end(); ++it)
            ApplySet(*s.root, it.key(), it.value(), s.path + "[\"" + it.key() + "\"]", ctx);
}

void DiscardRoots(FileContext& ctx)
{
    for (ObjectId id : ctx.roots)
        if (auto* o = static_cast<SceneObject*>(Object::Resolve(id)))
            World::Current().DestroyNow(*o);
}

}  // namespace

// --- The database -----------------------------------------------------------------------------------------

ContentDatabase::ContentDatabase(std::string contentDirectory)
    : _directory(std::move(contentDirectory)), _impl(std::make_unique<Impl>(*this))
{
}

ContentDatabase::~ContentDatabase()
{
    if (g_current == this)
        g_current = nullptr;
}

namespace {

bool LoadProject(const fs::path& dir, ProjectSettings& project, ContentErrors& errors)
{
    const std::string label = "project.json";
    Json j;
    if (!ReadJson(dir / "project.json", label, j, errors))
        return false;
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
            if (!s.is_string())
                error(at, "a scene is named by its file name");
            else if (!fs::exists(dir / "scenes" / (s.get<std::string>() + ".json")))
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
                int n = -1;
                try {
                    n = std::stoi(it.key());
                } catch (...) {
                }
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
                auto layerOf = [&](const Json& l) {
                    return l.is_number_integer() ? l.get<int>() : l.is_string() ? p.LayerFromName(l.get<std::string>()) : -1;
                };
                const int a = pair.is_array() && pair.size() == 2 ? layerOf(pair[0]) : -1;
                const int b = pair.is_array() && pair.size() == 2 ? layerOf(pair[1]) : -1;
                if (a < 0 || a > 31 || b < 0 || b > 31) {
                    error(at, "a pair of layers that do not meet");
                    continue;
                }
                p.collisions[static_cast<std::size_t>(a)] &= ~(1u << b);
                p.collisions[static_cast<std::size_t>(b)] &= ~(1u << a);
            }
    }
    if (j.contains("physicsStep")) {
        if (!j["physicsStep"].is_number() || j["physicsStep"].get<float>() <= 0.0f)
            error("physicsStep", "must be a positive number of seconds");
        else
            p.physicsStep = j["physicsStep"].get<float>();
    }
    if (j.contains("referenceResolution")) {
        const Json& r = j["referenceResolution"];
        if (!r.is_array() || r.size() != 2 || !r[0].is_number() || !r[1].is_number())
            error("referenceResolution", "must be [width, height]");
        else
            p.referenceResolution = {r[0].get<float>(), r[1].get<float>()};
    }
    if (errors.size() != before)
        return false;
    project = std::move(p);
    return true;
}

}  // namespace

bool ContentDatabase::Load(ContentErrors& errors)
{
    const std::size_t before = errors.size();
    const fs::path dir(_directory);
    LoadProject(dir, _project, errors);

    // Records: every shell first, so that records may refer to each other in any order, then their fields.
    struct Pending {
        std::string id;
        std::string label;
        Json json;
        Record* record;
    };
    std::vector<Pending> pending;
    const fs::path recordsDir = dir / "records";
    std::vector<fs::path> files;
    if (fs::exists(recordsDir))
        for (const auto& entry : fs::recursive_directory_iterator(recordsDir))
            if (entry.is_regular_file() && entry.path().extension() == ".json")
                files.push_back(entry.path());
    std::sort(files.begin(), files.end());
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
        if (!type || type->category != TypeCategory::Record || !type->createRecord) {
            errors.push_back({label, "type", "no record type '" + j["type"].get<std::string>() + "'"});
            continue;
        }
        std::unique_ptr<Record> record = type->createRecord();
        RecordLoader::Stamp(*record, id, *type);
        Record* raw = record.get();
        _impl->records.emplace(id, std::move(record));
        pending.push_back({id, label, std::move(j), raw});
    }
    std::vector<std::string> refused;
    for (Pending& p : pending) {
        FileContext ctx(*this, *_impl, p.label, errors);
        ReadFields(p.record->Type().recordAddress(*p.record), p.record->Type(), p.json, "", ctx, {"type"});
        if (ctx.Failed())
            refused.push_back(p.id);
    }
    for (const std::string& id : refused) {
        auto it = _impl->records.find(id);
        _impl->refused.push_back(std::move(it->second));
        _impl->records.erase(it);
    }
    return errors.size() == before;
}

void ContentDatabase::Install(World& world)
{
    SetCurrent(this);
    world.SetBuildList(_project.scenes);
    world.SetSceneBuilder([this](const std::string& name, Scene& into) {
        ContentErrors errors;
        const bool ok = BuildScene(name, into, errors);
        for (const ContentError& e : errors)
            Log::Error(e.ToString());
        return ok;
    });
    detail::Clock().fixedDeltaTime = _project.physicsStep;
    for (int a = 0; a < 32; ++a)
        for (int b = a; b < 32; ++b)
            Physics::SetLayersCollide(a, b, (_project.collisions[static_cast<std::size_t>(a)] >> b) & 1u);
}

const Record* ContentDatabase::FindRecord(std::string_view id) const
{
    auto it = _impl->records.find(id);
    return it == _impl->records.end() ? nullptr : it->second.get();
}

std::vector<const Record*> ContentDatabase::RecordsUnder(std::string_view prefix) const
{
    std::vector<const Record*> found;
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

SceneObject* ContentDatabase::Template(std::string_view name, ContentErrors& errors)
{
    World& world = World::Current();
    if (_impl->templatesWorld != &world) {
        // Templates live in a world; a new runtime starts with none built.
        _impl->templates.clear();
        _impl->failedTemplates.clear();
        _impl->templatesWorld = &world;
    }
    if (auto it = _impl->templates.find(name); it != _impl->templates.end() && it->second)
        return it->second.Get();
    if (_impl->failedTemplates.count(name))
        return nullptr;
    const std::string key(name);
    const std::string label = "prefabs/" + key + ".json";
    if (_impl->buildingTemplates.count(name)) {
        errors.push_back({label, "", "contains itself (a template cycle)"});
        return nullptr;
    }
    const fs::path file = fs::path(_directory) / "prefabs" / (key + ".json");
    if (!fs::exists(file))
        return nullptr;
    Json j;
    if (!ReadJson(file, label, j, errors)) {
        _impl->failedTemplates.insert(key);
        return nullptr;
    }
    _impl->buildingTemplates.insert(key);
    FileContext ctx(*this, *_impl, label, errors);
    SceneObject* root = BuildObject(j, "", nullptr, world.Templates(), ctx);
    if (!ctx.Failed())
        FinishFile(ctx);
    _impl->buildingTemplates.erase(key);
    if (ctx.Failed() || !root) {
        DiscardRoots(ctx);
        _impl->failedTemplates.insert(key);
        return nullptr;
    }
    _impl->templates[key] = root;
    return root;
}

bool ContentDatabase::BuildScene(const std::string& name, Scene& into, ContentErrors& errors)
{
    const std::string label = "scenes/" + name + ".json";
    Json j;
    if (!ReadJson(fs::path(_directory) / "scenes" / (name + ".json"), label, j, errors))
        return false;
    FileContext ctx(*this, *_impl, label, errors);
    if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array()) {
        ctx.Error("objects", "a scene is {\"objects\": [...]}");
        return false;
    }
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "objects")
            ctx.Error(it.key(), "scenes have no '" + it.key() + "'");
    const Json& objects = j["objects"];
    for (std::size_t i = 0; i < objects.size(); ++i)
        BuildObject(objects[i], "objects[" + std::to_string(i) + "]", nullptr, into, ctx);
    if (!ctx.Failed())
        FinishFile(ctx);
    if (ctx.Failed()) {
        DiscardRoots(ctx);
        return false;
    }
    return true;
}

ContentErrors ContentDatabase::CheckAll()
{
    ContentErrors errors;
    Load(errors);
    const fs::path dir(_directory);
    for (const char* folder : {"prefabs", "scenes"}) {
        std::vector<fs::path> files;
        if (fs::exists(dir / folder))
            for (const auto& entry : fs::directory_iterator(dir / folder))
                if (entry.is_regular_file() && entry.path().extension() == ".json")
                    files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        for (const fs::path& f : files) {
            const std::string name = f.stem().string();
            if (std::string(folder) == "prefabs") {
                Template(name, errors);
            } else {
                World& world = World::Current();
                world.DiscardStaging();
                BuildScene(name, world.Staging(), errors);
                world.DiscardStaging();
            }
        }
    }
    return errors;
}

}  // namespace platform
