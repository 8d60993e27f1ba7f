#pragma once

#include "platform/store/key_value_store.h"

#include "platform/store/store_syncer.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

// The game's store on disk: one SQLite database in write-ahead-log mode. Every write is committed before the call
// returns, with synchronous=NORMAL: it is in the log, and survives the game being killed (what a phone does to
// an app in the background), without waiting for the disk. Sync() makes it safe against the power going too, on
// a background thread (StoreSyncer); the game asks for it at pause, quit and level end.
//
// Reads are served from a copy of the values loaded at open: the game reads keys every frame, and a read should
// never wait on the disk or fail. The copy is the truth: it follows every write, even one the disk refused. A
// refused write is kept and tried again (at later writes, at most once a second, and at every Sync()) until the
// disk takes it, so a player who plays on with a full disk loses nothing once space returns. A file the game may
// not write is read and never written. One store per file per process; main thread only.
class SqliteStore final : public KeyValueStore {
public:
    // Opens the database at `path`, creating it and any missing directories above it. A damaged file is renamed
    // "<path>.damaged-<n>" (kept for a person to look at, never overwritten), a fresh store takes its place, and
    // one warning line says so. A read-only file is read and left alone: its values are there and Saving() is
    // false. Returns nullptr, with one error line, only when no usable file can be had there at all (an
    // unwritable place).
    static std::unique_ptr<SqliteStore> Open(const std::string& path);

    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    int GetInt(std::string_view key, int defaultValue = 0) const override;
    void SetInt(std::string_view key, int value) override;
    bool HasKey(std::string_view key) const override;
    void DeleteKey(std::string_view key) override;
    void DeleteAll() override;
    // Tries the refused writes again, then asks the background thread for a full sync; returns at once.
    void Sync() override;
    bool Saving() const override { return !_readOnly && !HasUnsaved(); }
    // Blocks until every full sync asked for so far is done: for tests, benchmarks and a clean shutdown.
    void WaitForSync();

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
    Connection ConnectReadOnly(std::string& problem);
    Connection ConnectReadOnly(std::string& problem, bool warn);
    // Opens the file only to read it, when it cannot be written now; false when it cannot even be read.
    bool ConnectForReading();
    // After ConnectForReading: tries to write again, keeping the values in memory; true once it can.
    bool Reconnect();
    void Retry();
    int ReadValues();
    void Disconnect();
    // Runs a write to the end; on failure logs "could not <verb><subject>" (built only then: writes are hot).
    bool Step(sqlite3_stmt* statement, std::string_view verb, std::string_view subject) const;
    void AssertOwner() const;

    // One change to the kv table: a value, or the key's removal (nullopt).
    void Change(std::string_view key, std::optional<int> value);
    bool Apply(std::string_view key, std::optional<int> value) const;
    // Writes every kept change in one transaction; on failure keeps them all.
    bool WriteUnsaved();
    bool HasUnsaved() const { return _unsavedDeleteAll || !_unsaved.empty(); }
    void NoteFailure();
    static int OnWalCommit(void* self, sqlite3* db, const char* name, int pages);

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
    bool _readOnly = false;
    // Read-only for now (a full disk), not by the file's permission: Retry() tries to reconnect.
    bool _reconnect = false;
    // Changes the disk refused, in the order that matters: a DeleteAll first, then the last change per key.
    std::map<std::string, std::optional<int>, std::less<>> _unsaved;
    bool _unsavedDeleteAll = false;
    std::chrono::steady_clock::time_point _nextRetry{};
    std::unique_ptr<StoreSyncer> _syncer;
    std::thread::id _owner;
};

}  // namespace platform
