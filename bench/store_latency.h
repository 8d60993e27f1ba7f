#pragma once

// How long one write to the store holds up the game's thread, as a frame that saves would feel it.

#include "platform/store/sqlite_store.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <system_error>
#include <vector>

// The 99th percentile, in microseconds, of `writes` SetInt calls on a fresh store in `directory`, each timed
// from the call until it returns with the value committed (in the write-ahead log; the full sync to the disk
// runs on the store's own thread at pause, quit and level end). Returns infinity when no store can be opened there, so a goal check
// against it fails instead of passing on a made-up number. Leaves no file behind.
inline double MeasureStoreWriteP99Us(const std::string& directory, int writes = 2000)
{
    assert(writes > 0);
    const std::string path = directory + "/store_latency.db";
    const auto removeFiles = [&] {
        std::error_code ec;
        for (const char* suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(path + suffix, ec);
    };
    removeFiles();

    double p99 = std::numeric_limits<double>::infinity();
    if (auto store = platform::SqliteStore::Open(path)) {
        // A game keeps a few dozen keys and rewrites them; cycling through that many makes every write an
        // update of a page already in the file, as in play, rather than a growing table.
        constexpr int KEYS = 40;
        std::vector<std::string> keys;
        for (int k = 0; k < KEYS; ++k)
            keys.push_back("bench.key." + std::to_string(k));

        std::vector<double> micros;
        micros.reserve(static_cast<std::size_t>(writes));
        for (int i = 0; i < writes; ++i) {
            const auto start = std::chrono::steady_clock::now();
            store->SetInt(keys[static_cast<std::size_t>(i % KEYS)], i);
            const auto end = std::chrono::steady_clock::now();
            micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        }
        // Nearest rank: the smallest sample that at least 99% of the samples do not exceed.
        const auto rank = static_cast<std::size_t>(std::ceil(0.99 * static_cast<double>(micros.size()))) - 1;
        std::nth_element(micros.begin(), micros.begin() + static_cast<std::ptrdiff_t>(rank), micros.end());
        p99 = micros[rank];
    }
    removeFiles();
    return p99;
}
