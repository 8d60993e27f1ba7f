/*
 * Turns the registered fields of a component into JSON text and back, driven by the type tables
 * rather than by code for each component. Reading walks from a field's address through ToJson,
 * which recurses into lists and structs. Writing parses the text, resolves the object paths inside
 * it, tries the value on a clone of the component, and touches the live component after the clone
 * has accepted it. PathOf and FindObjectByPath are the two directions of the path form that stands
 * for an object reference in that JSON.
 */
#include "platform/content/field_access.h"

#include "platform/content/content_reader.h"
#include "platform/scene/world.h"

namespace platform {

using content_detail::Json;

namespace {

// Declared ahead because structs recurse both ways: FieldsToJson calls ToJson for each field, and
// ToJson calls FieldsToJson for a nested struct.
Json ToJson(const void* value, const ValueType& type);

// A null pointer fails both casts and so comes out as JSON null, as does an object of some other
// class.
Json ObjectToJson(const Object* o)
{
    if (const auto* object = dynamic_cast<const SceneObject*>(o))
        return Json{{"object", PathOf(*object)}};
    if (const auto* component = dynamic_cast<const Component*>(o))
        return Json{{"object", PathOf(component->Owner())}, {"component", component->Type().name}};
    return nullptr;
}

Json FieldsToJson(const void* object, const TypeInfo& type)
{
    Json out = Json::object();
    // The cast is there because address takes a non-const pointer; the fields are only read here.
    for (const FieldInfo& f : type.fields)
        out[f.name] = ToJson(f.address(const_cast<void*>(object)), *f.type);
    return out;
}

Json ToJson(const void* value, const ValueType& type)
{
    switch (type.kind) {
    case FieldKind::Bool: return *static_cast<const bool*>(value);
    case FieldKind::Int: return *static_cast<const int*>(value);
    case FieldKind::Float: return *static_cast<const float*>(value);
    case FieldKind::String: return *static_cast<const std::string*>(value);
    case FieldKind::Vec2: {
        const auto& v = *static_cast<const glm::vec2*>(value);
        return Json::array({v.x, v.y});
    }
    case FieldKind::Vec3: {
        const auto& v = *static_cast<const glm::vec3*>(value);
        return Json::array({v.x, v.y, v.z});
    }
    case FieldKind::Vec4: {
        const auto& v = *static_cast<const glm::vec4*>(value);
        return Json::array({v.x, v.y, v.z, v.w});
    }
    case FieldKind::Color: {
        const auto& c = *static_cast<const Color*>(value);
        return Json::array({c.r, c.g, c.b, c.a});
    }
    case FieldKind::Enum: {
        const int v = type.getEnum(value);
        // The first name registered for the number wins. A number without a name is written as the
        // number itself, so the value is not lost.
        for (const auto& [name, n] : type.enumValues)
            if (n == v)
                return name;
        return v;
    }
    case FieldKind::List: {
        Json out = Json::array();
        const std::size_t n = type.size(value);
        // The list's type supplies its size and element addresses, so this loop needs no knowledge
        // of the container. Each element may itself be a list or struct.
        for (std::size_t i = 0; i < n; ++i)
            out.push_back(ToJson(type.at(const_cast<void*>(value), i), *type.element));
        return out;
    }
    case FieldKind::Struct: return FieldsToJson(value, *type.target);
    case FieldKind::Curve: {
        Json keys = Json::array();
        for (const Curve::Key& k : static_cast<const Curve*>(value)->keys)
            keys.push_back(Json::array({k.time, k.value, k.inTangent, k.outTangent}));
        return Json{{"keys", keys}};
    }
    case FieldKind::LayerMask: return static_cast<const LayerMask*>(value)->value;
    case FieldKind::Sprite: return static_cast<const Sprite*>(value)->name;
    case FieldKind::ObjectRef:
    // The reference is resolved at the time of reading, and an unresolved one that yields null is
    // written as null.
    case FieldKind::ComponentRef: return ObjectToJson(Object::Resolve(type.getRef(value)));
    case FieldKind::RecordRef: {
        const Record* r = type.getRecord(value);
        return r ? Json{{"record", r->Id()}} : Json(nullptr);
    }
    case FieldKind::Callbacks: {
        Json out = Json::array();
        for (const auto& e : static_cast<const CallbackList*>(value)->entries)
            out.push_back(Json{{"target", e.target ? Json{{"object", PathOf(*e.target)}} : Json(nullptr)},
                {"component", e.component}, {"method", e.method}});
        return out;
    }
    }
    return nullptr;
}

// Object paths stand where a content file has ids: the context learns each path it is asked for.
void LearnPaths(const Json& j, content_detail::FileContext& ctx)
{
    // Walks the whole value, so references inside lists and structs are found too. The path itself
    // becomes the key in ctx.ids; a path that finds no object adds no entry, and emplace keeps the
    // first entry when a path occurs twice.
    if (j.is_object()) {
        if (j.contains("object") && j["object"].is_string())
            if (SceneObject* o = FindObjectByPath(j["object"].get<std::string>()))
                ctx.ids.emplace(j["object"].get<std::string>(), o);
        for (const auto& [key, v] : j.items())
            LearnPaths(v, ctx);
    } else if (j.is_array()) {
        for (const auto& v : j)
            LearnPaths(v, ctx);
    }
}

}  // namespace

std::optional<std::string> ReadFieldJson(Component& component, std::string_view field, std::string& error)
{
    const TypeInfo& type = component.Type();
    const FieldInfo* f = type.FindField(field);
    // Without componentAddress there is no base to apply the field's address to, so such a type is
    // reported as if the field were missing.
    if (!f || !type.componentAddress) {
        error = type.name + " has no field '" + std::string(field) + "'";
        return std::nullopt;
    }
    return ToJson(f->address(type.componentAddress(component)), *f->type).dump();
}

bool WriteFieldJson(Component& component, std::string_view field, std::string_view json, std::string& error)
{
    const TypeInfo& type = component.Type();
    const FieldInfo* f = type.FindField(field);
    if (!f || !type.componentAddress) {
        error = type.name + " has no field '" + std::string(field) + "'";
        return false;
    }
    Json value;
    std::string problem;
    if (!content_detail::ParseLimited(std::string(json), false, value, problem)) {
        error = "the value " + problem;
        return false;
    }
    ContentDatabase* database = ContentDatabase::Current();
    if (!database) {
        error = "no content is loaded";
        return false;
    }
    ContentErrors errors;
    content_detail::FileContext ctx(*database, database->Internals(), "automation", errors);
    // Must come before ReadValue, which gets its object ids from ctx.
    LearnPaths(value, ctx);
    // Read into a copy first: a refused value leaves the field as it was.
    std::unique_ptr<Component> scratch = type.cloneComponent ? type.cloneComponent(component) : nullptr;
    // A type without cloneComponent is refused, since there would be no copy to try the value on.
    if (!scratch) {
        error = type.name + " cannot be written by name";
        return false;
    }
    void* scratchField = f->address(type.componentAddress(*scratch));
    // CheckRules looks at the value ReadValue has just stored in the copy, so the order matters.
    // The first collected error is the one handed back.
    if (!content_detail::ReadValue(scratchField, *f->type, value, std::string(field), ctx, &f->rules) ||
        !content_detail::CheckRules(scratchField, *f, std::string(field), ctx)) {
        error = errors.empty() ? "the value does not fit" : errors.front().ToString();
        return false;
    }
    // The copy has accepted this same value, so it is now read a second time, into the live
    // component. The copy is destroyed on return.
    content_detail::ReadValue(f->address(type.componentAddress(component)), *f->type, value, std::string(field), ctx);
    return true;
}

SceneObject* FindObjectByPath(std::string_view path)
{
    // For "Root/Child/Grand" the root is "Root" and "Child/Grand" goes to Find. Without a slash,
    // find gives npos and substr keeps the whole path as the root name.
    const std::size_t slash = path.find('/');
    const std::string_view root = path.substr(0, slash);
    SceneObject* found = nullptr;
    // Only objects without a parent count as roots. When several share the name, the first one
    // visited is taken and the rest are ignored.
    World::Current().ForEachLiveObject([&](SceneObject& o) {
        if (!found && !o.GetTransform().Parent() && o.Name() == root)
            found = &o;
    });
    if (!found || slash == std::string_view::npos)
        return found;
    Transform* t = found->GetTransform().Find(path.substr(slash + 1));
    return t ? &t->Owner() : nullptr;
}

std::string PathOf(const SceneObject& object)
{
    std::string path = object.Name();
    // Builds the path from the leaf upwards: "Grand", then "Child/Grand", then "Root/Child/Grand".
    for (const Transform* t = object.GetTransform().Parent(); t; t = t->Parent())
        path = t->Owner().Name() + "/" + path;
    return path;
}

}  // namespace platform
