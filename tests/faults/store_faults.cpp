// Fault runs over the store, for scripts/store-faults (not a unit test: it runs for as long as it is told).
//
//   store_faults kill DIR ROUNDS   a child writes and acknowledges each write that returned, and is killed at a
//                                  random moment, ROUNDS times over the same file; every acknowledged write must
//                                  be there after each relaunch, and the file must never be found damaged.
//   store_faults full DIR FILLER   DIR is on a small disk that FILLER fills: writes go on while the disk is
//                                  full, and once FILLER is removed everything written must reach the file.
//   store_faults readonly DIR      DIR is on a read-only mount holding a store: it must be read and left as it was.
//
// One line of figures at the end; exit 0 when nothing was lost.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/base/log.h"
#include "platform/store/sqlite_store.h"

namespace {

using platform::SqliteStore;

constexpr int KEYS = 40;
std::string Key(long long sequence) { return "k" + std::to_string(sequence % KEYS); }

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int DamagedFiles(const std::string& dir)
{
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        n += entry.path().filename().string().find(".damaged-") != std::string::npos;
    return n;
}

// The child: writes increasing sequence numbers and reports each write once SetInt returned.
[[noreturn]] void Writer(const std::string& path, long long first, int ackFd)
{
    auto store = SqliteStore::Open(path);
    if (!store)
        _exit(3);
    for (long long s = first;; ++s) {
        store->SetInt(Key(s), static_cast<int>(s));
        if (s % 97 == 0)
            store->Sync();  // a full sync in flight when the kill lands, now and then
        if (write(ackFd, &s, sizeof s) != static_cast<ssize_t>(sizeof s))
            _exit(4);
    }
}

int Kill(const std::string& dir, int rounds)
{
    std::filesystem::create_directories(dir);
    const std::string path = dir + "/store.db";
    std::mt19937 random(12345);
    long long next = 1;
    long long acknowledged = 0;
    long long lost = 0;
    int damaged = 0;
    int relaunches = 0;
    for (int round = 0; round < rounds; ++round) {
        int ends[2];
        if (pipe(ends) != 0)
            return 2;
        const pid_t child = fork();
        if (child == 0) {
            close(ends[0]);
            Writer(path, next, ends[1]);
        }
        close(ends[1]);
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(random() % 40000 + 500);
        std::vector<long long> acks;
        long long s = 0;
        while (std::chrono::steady_clock::now() < until && read(ends[0], &s, sizeof s) == sizeof s)
            acks.push_back(s);
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        while (read(ends[0], &s, sizeof s) == sizeof s)
            acks.push_back(s);
        close(ends[0]);

        platform::LogCapture log;
        auto store = SqliteStore::Open(path);
        ++relaunches;
        damaged += log.Count("damaged");
        if (!store) {
            std::fprintf(stderr, "store_faults: round %d: no store after the kill\n", round);
            return 1;
        }
        for (long long a : acks)
            if (store->GetInt(Key(a), -1) < a) {
                ++lost;
                std::fprintf(stderr, "store_faults: round %d: acknowledged write %lld lost\n", round, a);
            }
        acknowledged += static_cast<long long>(acks.size());
        long long highest = next - 1;
        for (int k = 0; k < KEYS; ++k)
            highest = std::max<long long>(highest, store->GetInt("k" + std::to_string(k), 0));
        next = highest + 1;
    }
    std::printf("store kill loop: %d kills, %d relaunches, %d damaged files (%d set aside), %lld acknowledged "
                "writes, %lld lost\n",
        rounds, relaunches, damaged, DamagedFiles(dir), acknowledged, lost);
    return lost == 0 && damaged == 0 ? 0 : 1;
}

int Full(const std::string& dir, const std::string& filler)
{
    const std::string path = dir + "/store.db";
    long long lost = 0;
    int refusedWhileFull = 0;
    {
        auto store = SqliteStore::Open(path);
        if (!store)
            return 2;
        store->SetInt("Level", 2);
        store->Sync();
        store->WaitForSync();
        {
            // Fill what is left of the disk.
            std::ofstream fill(filler, std::ios::binary);
            std::vector<char> block(4096, 'x');
            while (fill.write(block.data(), static_cast<std::streamsize>(block.size())))
                fill.flush();
        }
        for (int level = 3; level <= 62; ++level) {
            store->SetInt("Level", level);
            store->SetInt("Coin", level * 10);
            for (int k = 0; k < 200; ++k)
                store->SetInt("Played:" + std::to_string(k), level);
            refusedWhileFull += store->Saving() ? 0 : 1;
        }
        store->Sync();
        std::filesystem::remove(filler);
        // The store tries again at most once a second on its own; a sync tries at once.
        store->Sync();
        store->WaitForSync();
        if (!store->Saving())
            std::fprintf(stderr, "store_faults: still not saving after space returned\n");
    }
    auto store = SqliteStore::Open(path);
    if (!store)
        return 2;
    lost += store->GetInt("Level", -1) != 62;
    lost += store->GetInt("Coin", -1) != 620;
    for (int k = 0; k < 200; ++k)
        lost += store->GetInt("Played:" + std::to_string(k), -1) != 62;
    std::printf("store full disk: %d of 60 levels played while the disk refused writes, %lld values lost once "
                "space returned\n",
        refusedWhileFull, lost);
    return lost == 0 && refusedWhileFull > 0 ? 0 : 1;
}

int ReadOnly(const std::string& dir)
{
    const std::string path = dir + "/store.db";
    const std::string before = ReadAll(path);
    int problems = 0;
    {
        auto store = SqliteStore::Open(path);
        if (!store) {
            std::fprintf(stderr, "store_faults: a read-only store gave no store\n");
            return 1;
        }
        problems += store->GetInt("Level", -1) != 7;
        store->SetInt("Level", 8);
        store->Sync();
        problems += store->GetInt("Level", -1) != 8;
        problems += store->Saving();
    }
    problems += ReadAll(path) != before;
    std::printf("store read-only: progress read, file %s\n", problems == 0 ? "unchanged" : "CHANGED OR UNREAD");
    return problems == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    platform::Log::SetEcho(false);
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "kill" && argc == 4)
        return Kill(argv[2], std::atoi(argv[3]));
    if (mode == "full" && argc == 4)
        return Full(argv[2], argv[3]);
    if (mode == "readonly" && argc == 3)
        return ReadOnly(argv[2]);
    if (mode == "prepare" && argc == 3) {
        auto store = SqliteStore::Open(std::string(argv[2]) + "/store.db");
        store->SetInt("Level", 7);
        return 0;
    }
    std::fprintf(stderr, "usage: store_faults kill DIR ROUNDS | full DIR FILLER | prepare DIR | readonly DIR\n");
    return 2;
}
