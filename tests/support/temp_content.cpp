/*
 * Makes a scratch content directory holding a small project with one empty scene, and deletes it
 * on destruction.
 */
#include "tests/support/temp_content.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace rolvand::testing {

TempContent::TempContent()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "rolvand-content-XXXXXX").string();
    // mkdtemp replaces the X's in place, so `pattern` then holds the real path.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("no temporary directory");
    _directory = pattern;
    Write("project.json", R"({"scenes": ["main"], "tags": ["Enemy"], "layers": {"8": "Player", "13": "Ground"}})");
    Write("scenes/main.json", R"({"objects": []})");
}

TempContent::~TempContent()
{
    // With an error code, remove_all reports a failed deletion without throwing from the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(_directory, ignored);
}

void TempContent::Write(const std::string& relativePath, const std::string& text) const
{
    const std::filesystem::path path = std::filesystem::path(_directory) / relativePath;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

}  // namespace rolvand::testing
