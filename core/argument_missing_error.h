#pragma once

#include <stdexcept>
#include <string>

namespace Pelmora::Core {

// The library's argument checks throw this when a required argument is absent; the parameter is named so that a
// caller can tell which one.
class ArgumentMissingError : public std::invalid_argument {
public:
    explicit ArgumentMissingError(std::string parameterName)
        : std::invalid_argument("Argument missing: " + parameterName), _parameterName(std::move(parameterName))
    {
    }

    const std::string& ParameterName() const { return _parameterName; }

private:
    std::string _parameterName;
};

}  // namespace Pelmora::Core
