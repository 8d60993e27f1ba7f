/*
 * Pins down when a listener is called and for how long. Add hands back a Subscription that stands
 * for the registration, and resetting or dropping it ends the calls, even in the middle of a
 * Raise. The last test covers the seeded random numbers instead.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/base/event.h"
#include "platform/base/random.h"

using namespace platform;

TEST(Event, ListenersRunInTheOrderTheyWereAdded)
{
    Event<int> e;
    std::vector<int> order;
    Subscription a = e.Add([&](int v) { order.push_back(v * 1); });
    Subscription b = e.Add([&](int v) { order.push_back(v * 10); });
    e.Raise(2);
    EXPECT_EQ(order, (std::vector<int>{2, 20}));
}

TEST(Event, RaisingWithNoListenerDoesNothing)
{
    Event<> e;
    e.Raise();
    EXPECT_EQ(e.ListenerCount(), 0);
}

TEST(Event, AListenerRemovedWhileRaisingIsNotCalledAfterwards)
{
    Event<> e;
    std::vector<char> calls;
    // Declared before first, whose listener captures it by reference and resets it while the event
    // is being raised.
    Subscription second;
    Subscription first = e.Add([&] {
        calls.push_back('a');
        second.Reset();
    });
    second = e.Add([&] { calls.push_back('b'); });
    e.Raise();
    e.Raise();
    EXPECT_EQ(calls, (std::vector<char>{'a', 'a'}));
}

TEST(Event, AListenerAddedWhileRaisingIsFirstCalledNextTime)
{
    Event<> e;
    int late = 0;
    Subscription added;
    Subscription first = e.Add([&] {
        // Without this check the second Raise would add again and replace the subscription being
        // counted.
        if (!added)
            added = e.Add([&] { ++late; });
    });
    e.Raise();
    EXPECT_EQ(late, 0);
    e.Raise();
    EXPECT_EQ(late, 1);
}

TEST(Event, SubscriptionLeavingScopeUnsubscribesAndMayOutliveTheEvent)
{
    int calls = 0;
    Subscription outlives;
    {
        Event<> e;
        {
            Subscription s = e.Add([&] { ++calls; });
            e.Raise();
        }
        // s has gone out of scope, so this raise must leave calls at 1.
        e.Raise();
        outlives = e.Add([&] { ++calls; });
    }
    outlives.Reset();  // the event is gone: nothing to do, no crash
    EXPECT_EQ(calls, 1);
}

TEST(Random, SameSeedSameSequenceAndRangesHold)
{
    Random::Seed(42);
    std::vector<int> a;
    for (int i = 0; i < 100; ++i)
        a.push_back(Random::Range(0, 10));
    Random::Seed(42);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(Random::Range(0, 10), a[static_cast<std::size_t>(i)]);
    for (int i = 0; i < 1000; ++i) {
        // The int range leaves out its upper end, giving -3 to 2 here, while the float range may
        // return it.
        const int n = Random::Range(-3, 3);
        EXPECT_GE(n, -3);
        EXPECT_LT(n, 3);
        const float f = Random::Range(0.1f, 0.4f);
        EXPECT_GE(f, 0.1f);
        EXPECT_LE(f, 0.4f);
    }
    // An empty range returns its bound instead of failing.
    EXPECT_EQ(Random::Range(5, 5), 5);
}
