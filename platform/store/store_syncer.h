#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

struct sqlite3;

namespace platform {

// The store's full sync, on a thread of its own. The game's connection commits with synchronous=NORMAL: a commit
// reaches the write-ahead log in the operating system's cache, which survives the process being killed but not
// the power going. This thread, on a connection of its own, checkpoints the log into the database, syncing the log
// first and the database after, so what was committed before a request is safe against power loss too once the
// request is done. The game's thread never waits for a disk sync. A build without threads syncs at each request.
//
// Request() may be called from one thread at a time (the store's); the syncer never touches the store's
// connection or values.
class StoreSyncer {
public:
    explicit StoreSyncer(std::string path);
    // Finishes a sync still asked for, then stops.
    ~StoreSyncer();
    StoreSyncer(const StoreSyncer&) = delete;
    StoreSyncer& operator=(const StoreSyncer&) = delete;

    // Asks for a sync of everything committed so far; returns at once.
    void Request();
    // Blocks until every sync asked for before the call is done (tests, benchmarks, shutting down).
    void WaitIdle();
    // Syncs finished so far; one whose checkpoint failed counts too.
    std::uint64_t Completed() const;
    // The reason the first of a run of failed syncs failed, once; empty otherwise. The store logs it on its own
    // thread, since the log is not the syncer's to write.
    std::string TakeFailure();

private:
    void Run();
    // Under the lock: a sync up to request `taking` ended with `code`.
    void Finished(int code, std::uint64_t taking);

    std::string _path;
    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _idle;
    std::uint64_t _requested = 0;
    std::uint64_t _completed = 0;
    bool _stopping = false;
    std::string _failure;
    bool _failingNow = false;
    std::thread _thread;
    sqlite3* _inlineDb = nullptr;  // the connection of a build without threads
};

}  // namespace platform
