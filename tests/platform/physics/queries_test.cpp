#include <gtest/gtest.h>

#include "platform/physics/physics_world.h"
#include "platform/scene/world.h"
#include "tests/platform/physics/physics_scene.h"
#include "tests/support/test_world.h"

namespace rolvand::testing {
namespace {

using platform::FindObject;
using platform::Physics;
using platform::RaycastHit;
using platform::SceneObject;

constexpr float STEP = 0.02f;

// Along +z from the origin: a trigger at 1, a plain box (layer 0) at 3, the ground (layer 13) at 5 and,
// on a body, a child box on layer 10 at 7 (its parent's box sits off the ray).
struct RayScene {
    RayScene()
    {
        AddBox(Placed("Trigger", {0, 0, 1.5f}, 0), {1, 1, 1}, true);
        AddBox(Placed("Plain", {0, 0, 3.5f}, 0), {1, 1, 1});
        AddBox(Placed("Ground", {0, 0, 5.5f}, 13), {1, 1, 1});
        SceneObject& body = Placed("Body", {5, 0, 7.5f}, 0);
        AddBody(body, true);
        AddBox(body, {1, 1, 1});
        SceneObject& child = SceneObject::Create("Child", &body.GetTransform());
        child.SetLayer(10);
        child.GetTransform().SetPosition({0, 0, 7.5f});
        AddBox(child, {1, 1, 1});
    }
};

TEST(Raycast, MasksLengthsAndTriggersPickTheHit)
{
    struct Case {
        const char* name;
        int mask;
        float length;
        bool triggers;
        const char* hit;  // null: no hit
        float distance;
    };
    const Case cases[] = {
        {"everything but triggers", Physics::ALL_LAYERS, 100, false, "Plain", 3},
        {"triggers when asked", Physics::ALL_LAYERS, 100, true, "Trigger", 1},
        {"mask 8192 sees layer 13 only", 8192, 100, false, "Ground", 5},
        {"too short for the ground", 8192, 4.9f, false, nullptr, 0},
        {"just long enough", 8192, 5.05f, false, "Ground", 5},
        {"a body's child on its own layer", 1 << 10, 100, false, "Child", 7},
        {"no layer", 0, 100, true, nullptr, 0},
    };
    TestWorld world(STEP);
    RayScene scene;
    world.Step();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RaycastHit hit;
        const bool found = Physics::Raycast({0, 0, 0}, {0, 0, 2}, hit, c.length, c.mask, c.triggers);
        ASSERT_EQ(found, c.hit != nullptr);
        if (!found)
            continue;
        EXPECT_EQ(hit.collider->Owner().Name(), c.hit);
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        EXPECT_NEAR(hit.point.z, c.distance, 1e-3f);
        EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
        const bool onBody = std::string(c.hit) == "Child";
        EXPECT_EQ(hit.rigidbody != nullptr, onBody);
        if (onBody) {
            EXPECT_EQ(&hit.rigidbody->Owner(), FindObject("Body"));
        }
    }
}

TEST(Raycast, SeesChangesMadeByCodeInTheSameFrame)
{
    TestWorld world(STEP);
    RayScene scene;
    world.Step();
    FindObject("Plain")->SetActive(false);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100));
    EXPECT_EQ(hit.collider->Owner().Name(), "Ground");

    world.Step();  // a new frame: moved transforms are picked up by the next query
    FindObject("Ground")->GetTransform().SetPosition({0, 0, 9.5f});
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, 8192));
    EXPECT_NEAR(hit.distance, 9.0f, 1e-3f);
}

TEST(Raycast, SeesCollidersMovedByAncestorsAndNewParents)
{
    TestWorld world(STEP);
    SceneObject& holder = Placed("Holder", {0, 0, 0}, 0);
    SceneObject& box = SceneObject::Create("Box", &holder.GetTransform());
    box.GetTransform().SetLocalPosition({0, 0, 3.5f});
    platform::BoxCollider& collider = AddBox(box, {1, 1, 1});
    SceneObject& other = Placed("Other", {0, 0, 6}, 0);
    SceneObject& bone = Placed("Bone", {9, 9, 9}, 0);  // nothing of physics on or below it
    world.Step();
    RaycastHit hit;
    const auto distance = [&] {
        return Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100) ? hit.distance : -1.0f;
    };
    ASSERT_NEAR(distance(), 3.0f, 1e-3f);

    holder.GetTransform().SetPosition({0, 0, 2});  // the grandparent of nothing but the box's own object
    EXPECT_NEAR(distance(), 5.0f, 1e-3f);

    world.Step();
    box.GetTransform().SetParent(&other.GetTransform(), false);  // now 3.5 past the other's 6
    EXPECT_NEAR(distance(), 9.0f, 1e-3f);
    other.GetTransform().SetPosition({0, 0, 1});
    EXPECT_NEAR(distance(), 4.0f, 1e-3f);
    holder.GetTransform().SetPosition({0, 0, 20});  // no longer above the box
    EXPECT_NEAR(distance(), 4.0f, 1e-3f);

    // A change to the component itself, made while only unrelated transforms moved, is seen too.
    world.Step();
    collider.Size = {1, 1, 3};
    bone.GetTransform().SetPosition({9, 9, 8});
    EXPECT_NEAR(distance(), 3.0f, 1e-3f);
    box.SetLayer(10);
    bone.GetTransform().SetPosition({9, 9, 7});
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100, 1));
}

