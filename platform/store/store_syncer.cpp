#include "platform/store/store_syncer.h"

#include <sqlite3.h>

#include <utility>

#include "platform/base/threads.h"

namespace platform {
namespace {

// Long enough for the game's commit in flight to finish; the checkpoint never blocks the game's writes.
constexpr int BUSY_TIMEOUT_MS = 2000;

sqlite3* OpenConnection(const std::string& path)
{
    sqlite3* db = nullptr;
    // No CREATE: the store made the file.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, BUSY_TIMEOUT_MS);
    // The checkpoint syncs the log before copying it and the database after: what makes it a full sync.
    sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    return db;
}

// Passive: copies what it can without waiting for, or blocking, the game's connection.
int Checkpoint(sqlite3* db)
{
    return db ? sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr) : SQLITE_CANTOPEN;
}

}  // namespace

StoreSyncer::StoreSyncer(std::string path) : _path(std::move(path))
{
    // Without threads (the browser, where the file is in memory until the page copies it out) each request
    // syncs at once, on the caller's thread.
    if constexpr (THREADS_AVAILABLE)
        _thread = std::thread([this] { Run(); });
    else
        _inlineDb = OpenConnection(_path);
}

StoreSyncer::~StoreSyncer()
{
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _wake.notify_one();
    if (_thread.joinable())
        _thread.join();
    sqlite3_close(_inlineDb);
}

void StoreSyncer::Request()
{
    if (!_thread.joinable()) {
        const int code = Checkpoint(_inlineDb);
        std::lock_guard lock(_mutex);
        Finished(code, ++_requested);
        return;
    }
    {
        std::lock_guard lock(_mutex);
        ++_requested;
    }
    _wake.notify_one();
}

void StoreSyncer::Finished(int code, std::uint64_t taking)
{
    if (code != SQLITE_OK && !_failingNow)
        _failure = std::string("the background sync failed (") + sqlite3_errstr(code) + ")";
    _failingNow = code != SQLITE_OK;
    _completed = taking;
    _idle.notify_all();
}

void StoreSyncer::WaitIdle()
{
    std::unique_lock lock(_mutex);
    const std::uint64_t wanted = _requested;
    _idle.wait(lock, [&] { return _completed >= wanted; });
}

std::string StoreSyncer::TakeFailure()
{
    std::lock_guard lock(_mutex);
    return std::exchange(_failure, {});
}

std::uint64_t StoreSyncer::Completed() const
{
    std::lock_guard lock(_mutex);
    return _completed;
}

void StoreSyncer::Run()
{
    // Opened here, so the connection lives and dies on this thread.
    sqlite3* db = OpenConnection(_path);
    std::unique_lock lock(_mutex);
    while (true) {
        _wake.wait(lock, [&] { return _stopping || _completed < _requested; });
        if (_completed >= _requested && _stopping)
            break;
        const std::uint64_t taking = _requested;
        lock.unlock();
        const int code = Checkpoint(db);
        lock.lock();
        Finished(code, taking);
    }
    lock.unlock();
    sqlite3_close(db);
}

}  // namespace platform
