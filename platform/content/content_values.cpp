#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <sstream>

#include "platform/content/content_reader.h"
#include "platform/content/json_limits.h"
#include "platform/scene/world.h"

namespace platform::content_detail {

namespace fs = std::filesystem;

std::string Describe(const Json& j)
{
    std::string s = j.dump();
    if (s.size() <= 60)
        return s;
    // Cut before a character, not inside one: the message may be written out as JSON, which needs whole UTF-8.
    std::size_t cut = 57;
    while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80)
        --cut;
    return s.substr(0, cut) + "...";
}

bool ParseLimited(const std::string& text, bool comments, Json& out, std::string& error)
{
    if (JsonNestingDepth(text, comments, MAX_JSON_DEPTH) > MAX_JSON_DEPTH) {
        error = "nests deeper than the limit of " + std::to_string(MAX_JSON_DEPTH) + " levels";
        return false;
    }
    try {
        out = Json::parse(text, nullptr, true, comments);
    } catch (const Json::exception& e) {
        // Not only parse_error: a number too large for a double ("1e400") is an out_of_range.
        error = std::string("is not valid JSON (") + e.what() + ")";
        return false;
    }
    return true;
}

bool ReadJson(const fs::path& path, const std::string& label, Json& out, ContentErrors& errors)
{
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec) {
        errors.push_back({label, "", "cannot be read (" + ec.message() + ")"});
        return false;
    }
    if (size > MAX_FILE_BYTES) {
        errors.push_back({label, "", "is larger than the limit of " + std::to_string(MAX_FILE_BYTES) + " bytes"});
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        errors.push_back({label, "", "cannot be read"});
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    if (!ParseLimited(text.str(), true, out, error)) {
        errors.push_back({label, "", error});
        return false;
    }
    return true;
}

bool ReadInt(const Json& j, int& out)
{
    if (j.is_number_unsigned()) {
        if (j.get<std::uint64_t>() > static_cast<std::uint64_t>(INT_MAX))
            return false;
    } else if (!j.is_number_integer()) {
        return false;
    } else if (j.get<std::int64_t>() < INT_MIN || j.get<std::int64_t>() > INT_MAX) {
        return false;
    }
    out = static_cast<int>(j.get<std::int64_t>());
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


// A number that stays finite as a float: 1e39 would become infinity and poison every sum it enters.
bool ReadFloat(const Json& j, float& out)
{
    if (!j.is_number())
        return false;
    const double d = j.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
        return false;
    out = static_cast<float>(d);
    return true;
}

namespace {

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
    // A misspelt key ("componnet") would otherwise be dropped without a word, and the reference mean another thing.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "object" && it.key() != "prefab" && it.key() != "component") {
            ctx.Error(path + "." + it.key(), "a reference has no '" + it.key() + "'");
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
        case Kind::Int: argOk = ReadInt(a, arg.intValue); break;
        case Kind::Float: argOk = ReadFloat(a, arg.floatValue); break;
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

}  // namespace

bool CheckRules(void* value, const FieldInfo& field, const std::string& path, FileContext& ctx)
{
    const FieldRules& rules = field.rules;
    const ValueType& type = *field.type;
    if (rules.ranged && (type.kind == FieldKind::Int || type.kind == FieldKind::Float)) {
        const double v = type.kind == FieldKind::Int ? *static_cast<int*>(value) : *static_cast<float*>(value);
        if (v < rules.min || v > rules.max) {
            std::ostringstream range;
            range << rules.min << " .. " << rules.max;
            ctx.Error(path, "must be within " + range.str() + ", not " + std::to_string(v));
            return false;
        }
    }
    if (rules.sceneIndex && type.kind == FieldKind::Int) {
        const int index = *static_cast<int*>(value);
        const int scenes = static_cast<int>(ctx.db.Project().scenes.size());
        if (index < 0 || index >= scenes) {
            ctx.Error(path, "scene " + std::to_string(index) + " is not in the build (" + std::to_string(scenes) +
                                " scenes)");
            return false;
        }
    }
    if (rules.required) {
        const bool empty = type.kind == FieldKind::List             ? type.size(value) == 0
                           : type.kind == FieldKind::RecordRef      ? type.getRecord(value) == nullptr
                           : type.kind == FieldKind::ObjectRef ||
                                     type.kind == FieldKind::ComponentRef ? Object::Resolve(type.getRef(value)) == nullptr
                                                                          : false;
        if (empty) {
            ctx.Error(path, type.kind == FieldKind::List ? "may not be empty" : "may not be null");
            return false;
        }
    }
    if (!rules.component.empty() && type.kind == FieldKind::ObjectRef) {
        const auto* object = dynamic_cast<SceneObject*>(Object::Resolve(type.getRef(value)));
        const TypeInfo* wanted = FindComponentType(rules.component);
        if (object && (!wanted || !FindComponentOfType(*object, *wanted))) {
            ctx.Error(path, "'" + object->Name() + "' is not a " + rules.component + " (it has no " +
                                rules.component + " component)");
            return false;
        }
    }
    return true;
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
        const std::string at = path + "." + key;
        if (ReadValue(field->address(object), *field->type, it.value(), at, ctx, &field->rules))
            ok &= CheckRules(field->address(object), *field, at, ctx);
        else
            ok = false;
    }
    return ok;
}

bool ReadValue(void* value, const ValueType& type, const Json& j, const std::string& path, FileContext& ctx,
    const FieldRules* rules)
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
        if (!ReadInt(j, *static_cast<int*>(value))) return fail("a whole number within the int range");
        return true;
    case FieldKind::Float:
        if (!ReadFloat(j, *static_cast<float*>(value))) return fail("a finite number within the float range");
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
        int number = 0;
        if (ReadInt(j, number) && (type.enumValues.empty() ||
                                      std::any_of(type.enumValues.begin(), type.enumValues.end(),
                                          [&](const auto& e) { return e.second == number; }))) {
            type.setEnum(value, number);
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
        if (j.size() > MAX_LIST_LENGTH)
            return fail("a list of at most " + std::to_string(MAX_LIST_LENGTH) + " entries");
        // Where a type says so, a null in a list of references is a hole every reader would have to step around.
        const FieldKind element = type.element->kind;
        const bool references = rules && rules->noNullEntries &&
                                (element == FieldKind::ObjectRef || element == FieldKind::ComponentRef ||
                                    element == FieldKind::RecordRef);
        type.resize(value, j.size());
        bool ok = true;
        for (std::size_t i = 0; i < j.size(); ++i) {
            const std::string at = path + "[" + std::to_string(i) + "]";
            if (references && j[i].is_null()) {
                ctx.Error(at, "a list of references holds no null entries");
                ok = false;
                continue;
            }
            ok &= ReadValue(type.at(value, i), *type.element, j[i], at, ctx);
        }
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
            // Any 32 bits: -1 is "every layer".
            if (j.is_number_unsigned() ? j.get<std::uint64_t>() > 0xFFFFFFFFull
                                       : j.get<std::int64_t>() < INT_MIN || j.get<std::int64_t>() > 0xFFFFFFFFll)
                return fail("a layer mask of 32 bits");
            mask.value = static_cast<int>(static_cast<std::uint32_t>(j.get<std::int64_t>()));
            return true;
        }
        if (!j.is_array()) return fail("a layer mask (a number or a list of layers)");
        mask.value = 0;
        for (std::size_t i = 0; i < j.size(); ++i) {
            const Json& l = j[i];
            int layer = -1;
            if (!ReadInt(l, layer))
                layer = l.is_string() ? ctx.db.Project().LayerFromName(l.get<std::string>()) : -1;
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

}  // namespace platform::content_detail
