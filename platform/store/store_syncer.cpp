#include "platform/store/store_syncer.h"

#include <sqlite3.h>

#include <utility>

namespace platform {
namespace {

// Long enough for the game's commit in flight to finish; the checkpoint never blocks the game's writes.
constexpr int BUSY_TIMEOUT_MS = 2000;

}  // namespace

StoreSyncer::StoreSyncer(std::string path) : _path(std::move(path)), _thread([this] { Run(); }) {}

StoreSyncer::~StoreSyncer()
{
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _wake.notify_one();
    _thread.join();
}

void StoreSyncer::Request()
{
    {
        std::lock_guard lock(_mutex);
        ++_requested;
    }
    _wake.notify_one();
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
    sqlite3* db = nullptr;
    // Opened here, so the connection lives and dies on this thread. No CREATE: the store made the file.
    if (sqlite3_open_v2(_path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, BUSY_TIMEOUT_MS);
        // The checkpoint syncs the log before copying it and the database after: what makes it a full sync.
        sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    } else {
        sqlite3_close(db);
        db = nullptr;
    }
    bool failing = false;
    std::unique_lock lock(_mutex);
    while (true) {
        _wake.wait(lock, [&] { return _stopping || _completed < _requested; });
        if (_completed >= _requested && _stopping)
            break;
        const std::uint64_t taking = _requested;
        lock.unlock();
        // Passive: copies what it can without waiting for, or blocking, the game's connection.
        const int code = db ? sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr)
                            : SQLITE_CANTOPEN;
        lock.lock();
        if (code != SQLITE_OK && !failing)
            _failure = std::string("the background sync failed (") + sqlite3_errstr(code) + ")";
        failing = code != SQLITE_OK;
        _completed = taking;
        _idle.notify_all();
    }
    lock.unlock();
    sqlite3_close(db);
}

}  // namespace platform
