#pragma once

#include <string>
#include <vector>

namespace platform {

// One thing wrong with a content file: which file, where in it (a JSON path such as
// "objects[4].components[1] (EnemySpawner).waves[0]"), and what.
struct ContentError {
    std::string file;
    std::string path;
    std::string message;

    std::string ToString() const
    {
        return file + (path.empty() ? "" : ": " + path) + ": " + message;
    }
};

using ContentErrors = std::vector<ContentError>;

}  // namespace platform
