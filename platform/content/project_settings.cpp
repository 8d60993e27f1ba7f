/*
 * Looks up layers and tags by the names held in the project settings.
 */
#include "platform/content/project_settings.h"

#include <algorithm>
#include <cctype>

namespace platform {

int ProjectSettings::LayerFromName(const std::string& nameOrNumber) const
{
    // Text made only of digits is always taken as a number, never as a name: "07" gives 7 and "32"
    // gives -1.
    if (!nameOrNumber.empty() && std::all_of(nameOrNumber.begin(), nameOrNumber.end(), [](unsigned char c) { return std::isdigit(c); })) {
        // Two digits at most: a longer run of digits is no layer, and would overflow stoi.
        if (nameOrNumber.size() > 2)
            return -1;
        const int n = std::stoi(nameOrNumber);
        return n >= 0 && n < 32 ? n : -1;
    }
    // Unnamed layers are skipped, so an empty string gives -1 instead of the first unnamed slot.
    for (int i = 0; i < 32; ++i)
        if (!layers[static_cast<std::size_t>(i)].empty() && layers[static_cast<std::size_t>(i)] == nameOrNumber)
            return i;
    return -1;
}

bool ProjectSettings::HasTag(const std::string& tag) const
{
    static const char* builtIn[] = {"Untagged", "MainCamera", "Player", "Respawn", "Finish", "EditorOnly"};
    for (const char* b : builtIn)
        if (tag == b)
            return true;
    // Tags outside the built-in list must be in the project's own.
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

}  // namespace platform
