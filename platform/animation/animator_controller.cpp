/*
 * Hashes parameter names into ids and looks up parameters and states linearly, giving the first
 * match's index or -1.
 */
#include "platform/animation/animator_controller.h"

namespace platform {

int AnimatorParameterHash(std::string_view name)
{
    std::uint32_t h = 2166136261u;
    // Read as unsigned, bytes above 127 are not sign-extended, which would make ids differ between
    // platforms.
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

int AnimatorController::FindParameter(int hash) const
{
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].hash == hash)
            return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindState(std::string_view stateName) const
{
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == stateName)
            return static_cast<int>(i);
    return -1;
}

}  // namespace platform
