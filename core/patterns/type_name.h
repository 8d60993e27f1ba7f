#pragma once

#include <string>
#include <typeinfo>

namespace Pelmora::Core::Patterns {

// "Rolvand.Scripts.Managers.AdjustEventManager": the type's namespaces and name, joined by dots.
std::string FullTypeName(const std::type_info& type);
// "AdjustEventManager".
std::string ShortTypeName(const std::type_info& type);

}  // namespace Pelmora::Core::Patterns
