#include "fuzz/fuzz_types.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "core/core_types.h"
#include "game/game_types.h"
#include "platform/platform_types.h"
#include "platform/base/log.h"

namespace rolvand::fuzz {

void RegisterAllTypesOnce()
{
    static const bool registered = [] {
        platform::RegisterPlatformTypes();
        Pelmora::Core::RegisterCoreTypes();
        Rolvand::Scripts::RegisterGameTypes();
        // Every refused input logs why; a fuzzer runs millions of them.
        platform::Log::SetEcho(false);
        return true;
    }();
    (void)registered;
}

const std::string& ScratchDirectory()
{
    static const std::string directory = [] {
        // Memory-backed where there is such a folder: the store syncs, and a disk's syncs would set the pace.
        const std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
        std::string path = base + "/rolvand-fuzz-" + std::to_string(getpid());
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
        return path;
    }();
    return directory;
}

void WriteFile(const std::string& path, const void* data, std::size_t size)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace rolvand::fuzz
