/*
 * Checks what SqliteStore leaves on disk: values and outbox messages are written, the store is
 * closed or its process is killed, and the same path is opened again to see what comes back. A
 * store closes when its pointer goes out of scope or is reset, so the inner blocks mark where one
 * life of the file ends and the next begins. A LogCapture has to be made before the Open whose
 * lines it should count. Where the store's own methods cannot produce a state, the tests reach
 * round it, with sqlite3 calls or file permissions.
 */
#include "tests/support/build_features.h"
#include "platform/store/sqlite_store.h"

#include "platform/base/log.h"
#include "tests/platform/store/temporary_directory.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <climits>
#include <csignal>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {
namespace {

using test::TemporaryDirectory;
using Messages = std::vector<std::pair<long long, std::string>>;

TEST(SqliteStore, WriteReopenRead)
{
    TemporaryDirectory directory;
    const std::string path = directory.File("store.db");
    {
        auto store = SqliteStore::Open(path);
        ASSERT_NE(store, nullptr);
        store->SetInt("coins", 120);
        store->SetInt("lowest", INT_MIN);
        store->SetInt("highest", INT_MAX);
        store->SetInt("tutorial", 0);
        // Set and then deleted before closing, so the reopened store shows that deletions reach
        // the file as well as values.
        store->SetInt("level", 3);
        store->DeleteKey("level");
    }
    {
        LogCapture log;
        auto store = SqliteStore::Open(path);
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->GetInt("coins"), 120);
        EXPECT_EQ(store->GetInt("lowest"), INT_MIN);
        EXPECT_EQ(store->GetInt("highest"), INT_MAX);
        EXPECT_TRUE(store->HasKey("tutorial"));
        EXPECT_FALSE(store->HasKey("level"));
        EXPECT_TRUE(log.Lines().empty()) << "a healthy store opens silently";
        // The last act of this store; the third Open shows that the clearing was saved too.
        store->DeleteAll();
    }
    auto store = SqliteStore::Open(path);
    ASSERT_NE(store, nullptr);
    EXPECT_FALSE(store->HasKey("coins"));
    EXPECT_FALSE(store->HasKey("tutorial"));
}

TEST(SqliteStore, MakesTheFoldersAboveItsFile)
{
    TemporaryDirectory directory;
    // Neither folder exists yet. SQLite creates a missing database file but not the folders above
    // it, so Open has to make them first.
    const std::string path = directory.File("data/rolvand/store.db");
    auto store = SqliteStore::Open(path);
    ASSERT_NE(store, nullptr);
    store->SetInt("coins", 1);
    EXPECT_TRUE(std::filesystem::is_regular_file(path));
}

TEST(SqliteStore, ValuesBeyondTheIntRangeInTheFileReadAsTheNearestInt)
{
    TemporaryDirectory directory;
    const std::string path = directory.File("store.db");
    // Opened and closed at once, just to have a file with the kv table in it before sqlite3 opens
    // the same path.
    SqliteStore::Open(path).reset();
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        // SetInt takes an int and cannot write such numbers, so the rows go in directly. INT_MAX
        // is 2147483647; a plain cast of 5000000000 to 32 bits would give 705032704, where the
        // test wants the nearest int.
        ASSERT_EQ(sqlite3_exec(db, "INSERT INTO kv VALUES('big', 5000000000), ('small', -5000000000)", nullptr,
                      nullptr, nullptr),
            SQLITE_OK);
        sqlite3_close(db);
    }
    auto store = SqliteStore::Open(path);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetInt("big"), INT_MAX);
    EXPECT_EQ(store->GetInt("small"), INT_MIN);
}

// Places where no store can be kept: the game must go on (without saving) and say why, once.
TEST(SqliteStore, AnUnusablePlaceGivesNoStoreAndOneErrorLine)
{
    TemporaryDirectory directory;
    test::WriteBytes(directory.File("plain-file"), "not a folder");
    std::filesystem::create_directory(directory.File("a-folder"));
    // In turn: the parent is a plain file, a folder would have to be made below a plain file, and
    // the path itself is a folder.
    const std::string paths[] = {
        directory.File("plain-file/store.db"),
        directory.File("plain-file/deeper/store.db"),
        directory.File("a-folder"),
    };
    for (const std::string& path : paths) {
        // A new capture for each path, so that the count of one covers this Open alone.
        LogCapture log;
        EXPECT_EQ(SqliteStore::Open(path), nullptr) << path;
        // An ASSERT, because the next line reads the first entry and must not run when there is
        // none.
        ASSERT_EQ(log.Lines().size(), 1u) << path;
        EXPECT_NE(log.Lines()[0].find(path), std::string::npos) << log.Lines()[0];
    }
}

