#pragma once

#include "platform/store/key_value_store.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

// The game's store on disk: one SQLite database in write-ahead-log mode. Every write is committed and synced
// before the call returns, so what the player earned survives the game being killed and the phone losing power.
//
// Reads are served from a copy of the values loaded at open: the game reads keys every frame, and a read should
// never wait on the disk or fail. The copy follows every write, even one the disk refused, so a session keeps
// playing on what the player did; the failed write is logged. One store per file per process.
class SqliteStore final : public KeyValueStore {
public:
    // Opens the database at `path`, creating it and any missing directories above it. A damaged file is renamed
    // "<path>.damaged-<n>" (kept for a person to look at, never overwritten), a fresh store takes its place, and
    // one warning line says so. Returns nullptr, with one error line, only when no usable file can be had there
    // at all (an unwritable place, a read-only file).
    static std::unique_ptr<SqliteStore> Open(const std::string& path);

    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    int GetInt(std::string_view key, int defaultValue = 0) const override;
    void SetInt(std::string_view key, int value) override;
    bool HasKey(std::string_view key) const override;
    void DeleteKey(std::string_view key) override;
    void DeleteAll() override;

    // Messages waiting to be delivered somewhere (the attribution events), kept in the same file so they survive
    // a crash between being made and being sent. Ids only grow, even across removals and restarts, so an id the
    // sender holds never comes to mean another message. DeleteAll() leaves the outbox alone.
    void OutboxAppend(std::string_view channel, std::string_view payload);
    std::vector<std::pair<long long, std::string>> OutboxList(std::string_view channel) const;
    void OutboxRemove(long long id);

    const std::string& Path() const { return _path; }
    // How many writes have reached the file so far; a host that copies the file elsewhere (the browser's
    // IndexedDB) copies it again when this moves.
    std::uint64_t Commits() const { return _commits; }

private:
    enum class Connection { Ready, Damaged, Unusable };

    explicit SqliteStore(std::string path);
    Connection Connect(std::string& problem);
    void Disconnect();
    // Runs a write to the end; on failure logs "could not <verb><subject>" (built only then: writes are hot).
    bool Step(sqlite3_stmt* statement, std::string_view verb, std::string_view subject) const;
    void AssertOwner() const;

    std::string _path;
    sqlite3* _db = nullptr;
    sqlite3_stmt* _setInt = nullptr;
    sqlite3_stmt* _deleteKey = nullptr;
    sqlite3_stmt* _deleteAll = nullptr;
    sqlite3_stmt* _outboxAppend = nullptr;
    sqlite3_stmt* _outboxList = nullptr;
    sqlite3_stmt* _outboxRemove = nullptr;
    std::map<std::string, int, std::less<>> _values;
    // While writes keep failing (a full disk) only the first failure is logged, so the log stays readable.
    mutable bool _failing = false;
    mutable std::uint64_t _commits = 0;
    std::thread::id _owner;
};

}  // namespace platform
