/*
 * Checks the generic object pool on its own, with an empty component as the pooled type.
 * PoolFixture supplies a world, an inactive template and a pool that a test must still initialise,
 * with size, filling and growth chosen per case. Copies then go round between Get and Return, and
 * the tests compare how many were made with how many lie idle.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/enemies/object_pool.h"
#include "platform/scene/world.h"
#include "tests/support/test_world.h"

namespace {

class Pooled final : public platform::Behaviour {};

class PooledPool final : public Rolvand::Scripts::Others::ObjectPool<Pooled> {};

// The order of the members matters: the world must exist before the template and the pool are
// created in it.
struct PoolFixture {
    rolvand::testing::TestWorld world;
    platform::SceneObject& prefab = MakePrefab();
    PooledPool& pool = platform::SceneObject::Create("Pool").AddComponent<PooledPool>();

    static platform::SceneObject& MakePrefab()
    {
        platform::SceneObject& p = platform::SceneObject::Create("Thing");
        p.AddComponent<Pooled>();
        p.SetActive(false);
        return p;
    }
    void Init(int size, bool allAtOnce, bool extendable, platform::Transform* parent)
    {
        pool.Init(prefab.GetComponent<Pooled>(), size, allAtOnce, extendable, parent);
    }
};

}  // namespace

TEST(ObjectPool, HandsOutInOrderRefusesWhenSpentAndKeepsEachCopyOnce)
{
    struct Case {
        const char* name;
        int size;
        bool extendable;
        // These copies are all still out when the next Get comes, so the queue is empty and the
        // pool must either make another or refuse. With size 3 and 5 gets, an extendable pool has
        // made 5 and makes a sixth.
        int gets;           // taken before the checks
        int createdAfter;   // copies made by then
        bool nextGetRefused;
    };
    const Case cases[] = {
        {"size 0, extendable: a copy on every empty Get", 0, true, 4, 4, false},
        {"size 3, fixed: the fourth Get is refused", 3, false, 3, 3, true},
        {"size 3, extendable: grows past its size", 3, true, 5, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PoolFixture f;
        f.Init(c.size, false, c.extendable, nullptr);
        EXPECT_EQ(f.pool.CreatedCount(), 0) << "a lazy pool makes nothing up front";
        std::vector<Pooled*> out;
        for (int i = 0; i < c.gets; ++i) {
            Pooled* p = f.pool.Get();
            ASSERT_NE(p, nullptr);
            EXPECT_FALSE(p->Owner().ActiveSelf()) << "handed out still inactive";
            EXPECT_EQ(p->GetTransform().Parent(), f.pool.PoolParent());
            out.push_back(p);
        }
        EXPECT_EQ(f.pool.CreatedCount(), c.createdAfter);
        Pooled* next = f.pool.Get();
        EXPECT_EQ(next == nullptr, c.nextGetRefused);
        if (next)
            out.push_back(next);

        // First in, first out; a double return counts once.
        f.pool.Return(*out[1]);
        // Returning 1, 0 and 1 again leaves the queue as 1, 0. The two Gets below empty it; the
        // third finds nothing and gets a new copy from an extendable pool or null from a fixed
        // one. Had the second return of 1 counted, the third Get would hand out a copy already in
        // use.
        f.pool.Return(*out[0]);
        f.pool.Return(*out[1]);
        EXPECT_EQ(f.pool.IdleCount(), 2);
        EXPECT_EQ(f.pool.Get(), out[1]);
        EXPECT_EQ(f.pool.Get(), out[0]);
        EXPECT_EQ(f.pool.Get() == nullptr, c.nextGetRefused) << "the queue held each copy once";
    }
}

TEST(ObjectPool, AReturnedCopyFromElsewhereBecomesAnIdleChildAtTheOrigin)
{
    PoolFixture f;
    f.Init(1, false, true, nullptr);
    Pooled* p = f.pool.Get();
    platform::SceneObject& ball = platform::SceneObject::Create("Ball");
    ball.GetTransform().SetPosition({4, 1, 9});
    ball.GetTransform().SetLocalScale(glm::vec3(3.0f));
    p->Owner().SetActive(true);
    p->GetTransform().SetParent(&ball.GetTransform(), false);
    p->GetTransform().SetLocalPosition({0.5f, 0, 0});
    // A third of the ball's scale of 3 makes a world scale of 1. Kept unchanged under the pool's
    // unscaled root, it would shrink the copy to a third, so Return has to adjust it.
    p->GetTransform().SetLocalScale(glm::vec3(1.0f / 3.0f));

    f.pool.Return(*p);
    EXPECT_FALSE(p->Owner().ActiveSelf());
    EXPECT_EQ(p->GetTransform().Parent(), f.pool.PoolParent());
    EXPECT_EQ(p->GetTransform().LocalPosition(), glm::vec3(0.0f));
    EXPECT_NEAR(p->GetTransform().LossyScale().x, 1.0f, 1e-5f) << "its world size is kept";

    // A stranger is adopted the same way.
    platform::SceneObject& stranger = platform::SceneObject::Create("Stranger");
    Pooled& s = stranger.AddComponent<Pooled>();
    f.pool.Return(s);
    // The returned copy and the stranger; the pool takes in an object that it never made.
    EXPECT_EQ(f.pool.IdleCount(), 2);
    EXPECT_FALSE(stranger.ActiveSelf());
}

TEST(ObjectPool, InitWithoutParentMakesARootNamedAfterTheTypeAndKeepsEarlierCopies)
{
    PoolFixture f;
    f.Init(2, true, false, nullptr);
    ASSERT_NE(f.pool.PoolParent(), nullptr);
    // The name comes from the pooled type, not from the pool's own class PooledPool.
    EXPECT_EQ(f.pool.PoolParent()->Owner().Name(), "Pooled Pool");
    EXPECT_EQ(f.pool.PoolParent()->Parent(), nullptr);
    EXPECT_EQ(f.pool.IdleCount(), 2);
    f.Init(1, true, false, &f.pool.GetTransform());
    // The second Init adds its one copy to the two already idle.
    EXPECT_EQ(f.pool.IdleCount(), 3) << "Init resets neither the queue nor the count";
    EXPECT_EQ(f.pool.CreatedCount(), 3);
}

TEST(ObjectPool, ExtendPoolSizeOnlyWhenExtendable)
{
    for (bool extendable : {false, true}) {
        SCOPED_TRACE(extendable ? "extendable" : "fixed");
        PoolFixture f;
        f.Init(2, false, extendable, nullptr);
        // Adds 5 to the size and makes those 5 at once, even in a lazy pool: the size goes from 2
        // to 7, but 5 are idle, because the first 2 have not been asked for. A fixed pool ignores
        // the call.
        f.pool.ExtendPoolSize(5);
        EXPECT_EQ(f.pool.PoolSize, extendable ? 7 : 2);
        EXPECT_EQ(f.pool.IdleCount(), extendable ? 5 : 0);
    }
}

TEST(ObjectPool, InitOnAwakeFillsItselfUnderItsOwnObject)
{
    rolvand::testing::TestWorld world;
    platform::SceneObject& prefab = PoolFixture::MakePrefab();
    platform::SceneObject& holder = platform::SceneObject::Create("Coins");
    // The fields have to be set before the object becomes active, because activation is what fills
    // the pool.
    holder.SetActive(false);
    PooledPool& pool = holder.AddComponent<PooledPool>();
    pool.PoolPrefab = &prefab;
    pool.PoolSize = 4;
    pool.InitOnAwake = true;
    pool.InitAllAtOnce = true;
    holder.SetActive(true);
    EXPECT_EQ(pool.IdleCount(), 4);
    // Without a given parent the pool fills its own object here, whereas Init with null makes a
    // separate root.
    EXPECT_EQ(pool.PoolParent(), &holder.GetTransform());
}

TEST(ObjectPool, ACopyDestroyedWhileIdleIsSkippedAndAMissingTemplateIsLogged)
{
    PoolFixture f;
    f.Init(0, true, true, nullptr);
    f.pool.ExtendPoolSize(2);
    Pooled* a = f.pool.Get();
    Pooled* b = f.pool.Get();
    f.pool.Return(*a);
    f.pool.Return(*b);
    // The queue holds a, then b. With a destroyed, Get must pass over its entry and hand out b.
    platform::DestroyImmediate(a->Owner());
    EXPECT_EQ(f.pool.Get(), b);

    // With b handed out the queue is empty, so the next Get has to make a copy and finds no
    // template: it returns null and logs the reason.
    f.pool.Init(nullptr, 0, false, true, nullptr);
    EXPECT_EQ(f.pool.Get(), nullptr);
    EXPECT_TRUE(f.world.Log().Contains("has no template"));
}