// A trigger rides on a kinematic body that code moves, as a chaser's capsule does. Queries that cannot hit
// triggers may come between the move and the queries that can; each of those, and the step, finds the trigger
// where its body stands now.
TEST(Raycast, TriggersOnAMovedBodyStandWhereTheBodyIs)
{
    TestWorld world(STEP);
    AddBox(Placed("Plain", {0, 0, 9.5f}, 0), {1, 1, 1});
    SceneObject& mover = Placed("Mover", {5, 0, 3.5f}, 0);
    AddBody(mover, true, false);
    AddBox(mover, {1, 1, 1}, true).Center = {0, 0, 1};  // off its object's origin
    SceneObject& sensor = Placed("Sensor", {-5, 0, 0}, 0);
    AddBody(sensor, true, false);
    AddBox(sensor, {1, 1, 1}, true);
    EventLog log;
    Record(sensor, log);
    world.Step();
    RaycastHit hit;
    const auto triggerAt = [&] {
        return Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, Physics::ALL_LAYERS, true) ? hit.distance : -1.0f;
    };

    mover.GetTransform().SetPosition({0, 0, 2.5f});  // its trigger now spans 3..4 on the ray
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100));
    EXPECT_EQ(hit.collider->Owner().Name(), "Plain");
    EXPECT_NEAR(triggerAt(), 3.0f, 1e-3f);

    world.Step();
    mover.GetTransform().SetPosition({0, 0, 4.5f});
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100));
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 5.5f}, 0.3f).size(), 1u);
    EXPECT_NEAR(triggerAt(), 5.0f, 1e-3f);

    // Moved onto the sensor with only a plain ray after: the step meets it there.
    mover.GetTransform().SetPosition({-5, 0, -1});
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100));
    world.Step();
    EXPECT_EQ(log, (EventLog{"Sensor:TriggerEnter(Mover)"}));
}

// Triggers on a turned body keep their turned shape; an upright capsule or a sphere looks the same unturned.
// Rays along +z at height 1.5, an offset `x` from the trigger's axis, find the trigger exactly where its shape is.
TEST(Raycast, TriggersOnATurnedBodyAreHitWhereTheirShapeIs)
{
    struct Case {
        const char* name;
        int shape;  // 0 box 2 x 0.6 x 0.6, 1 upright capsule r 0.5, 2 capsule along x, 3 sphere r 0.5
        glm::quat turn;
        float x;
        bool hit;
    };
    const glm::quat yaw45 = glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 1, 0));
    const glm::quat yaw90 = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    const glm::quat tipped = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1));
    const Case cases[] = {
        {"a box turned a quarter, across its narrow side", 0, yaw90, 0.2f, true},
        {"a box turned a quarter, beyond its narrow side", 0, yaw90, 0.6f, false},
        {"an upright capsule turned, inside", 1, yaw45, 0.45f, true},
        {"an upright capsule turned, outside", 1, yaw45, 0.55f, false},
        {"a capsule along x turned about y, along its length", 2, yaw45, 0.9f, true},
        {"a capsule along x turned a quarter, beside it", 2, yaw90, 0.9f, false},
        {"an upright capsule tipped onto its side", 1, tipped, 1.2f, true},
        {"a sphere turned, inside", 3, tipped * yaw45, 0.45f, true},
        {"a sphere turned, outside", 3, tipped * yaw45, 0.55f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld world(STEP);
        SceneObject& body = Placed("Body", {0, 1.5f, 5}, 0);
        AddBody(body, true, false);
        if (c.shape == 0) {
            AddBox(body, {2, 0.6f, 0.6f}, true);
        } else if (c.shape == 3) {
            AddSphere(body, 0.5f, true);
        } else {
            auto& capsule = body.AddComponent<platform::CapsuleCollider>();
            capsule.Radius = 0.5f;
            capsule.Height = 3.0f;
            capsule.Direction = c.shape == 1 ? 1 : 0;
            capsule.IsTrigger = true;
        }
        world.Step();
        body.GetTransform().SetRotation(c.turn);
        RaycastHit hit;
        EXPECT_EQ(Physics::Raycast({c.x, 1.5f, 0}, {0, 0, 1}, hit, 100, Physics::ALL_LAYERS, true), c.hit);
        world.Step();  // and as the step placed it
        EXPECT_EQ(Physics::Raycast({c.x, 1.5f, 0}, {0, 0, 1}, hit, 100, Physics::ALL_LAYERS, true), c.hit);
    }
}

