#pragma once

// The type registry: names, factories, fields and callable methods of every component, record and value
// record type, so that content files, UI bindings, Instantiate and the automation interface can work with
// them by name. Registration is explicit: each folder has one Register...Types() function.
//
//     void Spinner::Reflect(platform::TypeBuilder<Spinner>& t) {
//         t.Field("DegreesPerSecond", &Spinner::DegreesPerSecond);
//         t.Method("Stop", &Spinner::Stop);
//     }
//     platform::RegisterComponent<Spinner>("Spinner");

#include <cassert>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/scene/record.h"
#include "platform/scene/value_types.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"

namespace platform {

class SceneObject;
struct TypeInfo;

enum class FieldKind {
    Bool, Int, Float, String, Vec2, Vec3, Vec4, Color, Enum, List, Struct, Curve, LayerMask, Sprite,
    ObjectRef,     // Ref<SceneObject>: {"object": "id"} or a template {"prefab": "name"}
    ComponentRef,  // Ref<T>: {"object": "id", "component": "T"} or {"prefab": "name"}
    RecordRef,     // const T*: {"record": "enemies/chaser"}
    Callbacks,     // CallbackList
};

// How one C++ value type is stored and what it holds.
struct ValueType {
    FieldKind kind = FieldKind::Int;
    std::string name;
    // Lists
    const ValueType* element = nullptr;
    std::function<std::size_t(const void*)> size;
    std::function<void(void*, std::size_t)> resize;
    std::function<void*(void*, std::size_t)> at;
    // Structs, component and record references: the type named
    const TypeInfo* target = nullptr;
    // Enums
    std::vector<std::pair<std::string, int>> enumValues;
    std::function<int(const void*)> getEnum;
    std::function<void(void*, int)> setEnum;
    // Component references: read and write the id without knowing T
    std::function<ObjectId(const void*)> getRef;
    std::function<void(void*, Object*)> setRef;
    // Record references
    std::function<const Record*(const void*)> getRecord;
    std::function<void(void*, const Record*)> setRecord;
};

// What content must hold for a field, beyond its type: checked when a file is read, so a value that would break
// the game is refused with the file and its path instead of being taken.
struct FieldRules {
    // Numbers (an int or a float field): the closed range the value must lie in.
    bool ranged = false;
    double min = 0;
    double max = 0;
    // An int that indexes the scenes of the build.
    bool sceneIndex = false;
    // A reference that may not be null, a list that may not be empty, where content gives them.
    bool required = false;
    // A list of references that may hold no null entry.
    bool noNullEntries = false;
    // An object reference (a template) whose object must carry a component of this type.
    std::string component;
};

struct FieldInfo {
    std::string name;
    const ValueType* type = nullptr;
    // From the address of an object of the registered type to the address of the field.
    std::function<void*(void*)> address;
    FieldRules rules;
};

struct MethodInfo {
    std::string name;
    CallbackArgument::Kind argument = CallbackArgument::Kind::None;
    std::function<void(void*, const CallbackArgument&)> call;
};

enum class TypeCategory { Component, Record, Struct, Other };

struct TypeInfo {
    std::string name;
    TypeCategory category = TypeCategory::Other;
    const TypeInfo* base = nullptr;
    bool registered = false;
    std::vector<FieldInfo> fields;    // the bases' fields first
    std::vector<MethodInfo> methods;  // the bases' methods too

    std::function<std::unique_ptr<Component>()> createComponent;
    std::function<std::unique_ptr<Component>(const Component&)> cloneComponent;
    std::function<void*(Component&)> componentAddress;
    std::function<std::unique_ptr<Record>()> createRecord;
    std::function<void*(Record&)> recordAddress;

    bool IsA(const TypeInfo& other) const;
    const FieldInfo* FindField(std::string_view fieldName) const;
    const MethodInfo* FindMethod(std::string_view methodName) const;
};

class TypeRegistry {
public:
    static TypeRegistry& Instance();

