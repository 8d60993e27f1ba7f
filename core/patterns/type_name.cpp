/*
 * Turns a type's runtime name into a dotted, readable one; the short form is cut from the full
 * form.
 */
#include "core/patterns/type_name.h"

#include <cstdlib>
#include <cxxabi.h>

namespace Pelmora::Core::Patterns {

std::string FullTypeName(const std::type_info& type)
{
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    // If demangling fails, the raw name is used.
    std::string name = status == 0 && demangled ? demangled : type.name();
    // __cxa_demangle allocates with malloc, so the caller frees; free accepts null.
    std::free(demangled);
    std::string dotted;
    dotted.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':') {
            dotted += '.';
            ++i;
        } else {
            dotted += name[i];
        }
    }
    return dotted;
}

std::string ShortTypeName(const std::type_info& type)
{
    std::string full = FullTypeName(type);
    // Only the part outside template arguments counts as the namespace path.
    const std::size_t angle = full.find('<');
    // For "A.Box<B.C>" the search runs backwards from '<', finds the dot after A and leaves
    // "Box<B.C>".
    const std::size_t dot = full.rfind('.', angle == std::string::npos ? std::string::npos : angle);
    return dot == std::string::npos ? full : full.substr(dot + 1);
}

}  // namespace Pelmora::Core::Patterns
