/*
 * Checks three singleton helpers: a component that registers a placed copy or creates one when
 * read, a behaviour whose first copy in a scene survives, and a plain class made through a hidden
 * constructor. The component tests vary the order of reading, creating and destroying, since that
 * order decides which copy becomes the instance. References that turn empty when their object is
 * destroyed show which copy is left. Destruction takes effect during a step, so the tests step the
 * world before they look.
 */
#include <gtest/gtest.h>

#include "core/patterns/component_singleton.h"
#include "core/patterns/singleton.h"
#include "core/patterns/singleton_behaviour.h"
#include "platform/scene/world.h"
#include "tests/support/test_world.h"

namespace Rolvand::Scripts::Managers {
// Stands in for the game's managers: a component singleton of the library.
class TestEventManager final : public Pelmora::Core::Patterns::Creational::Singleton<TestEventManager> {
public:
    int Value = 0;
};
}  // namespace Rolvand::Scripts::Managers

namespace {

using Rolvand::Scripts::Managers::TestEventManager;
using rolvand::testing::TestWorld;

// Reads the component singleton from its own creation step, as a manager that needs it would.
class EarlyReader final : public platform::Behaviour {
public:
    // Stays null until the creation step has run, so a test can tell which instance was seen at
    // that moment.
    TestEventManager* Seen = nullptr;

protected:
    void OnCreate() override { Seen = &TestEventManager::Instance(); }
};

class Keeper final : public Rolvand::Scripts::Others::SingletonBehaviour<Keeper> {};

class Hidden final : public Rolvand::Scripts::Others::Singleton<Hidden> {
    // The base has to call the private constructor, and friendship is what allows it.
    friend class Rolvand::Scripts::Others::Singleton<Hidden>;
    Hidden() = default;

public:
    int Value = 7;
};

// The public constructor is the point of this class: the helper refuses to make an instance of a
// type that others could construct freely.
class Open final : public Rolvand::Scripts::Others::Singleton<Open> {
public:
    Open() = default;
};

// Builds a root and its children dormant, then brings the tree live at once, as a scene load does: every object
// is active before the first creation step runs.
template <class RootBuilder, class ChildBuilder>
void LoadTogether(TestWorld& world, RootBuilder buildRoot, ChildBuilder buildChild)
{
    platform::Scene& staging = world.World().Staging();
    // The root is filled before the child is, and the creation steps follow the same order once
    // the tree goes live. The tests below rely on this to decide who runs first.
    platform::SceneObject& root = world.World().CreateDormant("root", staging, nullptr);
    buildRoot(root);
    buildChild(world.World().CreateDormant("child", staging, &root.GetTransform()));
    world.World().GoLive(staging);
}

TEST(ComponentSingleton, FirstReadWithoutOneCreatesAPersistentObjectNamedAfterTheFullTypeName)
{
    TestWorld world;
    TestEventManager& made = TestEventManager::Instance();
    // The expected name contains the namespaces, which is why the class lives in a named namespace
    // and not in the unnamed one below.
    EXPECT_EQ(made.Owner().Name(), "Rolvand.Scripts.Managers.TestEventManager");
    EXPECT_TRUE(made.Owner().IsPersistent());
    EXPECT_EQ(&TestEventManager::Instance(), &made);
}

TEST(ComponentSingleton, ReadFindsAPlacedCopyAndLaterCopiesDestroyThemselves)
{
    TestWorld world;
    auto& placed = platform::SceneObject::Create("placed").AddComponent<TestEventManager>();
    EXPECT_FALSE(placed.Owner().IsPersistent()) << "not registered until read";
    EXPECT_EQ(&TestEventManager::Instance(), &placed);
    // The read above did this: it found the placed copy, registered it and made its object
    // persistent.
    EXPECT_TRUE(placed.Owner().IsPersistent());

    // A plain reference would dangle once the copy destroys its object; this one can be tested
    // afterwards.
    platform::Ref<platform::SceneObject> copy = platform::SceneObject::Create("copy");
    copy->AddComponent<TestEventManager>();
    world.Step();
    EXPECT_FALSE(copy) << "a copy made while an instance exists destroys its object";
    EXPECT_EQ(&TestEventManager::Instance(), &placed);
}

TEST(ComponentSingleton, ReadBeforeThePlacedCopyWasCreatedKeepsThatCopy)
{
    TestWorld world;
    platform::Ref<TestEventManager> placed;
    platform::Ref<EarlyReader> reader;
    LoadTogether(world,
        [&](platform::SceneObject& o) { reader = &o.AddComponent<EarlyReader>(); },
        [&](platform::SceneObject& o) { placed = &o.AddComponent<TestEventManager>(); });
    world.Step();
    ASSERT_TRUE(placed) << "the registered instance destroyed itself";
    EXPECT_EQ(reader->Seen, placed.Get());
    EXPECT_EQ(&TestEventManager::Instance(), placed.Get());
}

TEST(ComponentSingleton, DestroyedInstanceIsReplacedOnNextRead)
{
    TestWorld world;
    platform::Ref<TestEventManager> first = &TestEventManager::Instance();
    platform::Destroy(first->Owner());
    world.Step();
    // The destroyed instance must really be gone before the next read, or the read would not show
    // a replacement.
    ASSERT_FALSE(first);
    EXPECT_NE(&TestEventManager::Instance(), nullptr);
    EXPECT_TRUE(TestEventManager::HasInstance());
}

TEST(SingletonBehaviour, OfTwoInOneSceneTheFirstCreatedSurvivesAndPersists)
{
    TestWorld world;
    platform::Ref<Keeper> first;
    platform::Ref<Keeper> second;
    LoadTogether(world,
        [&](platform::SceneObject& o) { first = &o.AddComponent<Keeper>(); },
        [&](platform::SceneObject& o) { second = &o.AddComponent<Keeper>(); });
    world.Step();
    ASSERT_TRUE(first);
    // The second copy finds the first one registered and removes itself; the root's copy wins
    // because it is created first.
    EXPECT_FALSE(second);
    EXPECT_TRUE(first->Owner().IsPersistent());
    EXPECT_EQ(&Keeper::Instance(), first.Get());
}

TEST(SingletonBehaviour, ReadWithoutOneCreatesObjectNamedWithTheShortTypeName)
{
    TestWorld world;
    Keeper& made = Keeper::Instance();
    // This helper uses the bare class name, unlike the component singleton above, which uses the
    // full one.
    EXPECT_EQ(made.Owner().Name(), "Keeper");
    EXPECT_TRUE(made.Owner().IsPersistent());
    EXPECT_EQ(&Keeper::Instance(), &made);
}

TEST(PlainSingleton, MadeOnceThroughAHiddenConstructorButNeverThroughAPublicOne)
{
    Hidden* hidden = Hidden::Instance();
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(Hidden::Instance(), hidden);
    // A public constructor yields null instead of an error, so a caller has to check the result.
    EXPECT_EQ(Open::Instance(), nullptr);
}

}  // namespace
