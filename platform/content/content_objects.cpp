#include "platform/content/content_reader.h"
#include "platform/scene/world.h"

namespace platform::content_detail {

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
        int layer = -1;
        if (!ReadInt(l, layer))
            layer = l.is_string() ? ctx.db.Project().LayerFromName(l.get<std::string>()) : -1;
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
        float uniform = 0;
        if (j["scale"].is_number() && ReadFloat(j["scale"], uniform)) t.SetLocalScale(glm::vec3(uniform));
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

namespace {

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
            if (ReadValue(fieldAddress, *field->type, value, path, ctx, &field->rules))
                CheckRules(fieldAddress, *field, path, ctx);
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

}  // namespace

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


}  // namespace platform::content_detail
