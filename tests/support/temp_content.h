#pragma once

#include <string>

namespace rolvand::testing {

// A content folder of a test's own in a fresh temporary directory, removed when the test ends.
// Starts with a project.json listing scene "main" (an empty scene file is written for it).
class TempContent {
public:
    TempContent();
    ~TempContent();
    TempContent(const TempContent&) = delete;
    TempContent& operator=(const TempContent&) = delete;

    // Writes `text` to `relativePath` ("scenes/main.json"), making folders as needed.
    void Write(const std::string& relativePath, const std::string& text) const;
    const std::string& Directory() const { return _directory; }

private:
    std::string _directory;
};

}  // namespace rolvand::testing
