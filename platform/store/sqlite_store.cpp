#include "platform/store/sqlite_store.h"

#include "platform/base/log.h"

#include <sqlite3.h>

#include <algorithm>
#include <cassert>
#include <climits>
#include <filesystem>
#include <system_error>

namespace platform {
namespace {

// Long enough to ride out a checkpoint or a second copy of the game closing; short enough that a stuck lock shows
// up as a logged failure instead of a frozen game.
constexpr int BUSY_TIMEOUT_MS = 2000;

// A full disk answers at once, so trying again costs little; once a second keeps a frame that writes from paying
// for it every time.
constexpr auto RETRY_INTERVAL = std::chrono::seconds(1);

// How long the write-ahead log may grow (in pages) before a background sync folds it into the database, when
// the game has not asked for one (a long session in the menus). The game's connection never checkpoints itself.
constexpr int WAL_SYNC_PAGES = 1000;

// The copy of a quick_check message that goes into the log; a badly broken file can produce pages of it.
constexpr std::size_t MAX_PROBLEM_LENGTH = 200;

// Marks a database as this game's store (SQLite keeps it in the file header), so a file of someone else's that
// happens to sit under our name is recognised before anything is written to it. 0x526F6C76, "Rolv"; a macro
// only so the number can be spelled once for both the schema text and the check.
#define ROLVAND_STORE_APPLICATION_ID 1383033974
#define ROLVAND_STORE_TEXT(x) #x
#define ROLVAND_STORE_EXPAND(x) ROLVAND_STORE_TEXT(x)
constexpr long long APPLICATION_ID = ROLVAND_STORE_APPLICATION_ID;
static_assert(APPLICATION_ID == 0x526F6C76);

constexpr const char* SCHEMA =
    "BEGIN;"
    "PRAGMA application_id = " ROLVAND_STORE_EXPAND(ROLVAND_STORE_APPLICATION_ID) ";"
    "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT ROWID;"
    // AUTOINCREMENT, not a plain rowid: a plain one hands the id of a removed newest message to the next one.
    "CREATE TABLE IF NOT EXISTS outbox(id INTEGER PRIMARY KEY AUTOINCREMENT, channel TEXT NOT NULL,"
    " payload BLOB NOT NULL);"
    "CREATE INDEX IF NOT EXISTS outbox_by_channel ON outbox(channel, id);"
    "COMMIT;";

// Failures that say nothing about what is in the file. Setting the file aside would not cure them and would hide
// a healthy store from the player, so they make Open() give up instead. Anything else from a file that opened
// means its contents are not a store we can use.
bool IsEnvironmentProblem(int code)
{
    switch (code & 0xff) {
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_PERM:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_NOMEM:
    case SQLITE_NOLFS:
    case SQLITE_AUTH:
    case SQLITE_PROTOCOL:
    case SQLITE_INTERRUPT:
    case SQLITE_ABORT:
        return true;
    default:
        return false;
    }
}

// sqlite3_bind_text takes a null pointer for SQL NULL, and an empty string_view may well carry one.
const char* TextOf(std::string_view text) { return text.data() != nullptr ? text.data() : ""; }

int BindText(sqlite3_stmt* statement, int index, std::string_view text)
{
    assert(text.size() <= static_cast<std::size_t>(INT_MAX));
    // Static: the caller's text outlives the step, and every call binds afresh before stepping.
    return sqlite3_bind_text(statement, index, TextOf(text), static_cast<int>(text.size()), SQLITE_STATIC);
}

std::string ColumnBytes(sqlite3_stmt* statement, int column)
{
    const void* bytes = sqlite3_column_blob(statement, column);
    const int size = sqlite3_column_bytes(statement, column);
    return bytes != nullptr ? std::string(static_cast<const char*>(bytes), static_cast<std::size_t>(size)) : std::string();
}

int ClampToInt(sqlite3_int64 value)
{
    // The file holds 64-bit integers (a later version or a hand edit may put one there); the game reads ints.
    return static_cast<int>(std::clamp<sqlite3_int64>(value, INT_MIN, INT_MAX));
}

std::string Shortened(std::string text)
{
    std::replace(text.begin(), text.end(), '\n', ' ');
    if (text.size() > MAX_PROBLEM_LENGTH) {
        text.resize(MAX_PROBLEM_LENGTH);
        text += "...";
    }
    return text;
}

// Runs a statement without parameters to the end and keeps the first column of its first row.
int QueryFirst(sqlite3* db, const char* sql, std::string& firstRow)
{
    sqlite3_stmt* statement = nullptr;
    int code = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (code != SQLITE_OK)
        return code;
    bool first = true;
    while ((code = sqlite3_step(statement)) == SQLITE_ROW) {
        if (first) {
            const unsigned char* text = sqlite3_column_text(statement, 0);
            firstRow = text != nullptr ? reinterpret_cast<const char*>(text) : "";
            first = false;
        }
    }
    sqlite3_finalize(statement);
    return code == SQLITE_DONE ? SQLITE_OK : code;
}

// The damaged file goes with its write-ahead log, which may hold the newest part of the same database: the two
// only make sense together, and a log left behind could be replayed into the fresh file. The shared-memory
// index is rebuilt from the log, so it is simply dropped.
bool MoveAside(const std::string& path, std::string& aside, std::string& error)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    for (int n = 1;; ++n) {
        aside = path + ".damaged-" + std::to_string(n);
        if (!fs::exists(aside, ec) && !fs::exists(aside + "-wal", ec))
            break;
    }
    fs::rename(path, aside, ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    if (fs::exists(path + "-wal", ec)) {
        fs::rename(path + "-wal", aside + "-wal", ec);
        if (ec) {
            error = "its write-ahead log: " + ec.message();
            return false;
        }
    }
    fs::remove(path + "-shm", ec);
    return true;
}

}  // namespace

SqliteStore::SqliteStore(std::string path) : _path(std::move(path)), _owner(std::this_thread::get_id()) {}

SqliteStore::~SqliteStore()
{
    AssertOwner();
    // One last try for what the disk refused; then the syncer goes first, so the game's connection is the last
    // one open and its close folds the log into the database.
    Retry();
    _syncer.reset();
    Disconnect();
}

std::unique_ptr<SqliteStore> SqliteStore::Open(const std::string& path)
{
    assert(!path.empty());
    std::unique_ptr<SqliteStore> store(new SqliteStore(path));

    const std::filesystem::path directory = std::filesystem::path(path).parent_path();
    std::error_code ec;
    if (!directory.empty() && !std::filesystem::is_directory(directory, ec)) {
        std::filesystem::create_directories(directory, ec);
        if (ec) {
            Log::Error("store: cannot make the folder " + directory.string() + " for " + path + " (" + ec.message()
                + "); progress will not be saved");
            return nullptr;
        }
    }

    std::string problem;
    const Connection first = store->Connect(problem);
    if (first == Connection::Ready) {
        if (!store->_readOnly)
            store->_syncer = std::make_unique<StoreSyncer>(path);
        return store;
    }
    if (first == Connection::Unusable) {
        // A full disk or a folder gone read-only: the file may still be read, and the player's progress with it.
        // What is new is kept in memory and written when the disk takes it again.
        if (store->ConnectForReading()) {
            store->_reconnect = true;
            Log::Error("store: cannot write to " + path + " (" + problem + "); its progress is read, and what is new"
                " is kept and saved when the disk takes it again");
            return store;
        }
        Log::Error("store: cannot open " + path + " (" + problem + "); progress will not be saved");
        return nullptr;
    }

    std::string aside;
    std::string error;
    if (!MoveAside(path, aside, error)) {
        Log::Error("store: " + path + " was damaged (" + problem + ") and could not be moved aside (" + error
            + "); progress will not be saved");
        return nullptr;
    }
    std::string freshProblem;
    if (store->Connect(freshProblem) != Connection::Ready) {
        Log::Error("store: " + path + " was damaged (" + problem + "); moved it to " + aside
            + ", but a fresh store could not be made there (" + freshProblem + "); progress will not be saved");
        return nullptr;
    }
    Log::Warning("store: " + path + " was damaged (" + problem + "); moved it to " + aside
        + "; starting from defaults");
    if (!store->_readOnly)
        store->_syncer = std::make_unique<StoreSyncer>(path);
    return store;
}

SqliteStore::Connection SqliteStore::Connect(std::string& problem)
{
    assert(_db == nullptr);
    const auto fail = [&](int code, std::string message) {
        problem = Shortened(std::move(message));
        Disconnect();
        return IsEnvironmentProblem(code) ? Connection::Unusable : Connection::Damaged;
    };

    // A file made by this open holds nothing of the player's yet: see the log switch below.
    std::error_code missing;
    const bool newFile = !std::filesystem::exists(_path, missing) && !missing;
    int code = sqlite3_open_v2(_path.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (code != SQLITE_OK) {
        problem = _db != nullptr ? sqlite3_errmsg(_db) : sqlite3_errstr(code);
        Disconnect();
        return Connection::Unusable;
    }
    sqlite3_extended_result_codes(_db, 1);
    sqlite3_busy_timeout(_db, BUSY_TIMEOUT_MS);
    // SQLite quietly falls back to reading a write-protected file. Its values are still the player's: they are
    // read, and nothing is ever written to the file.
    _readOnly = sqlite3_db_readonly(_db, "main") == 1;

    // Checked before anything is written, so a damaged file is set aside exactly as it was found.
    std::string verdict;
    code = QueryFirst(_db, "PRAGMA quick_check(1)", verdict);
    if (code != SQLITE_OK)
        return fail(code, sqlite3_errmsg(_db));
    if (verdict != "ok")
        return fail(SQLITE_CORRUPT, verdict);

    std::string applicationId;
    std::string schemaSize;
    code = QueryFirst(_db, "PRAGMA application_id", applicationId);
    if (code == SQLITE_OK)
        code = QueryFirst(_db, "SELECT count(*) FROM sqlite_master", schemaSize);
    if (code != SQLITE_OK)
        return fail(code, sqlite3_errmsg(_db));
    if (applicationId != std::to_string(APPLICATION_ID) && schemaSize != "0")
        return fail(SQLITE_CORRUPT, "it holds a database that is not a store of this game");

    if (_readOnly)
        return ConnectReadOnly(problem);

    // NORMAL: a commit is in the log when it returns, safe from the process being killed, and the game does not
    // wait on the disk; the syncer's checkpoints give the safety against power loss that FULL would. Set before
    // the switch to the log, which would otherwise sync a journal, its folder and the file in turn. A new file
    // is switched and given its tables with no syncs at all (five, some 20 ms of a first start): it holds nothing
    // yet, and a power cut that tore it would only have it set aside and made again, empty as it was.
    code = sqlite3_exec(_db, newFile ? "PRAGMA synchronous=OFF" : "PRAGMA synchronous=NORMAL", nullptr, nullptr,
        nullptr);
    if (code != SQLITE_OK)
        return fail(code, sqlite3_errmsg(_db));
    std::string journalMode;
    code = QueryFirst(_db, "PRAGMA journal_mode=WAL", journalMode);
    if (code != SQLITE_OK)
        return fail(code, sqlite3_errmsg(_db));
    if (journalMode != "wal") {
        // Rollback journalling with full syncs is still durable, only slower; not a reason to lose the store.
        Log::Warning("store: " + _path + " cannot use a write-ahead log (journal mode stays " + journalMode + ")");
    }
    // Replaces SQLite's automatic checkpoint, which would sync on the game's thread.
    sqlite3_wal_hook(_db, &SqliteStore::OnWalCommit, this);

    code = sqlite3_exec(_db, SCHEMA, nullptr, nullptr, nullptr);
    if (code == SQLITE_OK && newFile)
        code = sqlite3_exec(_db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    if (code != SQLITE_OK)
        return fail(code, sqlite3_errmsg(_db));

    const struct {
        sqlite3_stmt* SqliteStore::*statement;
        const char* sql;
    } statements[] = {
        {&SqliteStore::_setInt, "INSERT OR REPLACE INTO kv(key, value) VALUES(?1, ?2)"},
        {&SqliteStore::_deleteKey, "DELETE FROM kv WHERE key = ?1"},
        {&SqliteStore::_deleteAll, "DELETE FROM kv"},
        {&SqliteStore::_outboxAppend, "INSERT INTO outbox(channel, payload) VALUES(?1, ?2)"},
        {&SqliteStore::_outboxList, "SELECT id, payload FROM outbox WHERE channel = ?1 ORDER BY id"},
        {&SqliteStore::_outboxRemove, "DELETE FROM outbox WHERE id = ?1"},
    };
    for (const auto& s : statements) {
        code = sqlite3_prepare_v3(_db, s.sql, -1, SQLITE_PREPARE_PERSISTENT, &(this->*s.statement), nullptr);
        if (code != SQLITE_OK)
            return fail(code, sqlite3_errmsg(_db));
    }

    code = ReadValues();
    if (code != SQLITE_OK)
        return fail(code, sqlite3_errmsg(_db));
    return Connection::Ready;
}

int SqliteStore::ReadValues()
{
    _values.clear();
    sqlite3_stmt* all = nullptr;
    int code = sqlite3_prepare_v2(_db, "SELECT key, value FROM kv", -1, &all, nullptr);
    if (code != SQLITE_OK)
        return code;
    while ((code = sqlite3_step(all)) == SQLITE_ROW)
        _values.insert_or_assign(ColumnBytes(all, 0), ClampToInt(sqlite3_column_int64(all, 1)));
    sqlite3_finalize(all);
    if (code != SQLITE_DONE) {
        _values.clear();
        return code;
    }
    return SQLITE_OK;
}

bool SqliteStore::ConnectForReading()
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(_path, ec) || std::filesystem::file_size(_path, ec) == 0 || ec)
        return false;
    std::string uri = "file:";
    for (const char c : _path) {
        if (c == '%' || c == '?' || c == '#') {
            static const char* hex = "0123456789ABCDEF";
            uri += '%';
            uri += hex[static_cast<unsigned char>(c) >> 4];
            uri += hex[static_cast<unsigned char>(c) & 15];
        } else {
            uri += c;
        }
    }
    // Read-only first, which still sees a write-ahead log; "immutable" when even the shared-memory index
    // cannot be made (a full disk), which is exact for a store closed cleanly.
    for (const char* mode : {"?mode=ro", "?immutable=1"}) {
        if (sqlite3_open_v2((uri + mode).c_str(), &_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
            sqlite3_extended_result_codes(_db, 1);
            std::string problem;
            std::string applicationId;
            if (QueryFirst(_db, "PRAGMA application_id", applicationId) == SQLITE_OK &&
                applicationId == std::to_string(APPLICATION_ID)) {
                _readOnly = true;
                if (ConnectReadOnly(problem, false) == Connection::Ready)
                    return true;
            }
        }
        Disconnect();
    }
    _readOnly = false;
    return false;
}

bool SqliteStore::Reconnect()
{
    // The values in memory are the truth; the file only catches up with them.
    std::map<std::string, int, std::less<>> values = std::move(_values);
    Disconnect();
    _readOnly = false;
    std::string problem;
    const bool writable = Connect(problem) == Connection::Ready && !_readOnly;
    if (!writable) {
        Disconnect();
        ConnectForReading();
    }
    _values = std::move(values);
    if (!writable)
        return false;
    _reconnect = false;
    _syncer = std::make_unique<StoreSyncer>(_path);
    return WriteUnsaved();
}

SqliteStore::Connection SqliteStore::ConnectReadOnly(std::string& problem)
{
    return ConnectReadOnly(problem, true);
}

SqliteStore::Connection SqliteStore::ConnectReadOnly(std::string& problem, bool warn)
{
    std::string tables;
    int code = QueryFirst(_db, "SELECT count(*) FROM sqlite_master WHERE name = 'kv'", tables);
    if (code == SQLITE_OK && tables != "0")
        code = ReadValues();
    if (code == SQLITE_OK && tables != "0")
        code = sqlite3_prepare_v3(_db, "SELECT id, payload FROM outbox WHERE channel = ?1 ORDER BY id", -1,
            SQLITE_PREPARE_PERSISTENT, &_outboxList, nullptr);
    if (code != SQLITE_OK) {
        problem = Shortened(sqlite3_errmsg(_db));
        Disconnect();
        // Unreadable as well as unwritable: nothing of it can be used, and it is not ours to move aside.
        return Connection::Unusable;
    }
    if (warn)
        Log::Warning("store: " + _path + " is read-only; the progress in it is read, and nothing new is saved");
    return Connection::Ready;
}

void SqliteStore::Disconnect()
{
    for (sqlite3_stmt** statement :
        {&_setInt, &_deleteKey, &_deleteAll, &_outboxAppend, &_outboxList, &_outboxRemove}) {
        sqlite3_finalize(*statement);
        *statement = nullptr;
    }
    // The last connection to close checkpoints the write-ahead log into the file and removes it.
    sqlite3_close(_db);
    _db = nullptr;
}

bool SqliteStore::Step(sqlite3_stmt* statement, std::string_view verb, std::string_view subject) const
{
    int code = sqlite3_step(statement);
    const std::string message = code == SQLITE_DONE ? std::string() : std::string(sqlite3_errmsg(_db));
    // Reset at once, so no statement holds a lock on the file between calls.
    sqlite3_reset(statement);
    if (code == SQLITE_DONE) {
        ++_commits;
        if (_failing && sqlite3_get_autocommit(_db) != 0) {
            _failing = false;
            Log::Info("store: saving to " + _path + " works again");
        }
        return true;
    }
    if (!_failing) {
        _failing = true;
        Log::Error("store: could not " + std::string(verb) + std::string(subject) + " in " + _path + " (" + message
            + "); the game keeps the values and saves them when the disk takes them again");
    }
    return false;
}

void SqliteStore::AssertOwner() const
{
    assert(std::this_thread::get_id() == _owner && "the store is main-thread only");
}

int SqliteStore::GetInt(std::string_view key, int defaultValue) const
{
    AssertOwner();
    auto found = _values.find(key);
    return found != _values.end() ? found->second : defaultValue;
}

void SqliteStore::SetInt(std::string_view key, int value)
{
    AssertOwner();
    auto found = _values.find(key);
    if (found != _values.end())
        found->second = value;
    else
        _values.emplace(std::string(key), value);
    Change(key, value);
}

bool SqliteStore::HasKey(std::string_view key) const
{
    AssertOwner();
    return _values.find(key) != _values.end();
}

void SqliteStore::DeleteKey(std::string_view key)
{
    AssertOwner();
    auto found = _values.find(key);
    if (found != _values.end())
        _values.erase(found);
    Change(key, std::nullopt);
}

void SqliteStore::DeleteAll()
{
    AssertOwner();
    _values.clear();
    // Whatever was kept is superseded.
    _unsaved.clear();
    _unsavedDeleteAll = true;
    Retry();
}

void SqliteStore::Change(std::string_view key, std::optional<int> value)
{
    if (!_readOnly && !HasUnsaved()) {
        if (Apply(key, value))
            return;
        _nextRetry = std::chrono::steady_clock::now() + RETRY_INTERVAL;
        NoteFailure();
        _unsaved.insert_or_assign(std::string(key), value);
        return;
    }
    _unsaved.insert_or_assign(std::string(key), value);
    if (std::chrono::steady_clock::now() >= _nextRetry)
        Retry();
}

void SqliteStore::Retry()
{
    if (_reconnect) {
        if (!Reconnect())
            _nextRetry = std::chrono::steady_clock::now() + RETRY_INTERVAL;
        return;
    }
    if (!_readOnly)
        WriteUnsaved();
}

bool SqliteStore::Apply(std::string_view key, std::optional<int> value) const
{
    if (value) {
        BindText(_setInt, 1, key);
        sqlite3_bind_int64(_setInt, 2, *value);
        return Step(_setInt, "save ", key);
    }
    BindText(_deleteKey, 1, key);
    return Step(_deleteKey, "delete ", key);
}

bool SqliteStore::WriteUnsaved()
{
    if (_readOnly || !HasUnsaved())
        return !HasUnsaved();
    // One transaction: the kept changes land together or not at all, so a half-written retry cannot mix old
    // and new values in the file.
    bool ok = sqlite3_exec(_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (ok && _unsavedDeleteAll)
        ok = Step(_deleteAll, "delete every key", {});
    for (auto it = _unsaved.begin(); ok && it != _unsaved.end(); ++it)
        ok = Apply(it->first, it->second);
    if (ok)
        ok = sqlite3_exec(_db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok) {
        // A failed COMMIT may already have rolled back by itself.
        if (sqlite3_get_autocommit(_db) == 0)
            sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
        _nextRetry = std::chrono::steady_clock::now() + RETRY_INTERVAL;
        NoteFailure();
        return false;
    }
    _unsaved.clear();
    _unsavedDeleteAll = false;
    if (_failing) {
        _failing = false;
        Log::Info("store: saving to " + _path + " works again; the values kept meanwhile are saved");
    }
    return true;
}

void SqliteStore::NoteFailure()
{
    if (!_failing) {
        _failing = true;
        Log::Error("store: could not save to " + _path + " (" + sqlite3_errmsg(_db)
            + "); the game keeps the values and saves them when the disk takes them again");
    }
}

void SqliteStore::Sync()
{
    AssertOwner();
    if (HasUnsaved() || _reconnect)
        Retry();
    if (!_syncer)
        return;
    if (const std::string failure = _syncer->TakeFailure(); !failure.empty())
        Log::Error("store: " + _path + ": " + failure);
    _syncer->Request();
}

void SqliteStore::WaitForSync()
{
    AssertOwner();
    if (_syncer)
        _syncer->WaitIdle();
}

int SqliteStore::OnWalCommit(void* self, sqlite3*, const char*, int pages)
{
    auto* store = static_cast<SqliteStore*>(self);
    if (pages >= WAL_SYNC_PAGES && store->_syncer)
        store->_syncer->Request();
    return SQLITE_OK;
}

void SqliteStore::OutboxAppend(std::string_view channel, std::string_view payload)
{
    AssertOwner();
    assert(payload.size() <= static_cast<std::size_t>(INT_MAX));
    if (_readOnly)
        return;
    BindText(_outboxAppend, 1, channel);
    // A blob, so the payload comes back byte for byte whatever it holds.
    sqlite3_bind_blob(_outboxAppend, 2, TextOf(payload), static_cast<int>(payload.size()), SQLITE_STATIC);
    Step(_outboxAppend, "add a message to the outbox ", channel);
}

std::vector<std::pair<long long, std::string>> SqliteStore::OutboxList(std::string_view channel) const
{
    AssertOwner();
    std::vector<std::pair<long long, std::string>> messages;
    if (_outboxList == nullptr)
        return messages;
    BindText(_outboxList, 1, channel);
    int code;
    while ((code = sqlite3_step(_outboxList)) == SQLITE_ROW)
        messages.emplace_back(sqlite3_column_int64(_outboxList, 0), ColumnBytes(_outboxList, 1));
    if (code != SQLITE_DONE) {
        Log::Error("store: could not read the outbox " + std::string(channel) + " in " + _path + " ("
            + sqlite3_errmsg(_db) + ")");
    }
    sqlite3_reset(_outboxList);
    return messages;
}

void SqliteStore::OutboxRemove(long long id)
{
    AssertOwner();
    if (_readOnly)
        return;
    sqlite3_bind_int64(_outboxRemove, 1, id);
    Step(_outboxRemove, "remove an outbox message numbered ", std::to_string(id));
}

}  // namespace platform
