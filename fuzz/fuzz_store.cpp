// The store's recovery path: the input becomes the database file and, after a split the first two bytes choose,
// its write-ahead log. Opening must give a usable store (the file read, or set aside as damaged) or no store at
// all, and a store it gives must take a write and read it back.

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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

// With ROLVAND_FUZZ_SEEDS set, writes seed inputs there first: a store closed cleanly, and one whose newest
// writes are still in its write-ahead log, each in this target's input form.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* seeds = std::getenv("ROLVAND_FUZZ_SEEDS");
    if (!seeds)
        return 0;
    rolvand::fuzz::RegisterAllTypesOnce();
    const std::string dir = rolvand::fuzz::ScratchDirectory() + "/seed";
    const auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const auto seed = [&](const std::string& name, const std::string& db, const std::string& wal) {
        const std::size_t units = (db.size() + 15) / 16;
        std::string input{static_cast<char>(units >> 8 & 0xff), static_cast<char>(units & 0xff)};
        input += db;
        input.resize(2 + units * 16, '\0');
        input += wal;
        rolvand::fuzz::WriteFile(std::string(seeds) + "/" + name, input.data(), input.size());
    };
    for (int withLog = 0; withLog < 2; ++withLog) {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        const std::string path = dir + "/store.db";
        auto store = platform::SqliteStore::Open(path);
        if (!store)
            continue;
        store->SetInt("Level", 7);
        store->SetInt("Coin", 1250);
        store->OutboxAppend("attribution", "{\"token\":\"abc123\"}");
        if (withLog) {
            seed("store_with_log", read(path), read(path + "-wal"));
        } else {
            store.reset();
            seed("store_closed", read(path), "");
        }
    }
    return 0;
}