    const TypeInfo* Find(std::string_view name) const;
    const std::vector<const TypeInfo*>& All() const { return _all; }

    // Used by the templates below.
    TypeInfo& Slot(std::type_index type);
    void Publish(TypeInfo& info);

private:
    std::vector<std::pair<std::type_index, std::unique_ptr<TypeInfo>>> _byType;
    std::vector<const TypeInfo*> _all;
};

namespace detail {
std::string ReadableTypeName(const std::type_info& type);
template <class T> struct IsRef : std::false_type {};
template <class T> struct IsRef<Ref<T>> : std::true_type { using Target = T; };
template <class T> struct IsVector : std::false_type {};
template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type { using Element = T; };
template <class T> void FillDefaults(TypeInfo& info);
}  // namespace detail

// The registry entry of T, made on first use; registration fills in its name, fields and methods.
template <class T>
const TypeInfo& TypeOf()
{
    static TypeInfo& info = [] () -> TypeInfo& {
        TypeInfo& slot = TypeRegistry::Instance().Slot(typeid(T));
        if (slot.name.empty())
            detail::FillDefaults<T>(slot);
        return slot;
    }();
    return info;
}

template <class T>
const ValueType& ValueTypeOf();

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : _info(info) {}

    // A field that content may set; M may be declared in a base class of T.
    template <class M, class C>
    TypeBuilder& Field(std::string name, M C::*member)
    {
        static_assert(std::is_base_of_v<C, T>, "the field must belong to the type or a base");
        _info.fields.push_back({std::move(name), &ValueTypeOf<M>(),
            [member](void* self) -> void* { return &(static_cast<C&>(*static_cast<T*>(self)).*member); }, {}});
        return *this;
    }

    // Rules for the field added last (see FieldRules): `.Field("Price", &Item::Price).Range(0, 1e9)`.
    TypeBuilder& Range(double min, double max)
    {
        Last().ranged = true;
        Last().min = min;
        Last().max = max;
        return *this;
    }
    TypeBuilder& SceneIndex()
    {
        Last().sceneIndex = true;
        return *this;
    }
    TypeBuilder& Required()
    {
        Last().required = true;
        return *this;
    }
    TypeBuilder& NoNullEntries()
    {
        Last().noNullEntries = true;
        return *this;
    }
    TypeBuilder& WithComponent(std::string componentType)
    {
        Last().component = std::move(componentType);
        return *this;
    }

    // Takes over the fields and methods of a registered base.
    template <class B>
    TypeBuilder& Base()
    {
        static_assert(std::is_base_of_v<B, T>);
        const TypeInfo& base = TypeOf<B>();
        // The base's fields are copied now: a base registered later would leave this type without them.
        assert(base.registered && "register a base type before the types derived from it");
        _info.base = &base;
        for (const FieldInfo& f : base.fields)
            _info.fields.push_back({f.name, f.type,
                [a = f.address](void* self) { return a(static_cast<B*>(static_cast<T*>(self))); }, f.rules});
        for (const MethodInfo& m : base.methods)
            _info.methods.push_back({m.name, m.argument,
                [c = m.call](void* self, const CallbackArgument& arg) { c(static_cast<B*>(static_cast<T*>(self)), arg); }});
        return *this;
    }

