// What every store backend must do the same way: the game and its tests switch between them freely.

#include "platform/store/memory_store.h"
#include "platform/store/sqlite_store.h"
#include "tests/platform/store/temporary_directory.h"

#include <gtest/gtest.h>

#include <climits>
#include <iterator>
#include <memory>
#include <string>
#include <type_traits>

namespace platform {
namespace {

// A backend is a type with a Make() that returns a new, empty store; the typed tests below run
// once for each type listed in Backends.
struct MemoryBackend {
    std::unique_ptr<KeyValueStore> Make() { return std::make_unique<MemoryStore>(); }
};

struct SqliteBackend {
    test::TemporaryDirectory directory;
    std::unique_ptr<KeyValueStore> Make() { return SqliteStore::Open(directory.File("store.db")); }
};

template <typename Backend>
class KeyValueStoreBehaviour : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp makes GoogleTest skip the test body, so Store() is not reached
        // with a null pointer.
        _store = _backend.Make();
        ASSERT_NE(_store, nullptr);
    }
    KeyValueStore& Store() { return *_store; }

private:
    // Declared before the store, so destroyed after it: the SQLite store is closed before its
    // temporary directory is removed.
    Backend _backend;
    std::unique_ptr<KeyValueStore> _store;
};

// GoogleTest asks this for the suffix of each suite name, which would otherwise be a bare number.
// A type other than MemoryBackend is called Sqlite, so a further backend needs its own case.
struct BackendNames {
    template <typename Backend>
    static std::string GetName(int)
    {
        return std::is_same_v<Backend, MemoryBackend> ? "Memory" : "Sqlite";
    }
};

using Backends = ::testing::Types<MemoryBackend, SqliteBackend>;
TYPED_TEST_SUITE(KeyValueStoreBehaviour, Backends, BackendNames);

TYPED_TEST(KeyValueStoreBehaviour, MissingKeysReadAsTheDefaultTheCallerGives)
{
    // The base class depends on the template parameter, so Store() is found only through this->.
    KeyValueStore& store = this->Store();
    EXPECT_EQ(store.GetInt("coins"), 0);
    EXPECT_EQ(store.GetInt("coins", 42), 42);
    EXPECT_FALSE(store.HasKey("coins"));
}

TYPED_TEST(KeyValueStoreBehaviour, TheLastWrittenValueIsReadBack)
{
    KeyValueStore& store = this->Store();
    store.SetInt("coins", 5);
    store.SetInt("coins", 9);
    // Writing the value that is already there must change nothing.
    store.SetInt("coins", 9);
    EXPECT_EQ(store.GetInt("coins", -1), 9);
    EXPECT_TRUE(store.HasKey("coins"));
}

TYPED_TEST(KeyValueStoreBehaviour, AKeySetToTheDefaultStillExists)
{
    KeyValueStore& store = this->Store();
    // 0 is what GetInt gives for a missing key, so a backend that skipped such a write would fail
    // both checks below.
    store.SetInt("tutorial", 0);
    EXPECT_TRUE(store.HasKey("tutorial"));
    EXPECT_EQ(store.GetInt("tutorial", 7), 0);
}

TYPED_TEST(KeyValueStoreBehaviour, TheWholeIntRangeRoundTrips)
{
    KeyValueStore& store = this->Store();
    for (int value : {INT_MIN, -1, 1, INT_MAX}) {
        store.SetInt("value", value);
        EXPECT_EQ(store.GetInt("value"), value);
    }
}

TYPED_TEST(KeyValueStoreBehaviour, KeysAreExactTextWhateverCharactersTheyHold)
{
    KeyValueStore& store = this->Store();
    // The length 10 is needed for the last key: without it the string would end at the NUL and
    // become "nul".
    const std::string keys[] = {"coins", "Coins", "coins ", "it's", "x'); DELETE FROM kv; --", "level/3.best",
        "şeker", "", std::string("nul\0inside", 10)};
    // All keys are written before the first is read, so keys that a backend mixes up show: if
    // "coins" and "Coins" were one key, the first would read 101 and not 100.
    for (int i = 0; i < static_cast<int>(std::size(keys)); ++i)
        store.SetInt(keys[i], 100 + i);
    for (int i = 0; i < static_cast<int>(std::size(keys)); ++i)
        EXPECT_EQ(store.GetInt(keys[i], -1), 100 + i) << "key \"" << keys[i] << "\"";
    // This key would exist if a backend cut "nul\0inside" at its NUL.
    EXPECT_FALSE(store.HasKey("nul"));
}

TYPED_TEST(KeyValueStoreBehaviour, DeleteKeyForgetsThatKeyOnly)
{
    KeyValueStore& store = this->Store();
    store.SetInt("coins", 5);
    store.SetInt("level", 3);
    store.DeleteKey("coins");
    // Deleting a key that does not exist is allowed and must leave the others alone.
    store.DeleteKey("never-set");
    EXPECT_FALSE(store.HasKey("coins"));
    EXPECT_EQ(store.GetInt("coins", -1), -1);
    EXPECT_EQ(store.GetInt("level"), 3);
}

TYPED_TEST(KeyValueStoreBehaviour, DeleteAllForgetsEveryKeyAndTheStoreGoesOnWorking)
{
    KeyValueStore& store = this->Store();
    store.SetInt("coins", 5);
    store.SetInt("level", 3);
    store.DeleteAll();
    EXPECT_FALSE(store.HasKey("coins"));
    EXPECT_FALSE(store.HasKey("level"));
    store.SetInt("level", 1);
    EXPECT_EQ(store.GetInt("level"), 1);
}

}  // namespace
}  // namespace platform
