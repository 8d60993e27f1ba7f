#include <gtest/gtest.h>

#include <functional>
#include <iterator>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/scene/world.h"
#include "tests/support/test_world.h"

using namespace platform;

namespace {

void ExpectNear(glm::vec3 a, glm::vec3 b)
{
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

}  // namespace

TEST(Transform, EulerAnglesFollowTheAxesOfTheRuntime)
{
    struct Case {
        glm::vec3 euler;
        glm::vec3 forward;
    } cases[] = {
        {{0, 90, 0}, {1, 0, 0}},   // a positive turn about +y takes +z to +x
        {{0, -90, 0}, {-1, 0, 0}},
        {{90, 0, 0}, {0, -1, 0}},  // pitching down about +x looks down
        {{0, 0, 90}, {0, 0, 1}},   // roll leaves forward alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.euler.x << "," << c.euler.y << "," << c.euler.z);
        ExpectNear(Transform::EulerToQuat(c.euler) * glm::vec3(0, 0, 1), c.forward);
    }
}

TEST(Transform, EulerRoundTripsInTheOrderZThenXThenY)
{
    const glm::vec3 cases[] = {{10, 20, 30}, {45, 300, 15}, {0, 180, 0}, {80, 10, 350}};
    for (glm::vec3 e : cases) {
        const glm::quat q = Transform::EulerToQuat(e);
        const glm::quat back = Transform::EulerToQuat(Transform::QuatToEuler(q));
        EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.0f, 1e-5f);
    }
    // q = qy * qx * qz: roll first, then pitch, then yaw.
    const glm::quat q = Transform::EulerToQuat({30, 40, 50});
    const glm::quat expected = glm::angleAxis(glm::radians(40.0f), glm::vec3(0, 1, 0)) *
                               glm::angleAxis(glm::radians(30.0f), glm::vec3(1, 0, 0)) *
                               glm::angleAxis(glm::radians(50.0f), glm::vec3(0, 0, 1));
    EXPECT_NEAR(std::abs(glm::dot(q, expected)), 1.0f, 1e-6f);
}

TEST(Transform, LookAtPointsForwardAtTheTargetWithUpKept)
{
    rolvand::testing::TestWorld world;
    Transform& t = SceneObject::Create("eye").GetTransform();
    t.SetPosition({1, 2, 3});
    t.LookAt({1, 2, 10});
    ExpectNear(t.Forward(), {0, 0, 1});
    t.LookAt({5, 2, 3});
    ExpectNear(t.Forward(), {1, 0, 0});
    ExpectNear(t.Right(), {0, 0, -1});
    ExpectNear(t.Up(), {0, 1, 0});
}

TEST(Transform, ChildFollowsParentMovedAfterwards)
{
    rolvand::testing::TestWorld world;
    Transform& parent = SceneObject::Create("p").GetTransform();
    Transform& child = SceneObject::Create("c", &parent).GetTransform();
    child.SetLocalPosition({0, 0, 2});
    const auto before = child.Version();
    parent.SetEulerAngles({0, 90, 0});
    parent.SetPosition({5, 0, 0});
    ExpectNear(child.Position(), {7, 0, 0});
    EXPECT_GT(child.Version(), before);
    ExpectNear(parent.InverseTransformPoint(child.Position()), {0, 0, 2});
}

TEST(Transform, WorldPlacementsUnderAParentFollowEveryMoveOfItsChain)
{
    // The parent's world inverse is kept between moves: each change up the chain (its own, an ancestor's, a
    // new parent) must show in the next placement in world space.
    rolvand::testing::TestWorld world;
    Transform& root = SceneObject::Create("root").GetTransform();
    Transform& pool = SceneObject::Create("pool", &root).GetTransform();
    Transform& other = SceneObject::Create("other").GetTransform();
    Transform& child = SceneObject::Create("child", &pool).GetTransform();
    other.SetPosition({0, 0, -4});
    const glm::vec3 target{1, 2, 3};
    const std::function<void()> moves[] = {
        [] {},
        [&] { pool.SetLocalPosition({3, 0, 0}); },
        [&] { root.SetEulerAngles({0, 90, 0}); },
        [&] { root.SetLocalScale({2, 2, 2}); },
        [&] { pool.SetParent(nullptr, false); },
        [&] { child.SetParent(&other, false); },
        [&] { other.Translate({0, 1, 0}); },
    };
    for (std::size_t i = 0; i < std::size(moves); ++i) {
        SCOPED_TRACE(i);
        child.SetPosition({0, 0, 0});  // reads the parent's inverse before the move
        moves[i]();
        child.SetPosition(target);
        ExpectNear(child.Position(), target);
        EXPECT_TRUE(child.Parent()->WorldToLocalMatrix() == glm::inverse(child.Parent()->LocalToWorldMatrix()));
    }
}

TEST(Transform, WorldPosesHoldWhateverWasReadBetweenMoves)
{
    // A moved transform skips its children while they are all known stale: after any order of moves and
    // reads, every world pose must still be the product of the locals up its chain.
    rolvand::testing::TestWorld world;
    Transform& root = SceneObject::Create("root").GetTransform();
    Transform& a = SceneObject::Create("a", &root).GetTransform();
    Transform& b = SceneObject::Create("b", &root).GetTransform();
    Transform& g = SceneObject::Create("g", &a).GetTransform();
    Transform& loose = SceneObject::Create("loose").GetTransform();
    a.SetLocalPosition({1, 0, 0});
    b.SetLocalPosition({0, 0, 1});
    g.SetLocalPosition({0, 2, 0});
    Transform* const all[] = {&root, &a, &b, &g, &loose};
    const auto expected = [](const Transform& t) {
        glm::mat4 m(1.0f);
        for (const Transform* p = &t; p; p = p->Parent())
            m = glm::translate(glm::mat4(1.0f), p->LocalPosition()) * glm::mat4_cast(p->LocalRotation()) *
                glm::scale(glm::mat4(1.0f), p->LocalScale()) * m;
        return glm::vec3(m[3]);
    };
    float step = 0.0f;
    const std::function<void()> steps[] = {
        [&] { root.SetPosition({step, 0, 0}); },
        [&] { (void)g.Position(); },
        [&] { (void)a.Position(); },
        [&] { (void)b.Position(); },
        [&] { root.SetEulerAngles({0, 30 * step, 0}); },
        [&] { a.SetLocalPosition({1, step, 0}); },
        [&] { loose.SetParent(&g, false); },
        [&] { loose.SetParent(&root, true); },
        [&] { loose.SetParent(nullptr, true); },
        [&] { (void)loose.Position(); },
    };
    // Every pair of steps, each followed by a move of the root and a read of one transform.
    for (std::size_t i = 0; i < std::size(steps); ++i)
        for (std::size_t j = 0; j < std::size(steps); ++j) {
            SCOPED_TRACE(testing::Message() << i << ", " << j);
            step += 1.0f;
            steps[i]();
            steps[j]();
            root.SetPosition({0, 0, step});
            (void)all[(i + j) % std::size(all)]->Position();
            root.SetLocalRotation(glm::angleAxis(0.1f * step, glm::vec3(0, 1, 0)));
            for (const Transform* t : all)
                ExpectNear(t->Position(), expected(*t));
        }
}
