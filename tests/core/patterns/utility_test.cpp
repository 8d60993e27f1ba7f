/*
 * Checks the collection helpers and the helper that clears a transform's children. Random picks
 * are repeated often enough to see each candidate, while failing calls are checked by exception
 * type and by the parameter name they report. The null cases share one function that turns the
 * reported name into a string, so a call that does not throw shows up as a readable mismatch.
 */
#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <set>
#include <stdexcept>
#include <vector>

#include "core/argument_missing_error.h"
#include "core/patterns/collection_helper.h"
#include "core/patterns/transform_helper.h"
#include "platform/scene/world.h"
#include "tests/support/test_world.h"

namespace {

using Pelmora::Core::ArgumentMissingError;
using Pelmora::Core::Utility::CollectionHelper;
using Pelmora::Core::Utility::TransformHelper;

// Another type of exception is not caught here and fails the calling test by itself.
template <class F>
std::string MissingParameter(F call)
{
    try {
        call();
    } catch (const ArgumentMissingError& e) {
        return e.ParameterName();
    }
    return "<nothing thrown>";
}

TEST(CollectionHelper, RandomItemHonoursThePredicateAndCoversAllCandidates)
{
    const std::list<int> items{1, 2, 3, 4, 5, 6};  // not an array: copied first
    std::set<int> seen;
    // With three candidates, 400 fair draws miss one of them with a chance far below one in a
    // billion, so the exact comparison after the loop does not make the test flaky.
    for (int i = 0; i < 400; ++i) {
        const int item = CollectionHelper::GetRandomItem(items, [](int v) { return v % 2 == 0; });
        ASSERT_EQ(item % 2, 0);
        seen.insert(item);
    }
    EXPECT_EQ(seen, (std::set<int>{2, 4, 6}));
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(CollectionHelper::GetRandomItem(items, [](int v) { return v == 5; }), 5);
    std::set<int> all;
    for (int i = 0; i < 400; ++i)
        all.insert(CollectionHelper::GetRandomItem(items));
    EXPECT_EQ(all.size(), items.size());
}

TEST(CollectionHelper, RandomItemWithoutCandidatesIsOutOfRange)
{
    const std::vector<int> empty;
    const std::vector<int> items{1, 3};
    EXPECT_THROW(CollectionHelper::GetRandomItem(empty), std::out_of_range);
    // A predicate that rejects each item ends the same way as an empty sequence; no default value
    // is returned.
    EXPECT_THROW(CollectionHelper::GetRandomItem(items, [](int v) { return v > 5; }), std::out_of_range);
}

TEST(CollectionHelper, ForEachWalksInOrderAndWithoutActionDoesNothing)
{
    std::vector<int> items{3, 1, 2};
    std::vector<int> walked;
    CollectionHelper::ForEach(items, [&](int v) { walked.push_back(v); });
    EXPECT_EQ(walked, items);
    // Calling an empty std::function would throw std::bad_function_call, so the helper has to test
    // it before the walk.
    std::function<void(int)> none;
    CollectionHelper::ForEach(items, none);
    CollectionHelper::ForEach(items);
    EXPECT_EQ(items, (std::vector<int>{3, 1, 2}));
}

TEST(Utility, NullReceiversAreRefusedNamingThis)
{
    // The pointers are typed because a bare nullptr would give a template nothing to deduce the
    // sequence type from.
    const std::vector<int>* noSequence = nullptr;
    std::vector<int>* noMutableSequence = nullptr;
    EXPECT_EQ(MissingParameter([&] { CollectionHelper::GetRandomItem(noSequence); }), "this");
    EXPECT_EQ(MissingParameter([&] { CollectionHelper::ForEach(noMutableSequence, [](int) {}); }), "this");
    EXPECT_EQ(MissingParameter([] { TransformHelper::DestroyChildren(nullptr); }), "this");
}

TEST(TransformHelper, DestroyChildrenRemovesEveryDirectChildAtTheEndOfTheFrame)
{
    rolvand::testing::TestWorld world;
    platform::SceneObject& parent = platform::SceneObject::Create("parent");
    // These references turn empty when their objects are destroyed, so they can still be checked
    // after the step.
    std::vector<platform::Ref<platform::SceneObject>> children;
    for (const char* name : {"a", "b", "c"})
        children.emplace_back(&platform::SceneObject::Create(name, &parent.GetTransform()));
    // Not a direct child of the cleared parent: it has to disappear along with its own parent, the
    // child named a.
    platform::SceneObject::Create("grandchild", &children[0]->GetTransform());

    TransformHelper::DestroyChildren(&parent.GetTransform());
    // Destruction is deferred, so code that clears and refills a parent within one frame still
    // counts the old children.
    EXPECT_EQ(parent.GetTransform().ChildCount(), 3) << "nothing goes before the end of the frame";
    world.Step();
    for (const auto& child : children)
        EXPECT_FALSE(child);
    EXPECT_EQ(parent.GetTransform().ChildCount(), 0);
    EXPECT_EQ(platform::FindObject("grandchild"), nullptr);
}

}  // namespace
