// A store file can be damaged by a full disk, a bad flash cell, a half-finished copy or a hand edit. The player
// must never be stuck on it: the game starts from defaults, the file is kept aside, and the log says so once.

#include "platform/store/sqlite_store.h"

#include "platform/base/log.h"
#include "tests/platform/store/temporary_directory.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <random>
#include <string>

namespace platform {
namespace {

using test::TemporaryDirectory;

// The cuts and overwrites below count in pages of 4096 bytes, SQLite's default page size; with
// another page size they would no longer fall on page boundaries.
constexpr std::size_t PAGE = 4096;

std::string Garbage(std::size_t size)
{
    // The seed is fixed and the standard fixes the numbers mt19937 gives, so the same garbage
    // comes out on each run and a failure can be repeated.
    std::mt19937 random(1234);
    std::string bytes(size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random() & 0xff);
    return bytes;
}

// The bytes of a healthy store spread over several pages, so there are pages to cut off or spoil.
std::string HealthyStoreBytes()
{
    TemporaryDirectory directory;
    const std::string path = directory.File("healthy.db");
    {
        // The inner scope closes the store before its bytes are read; until then some of the
        // writes may still sit in a log beside the file.
        auto store = SqliteStore::Open(path);
        for (int i = 0; i < 400; ++i)
            store->SetInt("a-long-key-to-fill-several-pages." + std::to_string(i), i);
    }
    return test::ReadBytes(path);
}

// SQLite itself finds nothing wrong with this file: it has a table called kv, but with other
// columns. The store has to notice that the contents are not its own.
std::string ForeignDatabaseBytes()
{
    TemporaryDirectory directory;
    const std::string path = directory.File("foreign.db");
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE kv(name TEXT, score REAL); INSERT INTO kv VALUES('x', 1.5);", nullptr, nullptr,
        nullptr);
    sqlite3_close(db);
    return test::ReadBytes(path);
}

// The bytes come from a function, so the stores are built when a test runs and not while the
// program's globals are being initialized.
struct Damage {
    const char* name;
    std::function<std::string()> bytes;
};

const Damage DAMAGES[] = {
    {"GarbageBytes", [] { return Garbage(2 * PAGE); }},
    {"PlainText", [] { return std::string("coins=120\nlevel=3\n"); }},
    {"TruncatedToTwoPages", [] { return HealthyStoreBytes().substr(0, 2 * PAGE); }},
    {"TruncatedInsideTheFirstPage", [] { return HealthyStoreBytes().substr(0, 100); }},
    {"ValidHeaderOverCorruptPages",
        [] {
            // Page one stays whole and everything from byte 4096 on is replaced by as many garbage
            // bytes, so the file keeps the length its header describes.
            std::string bytes = HealthyStoreBytes();
            return bytes.replace(PAGE, bytes.size() - PAGE, Garbage(bytes.size() - PAGE));
        }},
    {"ValidHeaderOverACorruptSchema",
        [] {
            // An SQLite file begins with a header of 100 bytes, and the schema follows in the same
            // page. The header survives here and the other 3996 bytes of the page are spoiled.
            std::string bytes = HealthyStoreBytes();
            return bytes.replace(100, PAGE - 100, Garbage(PAGE - 100));
        }},
    {"SomeoneElsesDatabaseUnderTheSameName", ForeignDatabaseBytes},
};

// GoogleTest looks for PrintTo in the parameter's own namespace; without it a failure would dump
// the raw bytes of the struct.
void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.name; }

class DamagedStore : public ::testing::TestWithParam<Damage> {};

// The names become part of the test names, so they must differ and hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(SqliteStore, DamagedStore, ::testing::ValuesIn(DAMAGES),
    [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

TEST_P(DamagedStore, IsMovedAsideAndTheGameStartsFromDefaultsWithOneLogLine)
{
    TemporaryDirectory directory;
    const std::string path = directory.File("store.db");
    const std::string damaged = GetParam().bytes();
    test::WriteBytes(path, damaged);
    {
        // The capture must exist before Open, which is where the line is written.
        LogCapture log;
        auto store = SqliteStore::Open(path);
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(log.Count("damaged"), 1);
        EXPECT_EQ(log.Lines().size(), 1u);
        EXPECT_FALSE(store->HasKey("a-long-key-to-fill-several-pages.0"));
        EXPECT_EQ(store->GetInt("coins", 7), 7);
        // Written so that the second Open below can tell the fresh store from another new start:
        // it must read 8, not a default.
        store->SetInt("coins", 8);
    }
    // Not EXPECT_EQ: a failure would print every byte of both files.
    EXPECT_TRUE(test::ReadBytes(path + ".damaged-1") == damaged) << "the damaged file is kept exactly as it was";

    LogCapture log;
    auto store = SqliteStore::Open(path);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetInt("coins"), 8) << "the fresh store keeps what is written to it";
    EXPECT_TRUE(log.Lines().empty());
}

TEST(SqliteStore, AZeroLengthFileIsAFreshStore)
{
    TemporaryDirectory directory;
    const std::string path = directory.File("store.db");
    // To SQLite a file without bytes is a valid empty database, so nothing is logged or moved
    // aside.
    test::WriteBytes(path, "");
    LogCapture log;
    auto store = SqliteStore::Open(path);
    ASSERT_NE(store, nullptr);
    store->SetInt("coins", 4);
    EXPECT_EQ(store->GetInt("coins"), 4);
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_FALSE(std::filesystem::exists(path + ".damaged-1"));
}

TEST(SqliteStore, AnEarlierDamagedFileIsNeverOverwritten)
{
    TemporaryDirectory directory;
    const std::string path = directory.File("store.db");
    // With number 1 taken, the new damaged file must get number 2, and the log must name the path
    // that was really used.
    test::WriteBytes(path + ".damaged-1", "first");
    test::WriteBytes(path, "second");
    LogCapture log;
    ASSERT_NE(SqliteStore::Open(path), nullptr);
    EXPECT_EQ(test::ReadBytes(path + ".damaged-1"), "first");
    EXPECT_EQ(test::ReadBytes(path + ".damaged-2"), "second");
    EXPECT_EQ(log.Count(path + ".damaged-2"), 1);
}

}  // namespace
}  // namespace platform