    // A method that content may call (buttons, callback lists, the automation interface).
    template <class C>
    TypeBuilder& Method(std::string name, void (C::*method)())
    {
        return AddMethod(std::move(name), CallbackArgument::Kind::None,
            [method](T& self, const CallbackArgument&) { (static_cast<C&>(self).*method)(); });
    }
    template <class C>
    TypeBuilder& Method(std::string name, void (C::*method)(int))
    {
        return AddMethod(std::move(name), CallbackArgument::Kind::Int,
            [method](T& self, const CallbackArgument& a) { (static_cast<C&>(self).*method)(a.intValue); });
    }
    template <class C>
    TypeBuilder& Method(std::string name, void (C::*method)(float))
    {
        return AddMethod(std::move(name), CallbackArgument::Kind::Float,
            [method](T& self, const CallbackArgument& a) { (static_cast<C&>(self).*method)(a.floatValue); });
    }
    template <class C>
    TypeBuilder& Method(std::string name, void (C::*method)(bool))
    {
        return AddMethod(std::move(name), CallbackArgument::Kind::Bool,
            [method](T& self, const CallbackArgument& a) { (static_cast<C&>(self).*method)(a.boolValue); });
    }
    template <class C>
    TypeBuilder& Method(std::string name, void (C::*method)(const std::string&))
    {
        return AddMethod(std::move(name), CallbackArgument::Kind::String,
            [method](T& self, const CallbackArgument& a) { (static_cast<C&>(self).*method)(a.stringValue); });
    }

private:
    FieldRules& Last()
    {
        assert(!_info.fields.empty() && "a rule follows the field it is for");
        return _info.fields.back().rules;
    }
    template <class F>
    TypeBuilder& AddMethod(std::string name, CallbackArgument::Kind kind, F call)
    {
        _info.methods.push_back({std::move(name), kind,
            [call](void* self, const CallbackArgument& a) { call(*static_cast<T*>(self), a); }});
        return *this;
    }
    TypeInfo& _info;
};

namespace detail {
template <class T>
concept HasReflect = requires(TypeBuilder<T>& t) { T::Reflect(t); };

template <class T>
TypeInfo& BeginRegistration(std::string_view name)
{
    TypeInfo& info = const_cast<TypeInfo&>(TypeOf<T>());
    info.name = std::string(name);
    info.fields.clear();
    info.methods.clear();
    return info;
}

template <class T>
void FinishRegistration(TypeInfo& info)
{
    TypeBuilder<T> builder(info);
    if constexpr (HasReflect<T>)
        T::Reflect(builder);
    TypeRegistry::Instance().Publish(info);
}
}  // namespace detail

// Registers a component type under `name`; T::Reflect(TypeBuilder<T>&) is called when T has one.
template <class T>
const TypeInfo& RegisterComponent(std::string_view name)
{
    static_assert(std::is_base_of_v<Component, T>);
    TypeInfo& info = detail::BeginRegistration<T>(name);
    detail::FinishRegistration<T>(info);
    return info;
}

template <class T>
const TypeInfo& RegisterRecord(std::string_view name)
{
    static_assert(std::is_base_of_v<Record, T>);
    TypeInfo& info = detail::BeginRegistration<T>(name);
    detail::FinishRegistration<T>(info);
    return info;
}

// A plain value record held inside components or records (a wave, a constraint, a boundary).
template <class T>
const TypeInfo& RegisterStruct(std::string_view name)
{
    TypeInfo& info = detail::BeginRegistration<T>(name);
    info.category = TypeCategory::Struct;
    detail::FinishRegistration<T>(info);
    return info;
}

// Names of an enum's values, for content ("Mode": "Follow").
template <class E>
void RegisterEnum(std::string_view name, std::initializer_list<std::pair<const char*, E>> values)
{
    auto& type = const_cast<ValueType&>(ValueTypeOf<E>());
    type.name = std::string(name);
    type.enumValues.clear();
    for (const auto& [n, v] : values)
        type.enumValues.emplace_back(n, static_cast<int>(v));
}