TEST(SqliteStore, AReadOnlyFileIsReadAndNeverWritten)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes to read-only files (scripts/store-faults checks this on a read-only mount)";
    TemporaryDirectory directory;
    const std::string path = directory.File("store.db");
    {
        auto store = SqliteStore::Open(path);
        ASSERT_NE(store, nullptr);
        store->SetInt("coins", 3);
    }
    // Taken after the first store has closed, so the bytes are those of a file at rest.
    const std::string before = test::ReadBytes(path);
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    LogCapture log;
    auto store = SqliteStore::Open(path);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(log.Count("read-only"), 1);
    EXPECT_EQ(store->GetInt("coins"), 3) << "the player's progress is still there";
    // The new value is accepted and read back from memory, while Saving() tells that it does not
    // reach the file.
    store->SetInt("coins", 9);
    store->Sync();
    EXPECT_EQ(store->GetInt("coins"), 9);
    EXPECT_FALSE(store->Saving());
    // The store is closed before the comparison, since closing is one more moment at which it
    // could write.
    store.reset();
    EXPECT_EQ(test::ReadBytes(path), before);
    EXPECT_FALSE(std::filesystem::exists(path + ".damaged-1"));
}

TEST(SqliteStore, OutboxKeepsMessagesPerChannelOldestFirstAcrossReopening)
{
    TemporaryDirectory directory;
    const std::string path = directory.File("store.db");
    // A NUL, a control byte, both quotes and a byte that is not valid UTF-8: together they catch
    // text handling that stops at NUL, quotes badly or converts encodings. The length 5 keeps the
    // constructor from stopping at the leading NUL.
    const std::string binary("\0\x01'\"\xff", 5);
    {
        auto store = SqliteStore::Open(path);
        ASSERT_NE(store, nullptr);
        store->OutboxAppend("attribution", R"({"event":"level_start"})");
        store->OutboxAppend("other", "elsewhere");
        store->OutboxAppend("attribution", binary);
        store->OutboxAppend("attribution", "");
        Messages listed = store->OutboxList("attribution");
        ASSERT_EQ(listed.size(), 3u);
        // Ids grow in the order of appending, and the list comes in that order, oldest first.
        EXPECT_LT(listed[0].first, listed[1].first);
        EXPECT_LT(listed[1].first, listed[2].first);
        store->OutboxRemove(listed[0].first);
        // An id that no message has is ignored; the two messages left are still there after
        // reopening.
        store->OutboxRemove(999999);
    }
    auto store = SqliteStore::Open(path);
    ASSERT_NE(store, nullptr);
    Messages listed = store->OutboxList("attribution");
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].second, binary);
    // An empty message is still a message: it is listed and not dropped.
    EXPECT_EQ(listed[1].second, "");
    ASSERT_EQ(store->OutboxList("other").size(), 1u);
    EXPECT_EQ(store->OutboxList("other")[0].second, "elsewhere");
    EXPECT_TRUE(store->OutboxList("nobody").empty());
}

TEST(SqliteStore, OutboxIdsAreNeverGivenOutTwice)
{
    TemporaryDirectory directory;
    const std::string path = directory.File("store.db");
    long long removed = 0;
    {
        auto store = SqliteStore::Open(path);
        ASSERT_NE(store, nullptr);
        store->OutboxAppend("attribution", "first");
        removed = store->OutboxList("attribution").at(0).first;
        // The outbox is now empty. An id chosen as one more than the highest present would start
        // again here, and a late OutboxRemove with the old id could then delete a newer message.
        store->OutboxRemove(removed);
    }
    auto store = SqliteStore::Open(path);
    ASSERT_NE(store, nullptr);
    store->OutboxAppend("attribution", "second");
    EXPECT_GT(store->OutboxList("attribution").at(0).first, removed);
}

