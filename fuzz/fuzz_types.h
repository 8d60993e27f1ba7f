#pragma once

// What every fuzz target shares: the types of the whole game registered once, and a private scratch folder.

#include <cstddef>
#include <string>

namespace rolvand::fuzz {

void RegisterAllTypesOnce();
// A folder of this process's own (in /dev/shm where it exists), made on first use and kept (the fuzzer reuses it per input).
const std::string& ScratchDirectory();
void WriteFile(const std::string& path, const void* data, std::size_t size);

}  // namespace rolvand::fuzz