namespace detail {

template <class T>
void FillDefaults(TypeInfo& info)
{
    info.name = ReadableTypeName(typeid(T));
    if constexpr (std::is_base_of_v<Component, T>) {
        info.category = TypeCategory::Component;
        info.componentAddress = [](Component& c) -> void* { return static_cast<T*>(&c); };
        if constexpr (!std::is_abstract_v<T>) {
            if constexpr (std::is_default_constructible_v<T>)
                info.createComponent = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
            if constexpr (std::is_copy_constructible_v<T>)
                info.cloneComponent = [](const Component& c) {
                    return std::unique_ptr<Component>(std::make_unique<T>(static_cast<const T&>(c)));
                };
        }
    } else if constexpr (std::is_base_of_v<Record, T>) {
        info.category = TypeCategory::Record;
        info.recordAddress = [](Record& r) -> void* { return static_cast<T*>(&r); };
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
            info.createRecord = [] { return std::unique_ptr<Record>(std::make_unique<T>()); };
    } else {
        info.category = TypeCategory::Struct;
    }
}

template <class T>
ValueType MakeValueType()
{
    ValueType v;
    v.name = ReadableTypeName(typeid(T));
    if constexpr (std::is_same_v<T, bool>) v.kind = FieldKind::Bool;
    else if constexpr (std::is_same_v<T, int>) v.kind = FieldKind::Int;
    else if constexpr (std::is_same_v<T, float>) v.kind = FieldKind::Float;
    else if constexpr (std::is_same_v<T, std::string>) v.kind = FieldKind::String;
    else if constexpr (std::is_same_v<T, glm::vec2>) v.kind = FieldKind::Vec2;
    else if constexpr (std::is_same_v<T, glm::vec3>) v.kind = FieldKind::Vec3;
    else if constexpr (std::is_same_v<T, glm::vec4>) v.kind = FieldKind::Vec4;
    else if constexpr (std::is_same_v<T, Color>) v.kind = FieldKind::Color;
    else if constexpr (std::is_same_v<T, Curve>) v.kind = FieldKind::Curve;
    else if constexpr (std::is_same_v<T, LayerMask>) v.kind = FieldKind::LayerMask;
    else if constexpr (std::is_same_v<T, Sprite>) v.kind = FieldKind::Sprite;
    else if constexpr (std::is_same_v<T, CallbackList>) v.kind = FieldKind::Callbacks;
    else if constexpr (std::is_enum_v<T>) {
        v.kind = FieldKind::Enum;
        v.getEnum = [](const void* p) { return static_cast<int>(*static_cast<const T*>(p)); };
        v.setEnum = [](void* p, int value) { *static_cast<T*>(p) = static_cast<T>(value); };
    } else if constexpr (IsVector<T>::value) {
        using E = typename IsVector<T>::Element;
        v.kind = FieldKind::List;
        v.element = &ValueTypeOf<E>();
        v.size = [](const void* p) { return static_cast<const T*>(p)->size(); };
        v.resize = [](void* p, std::size_t n) { static_cast<T*>(p)->resize(n); };
        v.at = [](void* p, std::size_t i) -> void* { return &(*static_cast<T*>(p))[i]; };
    } else if constexpr (IsRef<T>::value) {
        using Target = typename IsRef<T>::Target;
        v.kind = std::is_same_v<Target, SceneObject> ? FieldKind::ObjectRef : FieldKind::ComponentRef;
        if constexpr (!std::is_same_v<Target, SceneObject>)
            v.target = &TypeOf<Target>();
        v.getRef = [](const void* p) { return static_cast<const T*>(p)->Id(); };
        // The loader has checked that `o` is a Target; Target may be incomplete here.
        v.setRef = [](void* p, Object* o) { *static_cast<T*>(p) = T::FromId(o ? o->Id() : ObjectId{}); };
    } else if constexpr (std::is_pointer_v<T> && std::is_base_of_v<Record, std::remove_cv_t<std::remove_pointer_t<T>>>) {
        using R = std::remove_cv_t<std::remove_pointer_t<T>>;
        v.kind = FieldKind::RecordRef;
        v.target = &TypeOf<R>();
        v.getRecord = [](const void* p) -> const Record* { return *static_cast<const T*>(p); };
        v.setRecord = [](void* p, const Record* r) {
            *static_cast<T*>(p) = const_cast<R*>(static_cast<const R*>(r));
        };
    } else {
        static_assert(std::is_class_v<T>, "unsupported field type");
        v.kind = FieldKind::Struct;
        v.target = &TypeOf<T>();
    }
    return v;
}

}  // namespace detail

template <class T>
const ValueType& ValueTypeOf()
{
    static ValueType type = detail::MakeValueType<T>();
    return type;
}

}  // namespace platform
