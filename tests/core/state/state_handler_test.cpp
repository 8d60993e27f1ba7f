/*
 * Checks the order in which StateHandler drives queued states and raises its events. States and
 * event listeners write into one shared journal, so comparing its lines shows state hooks and
 * events interleaved. A call to Next() first completes the current state, if there is one, then
 * takes the front of the queue and begins it, or raises the emptied event when nothing is queued.
 * Tests that clear the journal after their setup compare just what the call under test wrote.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/argument_missing_error.h"
#include "core/state/state_handler.h"

namespace {

using Pelmora::Core::ArgumentMissingError;
using Pelmora::Core::StateModule::Core::StateHandler;
using Pelmora::Core::StateModule::Models::IState;

// Writes what happens to it, and what the handler's events say, into one journal.
struct Journal {
    std::vector<std::string> lines;
};

class NamedState final : public IState {
public:
    NamedState(std::string name, Journal& journal) : Name(std::move(name)), _journal(journal) {}
    void Begin() override { _journal.lines.push_back("begin " + Name); }
    void Complete() override
    {
        // The line is written before the throw, so a failing Complete still leaves a trace that it
        // was called.
        _journal.lines.push_back("complete " + Name);
        if (FailOnComplete)
            throw std::runtime_error("complete failed");
    }
    std::string Name;
    bool FailOnComplete = false;

private:
    Journal& _journal;
};

// Members are destroyed in reverse order: subscriptions first, then the handler, then the journal
// that listeners and states write to. The listeners capture this, so a Listened must stay where it
// was built.
struct Listened {
    Journal journal;
    StateHandler handler;
    std::vector<platform::Subscription> subscriptions;

    Listened()
    {
        // The downcast holds because the states queued in these tests come from Make, which builds
        // NamedState.
        auto name = [](IState& s) { return static_cast<NamedState&>(s).Name; };
        subscriptions.push_back(handler.OnNewStateStartedEvent.Add([this, name](IState& s) { journal.lines.push_back("started " + name(s)); }));
        subscriptions.push_back(handler.OnStateCompletedEvent.Add([this, name](IState& s) { journal.lines.push_back("completed " + name(s)); }));
        subscriptions.push_back(handler.OnStateQueueEmptiedEvent.Add([this] { journal.lines.push_back("emptied"); }));
    }
    // The state keeps a reference to this object's journal, so it must not be used after the
    // Listened is gone.
    std::shared_ptr<NamedState> Make(std::string name) { return std::make_shared<NamedState>(std::move(name), journal); }
};

using Lines = std::vector<std::string>;

TEST(StateHandler, RunsQueueThenKeepsCompletingTheLastStateOnEveryFurtherNext)
{
    Listened l;
    auto a = l.Make("A");
    auto b = l.Make("B");
    l.handler.AddState(a).AddState(b);
    EXPECT_TRUE(l.journal.lines.empty()) << "queueing begins nothing";

    struct Call {
        std::shared_ptr<IState> returned;
        Lines events;
    };
    // With A and B queued, calls one and two walk through the queue. Calls three and four find it
    // empty, yet B is still current, so both complete B again and raise emptied again.
    const Call calls[] = {
        {a, {"begin A", "started A"}},
        {b, {"complete A", "completed A", "begin B", "started B"}},
        {nullptr, {"complete B", "completed B", "emptied"}},
        {nullptr, {"complete B", "completed B", "emptied"}},
    };
    for (std::size_t i = 0; i < std::size(calls); ++i) {
        SCOPED_TRACE("Next() call " + std::to_string(i + 1));
        l.journal.lines.clear();
        EXPECT_EQ(l.handler.Next(), calls[i].returned);
        EXPECT_EQ(l.journal.lines, calls[i].events);
    }
    EXPECT_EQ(l.handler.GetCurrentState(), b) << "the completed last state stays current";
}

TEST(StateHandler, NextOnEmptyHandlerRaisesOnlyEmptied)
{
    Listened l;
    EXPECT_EQ(l.handler.Next(), nullptr);
    EXPECT_EQ(l.journal.lines, Lines{"emptied"});
    EXPECT_EQ(l.handler.GetCurrentState(), nullptr);
}

TEST(StateHandler, StateAddedWhileAnotherIsCurrentBeginsAfterItCompletes)
{
    Listened l;
    l.handler.AddState(l.Make("A"));
    l.handler.Next();
    auto c = l.Make("C");
    l.handler.AddState(c);
    // Peeking leaves the state in the queue: the Next() below still returns it.
    EXPECT_EQ(l.handler.PeekNextState(), c);
    l.journal.lines.clear();
    EXPECT_EQ(l.handler.Next(), c);
    EXPECT_EQ(l.journal.lines, (Lines{"complete A", "completed A", "begin C", "started C"}));
}

TEST(StateHandler, NullStateIsRefusedNamingTheParameterAndQueueIsUnchanged)
{
    Listened l;
    auto a = l.Make("A");
    l.handler.AddState(a);
    try {
        l.handler.AddState(nullptr);
        FAIL() << "a null state was accepted";
    } catch (const ArgumentMissingError& e) {
        EXPECT_EQ(e.ParameterName(), "state");
    }
    EXPECT_EQ(l.handler.PeekNextState(), a);
    // Two calls prove the queue held A and nothing else: the first returns A, the second finds the
    // queue empty.
    EXPECT_EQ(l.handler.Next(), a);
    EXPECT_EQ(l.handler.Next(), nullptr);
}

TEST(StateHandler, PeekOnEmptyQueueFails)
{
    StateHandler handler;
    // Peeking at an empty queue throws, whereas Next() on an empty queue returns null.
    EXPECT_THROW(handler.PeekNextState(), std::out_of_range);
}

TEST(StateHandler, FailingCompleteLeavesOldStateCurrentAndQueueUnchanged)
{
    Listened l;
    auto a = l.Make("A");
    auto b = l.Make("B");
    l.handler.AddState(a).AddState(b);
    l.handler.Next();
    // Set after the first Next(), which only begins A; the second Next() is the one that completes
    // it.
    a->FailOnComplete = true;
    l.journal.lines.clear();
    EXPECT_THROW(l.handler.Next(), std::runtime_error);
    EXPECT_EQ(l.journal.lines, Lines{"complete A"}) << "no event after the failure";
    EXPECT_EQ(l.handler.GetCurrentState(), a);
    EXPECT_EQ(l.handler.PeekNextState(), b);
}

TEST(StateHandler, AfterDisposeNextStillCompletesCurrentButNoListenerHearsIt)
{
    Listened l;
    l.handler.AddState(l.Make("A")).AddState(l.Make("B"));
    l.handler.Next();
    // Dispose drops queued B and the listeners but keeps A current. The next call therefore writes
    // "complete A" from the state itself, with no "completed A" or "emptied" from the events.
    l.handler.Dispose();
    l.journal.lines.clear();
    EXPECT_EQ(l.handler.Next(), nullptr) << "the queue was emptied";
    EXPECT_EQ(l.journal.lines, Lines{"complete A"});
}

TEST(StateHandler, ListenerMayDisposeTheHandlerWhileItsEventIsRaised)
{
    Listened l;
    bool laterListenerCalled = false;
    auto disposer = l.handler.OnStateQueueEmptiedEvent.Add([&] { l.handler.Dispose(); });
    auto later = l.handler.OnStateQueueEmptiedEvent.Add([&] { laterListenerCalled = true; });
    l.handler.Next();
    l.journal.lines.clear();
    // The test leaves open whether the first raise still reached this listener after the disposal.
    // Resetting the flag limits the check to the second raise.
    laterListenerCalled = false;
    l.handler.Next();
    EXPECT_TRUE(l.journal.lines.empty());
    EXPECT_FALSE(laterListenerCalled);
}

}  // namespace
