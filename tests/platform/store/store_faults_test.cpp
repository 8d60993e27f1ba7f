/*
 * Takes the disk away from SqliteStore for a while and checks that values stay right in memory and
 * reach the file later. DiskFull lives in an inner block: inside it writes fail and Saving() turns
 * false, and after it the store has to catch up, on the next Sync or when it is destroyed. The
 * file is then opened again, because the living store would answer from memory and prove nothing
 * about the disk. The last test needs no fault and looks at the database file alone after a sync.
 */
#include "platform/store/sqlite_store.h"

#include "platform/base/log.h"
#include "tests/platform/store/temporary_directory.h"
#include "tests/support/build_features.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

#include <sys/resource.h>

namespace platform {
namespace {

using test::TemporaryDirectory;

// The disk refuses every write while this lives, as a full disk does: the process may not grow any file.
class DiskFull {
public:
    // The limit holds for the whole process, so other files cannot grow either while this lives;
    // keep its scope short.
    DiskFull()
    {
        getrlimit(RLIMIT_FSIZE, &_saved);
        // Growing a file past the limit raises SIGXFSZ, which ends the process by default. With
        // the signal ignored, the write fails with an error that the store can handle, so this
        // comes before the limit is lowered.
        _previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit none = _saved;
        // Lowers the soft limit alone: a process without privileges may raise that again up to the
        // hard limit, but could never raise a lowered hard limit.
        none.rlim_cur = 0;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &none), 0);
    }
    ~DiskFull()
    {
        // Undone in reverse order, so the signal stays ignored for as long as the limit is in
        // force.
        setrlimit(RLIMIT_FSIZE, &_saved);
        std::signal(SIGXFSZ, _previousHandler);
    }
    // A copy would restore the limit and the handler a second time, perhaps in the middle of
    // another fault.
    DiskFull(const DiskFull&) = delete;
    DiskFull& operator=(const DiskFull&) = delete;

private:
    rlimit _saved{};
    void (*_previousHandler)(int) = nullptr;
};

TEST(SqliteStore, WritesTheDiskRefusedAreKeptAndSavedWhenItTakesThemAgain)
{
    ROLVAND_SKIP_WITHOUT_FILE_SIZE_LIMITS();
    TemporaryDirectory directory;
    const std::string path = directory.File("store.db");
    auto store = SqliteStore::Open(path);
    ASSERT_NE(store, nullptr);
    store->SetInt("Level", 2);
    store->SetInt("Gift", 1);
    ASSERT_TRUE(store->Saving());

    LogCapture log;
    {
        DiskFull full;
        // Three kinds of change are held back: a new value for an old key, a new key and a
        // deletion.
        store->SetInt("Level", 62);
        store->SetInt("Coin", 500);
        store->DeleteKey("Gift");
        store->Sync();
        EXPECT_EQ(store->GetInt("Level"), 62) << "the values in memory stay the truth";
        EXPECT_FALSE(store->Saving());
    }
    EXPECT_EQ(log.Count("could not save"), 1) << "one line for the whole run of failures";

    store->Sync();
    EXPECT_TRUE(store->Saving());
    EXPECT_EQ(log.Count("works again"), 1);
    // Closed first on its own line; a plain assignment would open the second store while the first
    // still had the file.
    store.reset();
    store = SqliteStore::Open(path);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetInt("Level"), 62);
    EXPECT_EQ(store->GetInt("Coin"), 500);
    EXPECT_FALSE(store->HasKey("Gift"));
}

TEST(SqliteStore, ADeleteAllTheDiskRefusedStillWinsOverTheOlderValues)
{
    ROLVAND_SKIP_WITHOUT_FILE_SIZE_LIMITS();
    TemporaryDirectory directory;
    const std::string path = directory.File("store.db");
    auto store = SqliteStore::Open(path);
    ASSERT_NE(store, nullptr);
    store->SetInt("Level", 5);
    store->SetInt("Coin", 40);
    {
        DiskFull full;
        // The file still says Level 5 and Coin 40. The clearing and the later write must be saved
        // in their order, which leaves no Level and Coin 1.
        store->DeleteAll();
        store->SetInt("Coin", 1);
    }
    store.reset();  // the last try is on the way out
    store = SqliteStore::Open(path);
    ASSERT_NE(store, nullptr);
    EXPECT_FALSE(store->HasKey("Level"));
    EXPECT_EQ(store->GetInt("Coin"), 1);
}

TEST(SqliteStore, OpenedOnAFullDiskItReadsTheProgressAndSavesWhatIsNewOnceThereIsRoom)
{
    ROLVAND_SKIP_WITHOUT_FILE_SIZE_LIMITS();
    TemporaryDirectory directory;
    const std::string path = directory.File("store.db");
    // The temporary store closes at the end of this statement, so Level 7 is in the file before
    // the disk fills up.
    SqliteStore::Open(path)->SetInt("Level", 7);

    // Declared outside the block, so the same store lives on after the disk takes writes again.
    std::unique_ptr<SqliteStore> store;
    {
        DiskFull full;
        LogCapture log;
        store = SqliteStore::Open(path);
        ASSERT_NE(store, nullptr) << "a store that cannot be written can still be read";
        EXPECT_EQ(log.Count("cannot write"), 1);
        EXPECT_EQ(store->GetInt("Level"), 7) << "the player does not start again from the first level";
        EXPECT_FALSE(store->Saving());
        store->SetInt("Level", 8);
        store->Sync();
        EXPECT_FALSE(store->Saving());
    }
    store->Sync();
    EXPECT_TRUE(store->Saving());
    EXPECT_EQ(store->GetInt("Level"), 8);
    store.reset();
    EXPECT_EQ(SqliteStore::Open(path)->GetInt("Level"), 8);
}

// A full sync folds the log into the database file itself: a copy of that file alone, as the disk holds it once
// synced, has the value.
TEST(SqliteStore, ASyncPutsEveryCommittedWriteIntoTheDatabaseFile)
{
    TemporaryDirectory directory;
    const std::string path = directory.File("store.db");
    auto store = SqliteStore::Open(path);
    ASSERT_NE(store, nullptr);
    for (int i = 0; i < 50; ++i)
        store->SetInt("key." + std::to_string(i), i);
    store->Sync();
    store->WaitForSync();

    const std::string copy = directory.File("copy.db");
    // Copied while the store is still open, so the values cannot have got there by closing it; the
    // copy comes after WaitForSync, so the sync has finished.
    std::filesystem::copy_file(path, copy);
    auto copied = SqliteStore::Open(copy);
    ASSERT_NE(copied, nullptr);
    // The default of -1 tells a missing key from key.0, whose value is 0.
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(copied->GetInt("key." + std::to_string(i), -1), i) << i;
}

}  // namespace
}  // namespace platform