TEST(Raycast, DegenerateRaysFindNothing)
{
    TestWorld world(STEP);
    RayScene scene;
    world.Step();
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 0}, 100));
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 0));
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, -5));
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, std::numeric_limits<float>::infinity()));
}

TEST(OverlapSphere, FindsCollidersItTouchesOnTheMask)
{
    TestWorld world(STEP);
    RayScene scene;
    world.Step();
    auto names = [](const std::vector<platform::Collider*>& found) {
        std::vector<std::string> out;
        for (auto* c : found)
            out.push_back(c->Owner().Name());
        return out;
    };
    EXPECT_EQ(names(Physics::OverlapSphere({0, 0, 2.5f}, 1.2f)), (std::vector<std::string>{"Trigger", "Plain"}));
    EXPECT_EQ(names(Physics::OverlapSphere({0, 0, 2.5f}, 1.2f, Physics::ALL_LAYERS, false)),
        (std::vector<std::string>{"Plain"}));
    EXPECT_EQ(names(Physics::OverlapSphere({0, 0, 4.5f}, 1.2f, 8192)), (std::vector<std::string>{"Ground"}));
    EXPECT_TRUE(Physics::OverlapSphere({0, 10, 0}, 1.0f).empty());
}

// Colliders follow their shape fields and their object's world scale as code changes them.
TEST(ColliderShape, GrowingShapesMeetWhatTheyDidNotMeetBefore)
{
    struct Case {
        const char* name;
        std::function<void(SceneObject&)> make;
        std::function<void(SceneObject&)> grow;
    };
    const Case cases[] = {
        {"sphere under a growing parent",
            [](SceneObject& o) {
                SceneObject& gfx = SceneObject::Create("Gfx", &o.GetTransform());
                AddSphere(gfx, 0.5f, true);
            },
            [](SceneObject& o) { o.GetTransform().SetLocalScale(glm::vec3(5.0f)); }},
        {"capsule made taller",
            [](SceneObject& o) {
                auto& c = o.AddComponent<platform::CapsuleCollider>();
                c.Direction = 0;
                c.IsTrigger = true;
            },
            [](SceneObject& o) { o.GetComponent<platform::CapsuleCollider>()->Height = 5.0f; }},
        {"box made larger", [](SceneObject& o) { AddBox(o, {1, 1, 1}, true); },
            [](SceneObject& o) { o.GetComponent<platform::BoxCollider>()->Size = {5, 1, 1}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld world(STEP);
        EventLog log;
        SceneObject& grower = Placed("Grower", {0, 0, 0}, 0);
        AddBody(grower, true);
        c.make(grower);
        Record(grower, log);
        AddBox(Placed("Wall", {2.2f, 0, 0}, 0), {0.4f, 4, 4});
        world.Step(3);
        EXPECT_TRUE(log.empty());
        c.grow(grower);
        world.Step(2);
        EXPECT_EQ(log, (EventLog{"Grower:TriggerEnter(Wall)"}));
    }
}

TEST(ColliderShape, BoundsAndClosestPointFollowTheTransform)
{
    TestWorld world(STEP);
    SceneObject& o = Placed("Capsule", {1, 2, 3}, 0);
    o.GetTransform().SetLocalScale({2, 2, 2});
    auto& capsule = o.AddComponent<platform::CapsuleCollider>();
    capsule.Radius = 0.5f;
    capsule.Height = 3.0f;
    capsule.Direction = 2;
    glm::vec3 min, max;
    capsule.WorldBounds(min, max);
    EXPECT_NEAR(max.z - min.z, 6.0f, 1e-4f);
    EXPECT_NEAR(max.x - min.x, 2.0f, 1e-4f);
    const glm::vec3 p = capsule.ClosestPoint({1, 10, 3});
    EXPECT_NEAR(p.y, 3.0f, 1e-4f);
    EXPECT_EQ(capsule.ClosestPoint({1, 2, 4}), glm::vec3(1, 2, 4));  // inside
}

}  // namespace
}  // namespace rolvand::testing