TEST(SqliteStore, DeleteAllLeavesTheOutboxAlone)
{
    TemporaryDirectory directory;
    auto store = SqliteStore::Open(directory.File("store.db"));
    ASSERT_NE(store, nullptr);
    store->SetInt("coins", 5);
    store->OutboxAppend("attribution", "pending");
    // DeleteAll clears the keys of the game; messages still waiting to be sent are not part of
    // them.
    store->DeleteAll();
    EXPECT_EQ(store->OutboxList("attribution").size(), 1u);
}

// A read from a pipe may return fewer bytes than asked for, so the parts are gathered until a
// whole int is there. On false, index may be partly overwritten and must not be used.
bool ReadIndex(int fd, int& index)
{
    char* bytes = reinterpret_cast<char*>(&index);
    std::size_t got = 0;
    while (got < sizeof index) {
        const ssize_t n = read(fd, bytes + got, sizeof index - got);
        // 0 means that no writer has the pipe open any more, and a negative result is an error;
        // both end the reading.
        if (n <= 0)
            return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

std::string KeyFor(int index) { return "key." + std::to_string(index); }
// The value follows from the index, so the parent can check a write knowing the index alone: 10
// gives 73. The largest index, 999999, gives 6999996, well within an int.
int ValueFor(int index) { return index * 7 + 3; }

// A child process writes and reports each write that returned; it is killed at an arbitrary moment, and every
// reported write must be in the file. Indexes still in the pipe when the kill lands were reported too.
TEST(SqliteStore, EveryWriteThatReturnedSurvivesTheProcessBeingKilled)
{
    ROLVAND_SKIP_WITHOUT_PROCESSES();
    // Far more writes than the parent waits for, so that the child is still busy when the kill
    // lands.
    constexpr int WRITES = 1000000;
    constexpr std::size_t KILL_AFTER = 300;
    TemporaryDirectory directory;
    const std::string path = directory.File("store.db");

    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeEnds[0]);
        auto store = SqliteStore::Open(path);
        // The child leaves by _exit and never returns into the test runner; unwinding would also
        // run the directory's destructor and delete the store that the parent has to read.
        if (store == nullptr)
            _exit(1);
        for (int i = 0; i < WRITES; ++i) {
            // The order matters: an index goes into the pipe after its SetInt has returned, so a
            // reported index stands for a finished write.
            store->SetInt(KeyFor(i), ValueFor(i));
            if (write(pipeEnds[1], &i, sizeof i) != static_cast<ssize_t>(sizeof i))
                _exit(2);
        }
        _exit(0);
    }
    // The parent has to close its own copy of the write end; otherwise the pipe would never report
    // its end, and the second reading loop would wait forever.
    close(pipeEnds[1]);

    std::vector<int> reported;
    int index = 0;
    // The count is tested first, so the loop stops at 300 without waiting for another index.
    while (reported.size() < KILL_AFTER && ReadIndex(pipeEnds[0], index))
        reported.push_back(index);
    kill(child, SIGKILL);
    int status = 0;
    // Once the child has been waited for, it can write no more, and the loop below drains what is
    // left and then meets the end of the pipe.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    while (ReadIndex(pipeEnds[0], index))
        reported.push_back(index);
    close(pipeEnds[0]);

    // Tells the kill apart from a child that could not open the store, could not write to the pipe
    // or finished all its writes.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child ended by itself: " << status;
    ASSERT_GE(reported.size(), KILL_AFTER);

    LogCapture log;
    auto store = SqliteStore::Open(path);
    ASSERT_NE(store, nullptr);
    // The message is built only when the check fails, which is when there is a first line to read.
    EXPECT_TRUE(log.Lines().empty()) << "a store left by a killed process is not damaged: " << log.Lines()[0];
    // The file may also hold a write that was killed before it was reported; that is allowed and
    // not checked.
    for (int i : reported)
        ASSERT_EQ(store->GetInt(KeyFor(i), -1), ValueFor(i)) << "write " << i << " returned but was lost";
}

}  // namespace
}  // namespace platform
