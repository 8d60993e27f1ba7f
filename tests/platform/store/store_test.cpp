/*
 * Checks which store Store::Current() hands out: the one given to SetCurrent, or one shared memory
 * store after SetCurrent(nullptr). That choice outlives a test, so both tests clear it first.
 */
#include "platform/store/store.h"

#include "platform/store/memory_store.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Store, WithoutAStoreSetTheSameProcessWideMemoryStoreStandsIn)
{
    Store::SetCurrent(nullptr);
    KeyValueStore& fallback = Store::Current();
    fallback.SetInt("store-test.fallback", 1);
    EXPECT_EQ(&Store::Current(), &fallback);
    EXPECT_EQ(Store::Current().GetInt("store-test.fallback"), 1);
    // The shared store outlives this test, so its key is taken out again.
    fallback.DeleteKey("store-test.fallback");
}

TEST(Store, TheStoreSetIsTheOneUsedUntilItIsCleared)
{
    Store::SetCurrent(nullptr);
    KeyValueStore& fallback = Store::Current();
    MemoryStore mine;
    Store::SetCurrent(&mine);
    Store::Current().SetInt("store-test.mine", 2);
    EXPECT_EQ(mine.GetInt("store-test.mine"), 2);
    EXPECT_FALSE(fallback.HasKey("store-test.mine"));
    // Cleared before mine goes out of scope, or Current() would refer to a dead object.
    Store::SetCurrent(nullptr);
    EXPECT_EQ(&Store::Current(), &fallback);
}

}  // namespace
}  // namespace platform
