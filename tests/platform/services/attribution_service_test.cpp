/*
 * Checks that tracked attribution events are queued in the outbox of the current store, and that
 * malformed tokens are turned away. The service is called statically and writes to whichever store
 * is set as current, so the restart test swaps in a database file, closes it and opens it again in
 * a second world.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/services/attribution_service.h"
#include "platform/store/sqlite_store.h"
#include "platform/store/store.h"
#include "tests/platform/store/temporary_directory.h"
#include "tests/support/test_world.h"

using namespace platform;

TEST(AttributionService, TrackedEventsSurviveARestartInTheStoresOutbox)
{
    platform::test::TemporaryDirectory dir;
    const std::string path = dir.File("store.db");
    {
        rolvand::testing::TestWorld world;
        auto store = SqliteStore::Open(path);
        ASSERT_TRUE(store);
        Store::SetCurrent(store.get());
        const AttributionEvent start("ujzde8"), rewarded("91dhod");
        AttributionService::TrackEvent(start);
        AttributionService::TrackEvent(rewarded);
        AttributionService::TrackEvent(start);
        // The local store is destroyed before the world. Pointing back to the world's store first
        // keeps the current pointer from outliving its target.
        Store::SetCurrent(&world.Store());
    }  // the game is gone
    rolvand::testing::TestWorld world;
    auto store = SqliteStore::Open(path);
    ASSERT_TRUE(store);
    Store::SetCurrent(store.get());
    const auto events = ListTrackedEvents();
    Store::SetCurrent(&world.Store());
    // The repeated token counts as an event of its own; nothing is merged.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].token, "ujzde8");
    EXPECT_EQ(events[1].token, "91dhod");
    EXPECT_EQ(events[2].token, "ujzde8");
    EXPECT_LT(events[0].id, events[1].id);
    EXPECT_EQ(events[0].time.size(), 20u);  // 2026-01-01T12:00:00Z
    // Events are filed under their own kind, so a list for another kind stays empty.
    EXPECT_TRUE(store->OutboxList("other").empty());
}

TEST(AttributionService, WithAMemoryStoreEventsAreKeptForTheRun)
{
    rolvand::testing::TestWorld world;
    AttributionService::TrackEvent(AttributionEvent("f10epf"));
    const auto events = ListTrackedEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].token, "f10epf");
}

TEST(AttributionService, AMalformedTokenIsRefusedAndSaidOnce)
{
    rolvand::testing::TestWorld world;
    const AttributionEvent bad("LEVEL1");
    AttributionService::TrackEvent(bad);
    AttributionService::TrackEvent(bad);
    AttributionService::TrackEvent(AttributionEvent(""));
    EXPECT_TRUE(ListTrackedEvents().empty());
    EXPECT_EQ(world.Log().Count("'LEVEL1'"), 1);
    // One message for "LEVEL1", despite two attempts, and one for the empty token.
    EXPECT_EQ(world.Log().Count("is not six lower-case"), 2);
}
