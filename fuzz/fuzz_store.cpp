// The store's recovery path: the input becomes the database file and, after a split the first two bytes choose,
// its write-ahead log. Opening must give a usable store (the file read, or set aside as damaged) or no store at
// all, and a store it gives must take a write and read it back.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz/fuzz_types.h"
#include "platform/store/sqlite_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    rolvand::fuzz::RegisterAllTypesOnce();
    const std::string dir = rolvand::fuzz::ScratchDirectory() + "/store";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string path = dir + "/store.db";

    std::size_t split = size;
    if (size >= 2) {
        split = std::min<std::size_t>(size - 2, (static_cast<std::size_t>(data[0]) << 8 | data[1]) * 16);
        data += 2;
        size -= 2;
    }
    rolvand::fuzz::WriteFile(path, data, split);
    if (split < size)
        rolvand::fuzz::WriteFile(path + "-wal", data + split, size - split);

    if (auto store = platform::SqliteStore::Open(path)) {
        (void)store->GetInt("Level", 0);
        (void)store->OutboxList("attribution");
        store->SetInt("Level", 62);
        if (store->GetInt("Level", 0) != 62)
            __builtin_trap();
        store->Sync();
        store->WaitForSync();
    }
    return 0;
}
