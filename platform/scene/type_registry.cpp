/*
 * Keeps one TypeInfo per C++ type and looks entries up by type or by name. Slot creates an unnamed
 * entry, the header's templates fill it, and Publish then makes it visible to Find.
 */
#include "platform/scene/type_registry.h"

#include <cxxabi.h>

#include <cstdlib>

namespace platform {

TypeRegistry& TypeRegistry::Instance()
{
    static TypeRegistry registry;
    return registry;
}

TypeInfo& TypeRegistry::Slot(std::type_index type)
{
    for (auto& [key, info] : _byType)
        if (key == type)
            return *info;
    // Each TypeInfo has its own heap allocation, so references held by TypeOf and base pointers
    // survive growth of the vector.
    _byType.emplace_back(type, std::make_unique<TypeInfo>());
    return *_byType.back().second;
}

void TypeRegistry::Publish(TypeInfo& info)
{
    info.registered = true;
    // Registering a type again reuses its slot, so the check keeps it listed once.
    if (std::find(_all.begin(), _all.end(), &info) == _all.end())
        _all.push_back(&info);
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const
{
    for (const TypeInfo* t : _all)
        if (t->name == name)
            return t;
    return nullptr;
}

bool TypeInfo::IsA(const TypeInfo& other) const
{
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == &other)
            return true;
    return false;
}

const FieldInfo* TypeInfo::FindField(std::string_view fieldName) const
{
    // The first match wins: if Reflect calls Base() first, a base's field hides a later one of the
    // same name.
    for (const FieldInfo& f : fields)
        if (f.name == fieldName)
            return &f;
    return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view methodName) const
{
    for (const MethodInfo& m : methods)
        if (m.name == methodName)
            return &m;
    return nullptr;
}

std::string detail::ReadableTypeName(const std::type_info& type)
{
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    // The demangler allocates with malloc; name already holds a copy, and freeing null is
    // harmless.
    std::free(demangled);
    // Without namespaces, as content names types.
    if (name.find('<') == std::string::npos)
        if (const auto colon = name.rfind("::"); colon != std::string::npos)
            name = name.substr(colon + 2);
    return name;
}

}  // namespace platform
