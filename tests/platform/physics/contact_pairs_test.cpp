/*
 * Plays short physics scenes and compares the contact callbacks they cause with an exact list,
 * order and count included. In a table case, `play` builds the objects, attaches recorders that
 * write to the log, and steps the world between changes; the parameterised test then compares that
 * log with `expected`. Moves made through transforms are noticed when the world steps, so steps
 * come before and after a change. Two further tests check that runs repeat exactly and what a
 * collision contact carries.
 */
#include <gtest/gtest.h>

#include "platform/physics/physics_world.h"
#include "platform/scene/world.h"
#include "tests/platform/physics/physics_scene.h"
#include "tests/support/test_world.h"

namespace rolvand::testing {
namespace {

using platform::SceneObject;

constexpr float STEP = 0.02f;

// One scene with its expected outcome. `play` gets a new world and an empty log, and must attach a
// recorder to an object for its callbacks to show up.
struct PairCase {
    const char* name;
    std::function<void(TestWorld&, EventLog&)> play;
    // In the order the callbacks arrive; an empty list states that nothing may be reported.
    EventLog expected;
};

// A kinematic body carrying a trigger sphere, moved by code: the way agents and the held ball move.
SceneObject& KinematicTrigger(const char* name, glm::vec3 at, int layer = 0)
{
    SceneObject& o = Placed(name, at, layer);
    AddBody(o, true);
    AddSphere(o, 0.5f, true);
    return o;
}

const PairCase PAIR_CASES[] = {
    {"dynamic body falls into a static trigger",
        [](TestWorld& w, EventLog& log) {
            // The sphere's centre starts at 2 and the box spans y -0.5 to 0.5, so the ball enters
            // at a height of 1 and is out below -1.
            SceneObject& a = Placed("A", {0, 2, 0}, 0);
            AddBody(a);
            AddSphere(a, 0.5f);
            Record(a, log);
            SceneObject& b = Placed("B", {0, 0, 0}, 0);
            AddBox(b, {4, 1, 4}, true);
            Record(b, log);
            w.StepSeconds(1.5f);  // through the trigger and out below it
        },
        {"A:TriggerEnter(B)", "B:TriggerEnter(A)", "A:TriggerExit(B)", "B:TriggerExit(A)"}},
    {"kinematic trigger meets a static solid and leaves it",
        [](TestWorld& w, EventLog& log) {
            SceneObject& a = KinematicTrigger("A", {-5, 0, 0});
            Record(a, log);
            SceneObject& b = Placed("B", {0, 0, 0}, 0);
            AddBox(b, {1, 1, 1});
            Record(b, log);
            // Steps while the two are still apart, so that the later enter comes from the move and
            // not from the starting positions.
            w.Step(2);
            a.GetTransform().SetPosition({0, 0, 0});
            w.Step(2);
            // Jumps from full overlap to well clear of the box; the exit must be reported without
            // any gradual parting.
            a.GetTransform().SetPosition({5, 0, 0});
            w.Step(2);
        },
        {"A:TriggerEnter(B)", "B:TriggerEnter(A)", "A:TriggerExit(B)", "B:TriggerExit(A)"}},
    {"kinematic solid meets a static trigger",
        [](TestWorld& w, EventLog& log) {
            SceneObject& a = Placed("A", {-5, 0, 0}, 0);
            AddBody(a, true);
            AddBox(a, {1, 1, 1});
            Record(a, log);
            SceneObject& b = Placed("B", {0, 0, 0}, 0);
            AddSphere(b, 1.0f, true);
            Record(b, log);
            w.Step(30);  // long enough for Bullet to put things to sleep
            // The move must be noticed even after a long rest. The case ends while they overlap,
            // so no exits are expected.
            a.GetTransform().SetPosition({0, 0, 0});
            w.Step(2);
        },
        {"A:TriggerEnter(B)", "B:TriggerEnter(A)"}},
    {"static colliders moved into each other never meet",
        [](TestWorld& w, EventLog& log) {
            SceneObject& a = Placed("A", {-5, 0, 0}, 0);
            AddSphere(a, 0.5f, true);
            Record(a, log);
            SceneObject& b = Placed("B", {0, 0, 0}, 0);
            AddBox(b, {1, 1, 1});
            Record(b, log);
            w.Step(2);
            // The sphere now sits inside the box, but neither object has a Rigidbody, and a pair
            // of two static colliders reports nothing.
            a.GetTransform().SetPosition({0, 0, 0});
            w.Step(5);
        },
        {}},
    {"two dynamic solids collide",
        [](TestWorld& w, EventLog& log) {
            SceneObject& a = Placed("A", {-2, 0, 0}, 0);
            // Without gravity both stay on the x axis. The surfaces start 3 apart and close at 10
            // per second, so they meet after about 0.3 seconds, leaving time to part.
            AddBody(a, false, false).SetVelocity({5, 0, 0});
            AddSphere(a, 0.5f);
            Record(a, log);
            SceneObject& b = Placed("B", {2, 0, 0}, 0);
            AddBody(b, false, false).SetVelocity({-5, 0, 0});
            AddSphere(b, 0.5f);
            Record(b, log);
            w.StepSeconds(1.0f);  // they meet, bounce and part
        },
        {"A:CollisionEnter(B)", "B:CollisionEnter(A)", "A:CollisionExit(B)", "B:CollisionExit(A)"}},
    {"a disabled collider leaves its pairs and enters again when enabled",
        [](TestWorld& w, EventLog& log) {
            SceneObject& a = KinematicTrigger("A", {0, 0, 0});
            Record(a, log);
            SceneObject& b = Placed("B", {0, 0, 0}, 0);
            AddBox(b, {1, 1, 1});
            Record(b, log);
            w.Step(2);
            // Only the collider goes; its object stays active and is therefore still told of the
            // exit.
            a.GetComponent<platform::SphereCollider>()->SetEnabled(false);
            w.Step(2);
            a.GetComponent<platform::SphereCollider>()->SetEnabled(true);
            w.Step(2);
        },
        {"A:TriggerEnter(B)", "B:TriggerEnter(A)", "A:TriggerExit(B)", "B:TriggerExit(A)", "A:TriggerEnter(B)",
            "B:TriggerEnter(A)"}},
    {"a deactivated object leaves its pairs; the other side is told",
        [](TestWorld& w, EventLog& log) {
            SceneObject& a = KinematicTrigger("A", {0, 0, 0});
            Record(a, log);
            SceneObject& b = Placed("B", {0, 0, 0}, 0);
            AddBox(b, {1, 1, 1});
            Record(b, log);
            w.Step(2);
            // Unlike a disabled collider, an inactive object hears nothing, so A's own exit is
            // absent from the list while B's is there.
            a.SetActive(false);
            w.Step(2);
            a.SetActive(true);
            w.Step(2);
        },
        {"A:TriggerEnter(B)", "B:TriggerEnter(A)", "B:TriggerExit(A)", "A:TriggerEnter(B)", "B:TriggerEnter(A)"}},
    {"layer 8 to 12 and back, with 8 and 12 kept apart",
        [](TestWorld& w, EventLog& log) {
            // Set before the objects exist. Layer 12 still meets itself, so the pair begins.
            platform::Physics::SetLayersCollide(8, 12, false);
            SceneObject& a = KinematicTrigger("A", {0, 0, 0}, 12);
            Record(a, log);
            SceneObject& b = Placed("B", {0, 0, 0}, 12);
            AddBox(b, {1, 1, 1});
            Record(b, log);
            w.Step(2);
            // Changing layer ends a pair that still overlaps, with exits on both sides; going back
            // to 12 starts it anew.
            a.SetLayer(8);
            w.Step(2);
            a.SetLayer(12);
            w.Step(2);
        },
        {"A:TriggerEnter(B)", "B:TriggerEnter(A)", "A:TriggerExit(B)", "B:TriggerExit(A)", "A:TriggerEnter(B)",
            "B:TriggerEnter(A)"}},
    {"a collider destroyed at once in its own enter callback",
        [](TestWorld& w, EventLog& log) {
            SceneObject& a = KinematicTrigger("A", {0, 0, 0});
            // The recorder writes its line before it runs OnEnter, which is why A's enter is
            // logged although its collider dies here.
            Record(a, log).OnEnter = [](ContactRecorder& self, platform::Collider&) {
                platform::DestroyImmediate(*self.Owner().GetComponent<platform::SphereCollider>());
            };
            SceneObject& b = Placed("B", {0, 0, 0}, 0);
            AddBox(b, {1, 1, 1});
            Record(b, log);
            // More steps than the enter needs, to show that no late exit follows for the destroyed
            // collider.
            w.Step(3);
        },
        // B's turn is skipped: the pair is gone before it is told.
        {"A:TriggerEnter(B)"}},
    {"an object destroyed in its own enter callback leaves with the frame",
        [](TestWorld& w, EventLog& log) {
            SceneObject& a = KinematicTrigger("A", {0, 0, 0});
            // Destroy waits, unlike DestroyImmediate above, so B still gets its enter. When A then
            // goes, B is told of no exit, which differs from deactivation.
            Record(a, log).OnEnter = [](ContactRecorder& self, platform::Collider&) { platform::Destroy(self.Owner()); };
            SceneObject& b = Placed("B", {0, 0, 0}, 0);
            AddBox(b, {1, 1, 1});
            Record(b, log);
            w.Step(3);
            EXPECT_EQ(platform::FindObject("A"), nullptr);
        },
        {"A:TriggerEnter(B)", "B:TriggerEnter(A)"}},
    {"a callback that deactivates the other side",
        [](TestWorld& w, EventLog& log) {
            SceneObject& a = KinematicTrigger("A", {0, 0, 0});
            // B is inactive before its turn, so it gets neither enter nor exit, while A, still
            // active, is told that B left.
            Record(a, log).OnEnter = [](ContactRecorder&, platform::Collider& other) { other.Owner().SetActive(false); };
            SceneObject& b = Placed("B", {0, 0, 0}, 0);
            AddBox(b, {1, 1, 1});
            Record(b, log);
            w.Step(3);
        },
        {"A:TriggerEnter(B)", "A:TriggerExit(B)"}},
    {"a body tumbling about inside a turned trigger box is in it until it leaves",
        [](TestWorld& w, EventLog& log) {
            // Turned by 45 degrees, the 6-wide box has a corner at x = 3 × √2 = 4.24. At 1.5 per
            // second for 4 seconds the body goes from -1 to about 5, past that corner even with
            // its own half diagonal of 0.35.
            SceneObject& a = Placed("A", {-1, 0, 0}, 0);
            platform::Rigidbody& body = AddBody(a, false, false);
            body.SetVelocity({1.5f, 0, 0});
            body.SetAngularVelocity({0, 3, 2});
            AddBox(a, {0.4f, 0.4f, 0.4f});
            Record(a, log);
            SceneObject& b = Placed("B", {0, 0, 0}, 0);
            b.GetTransform().SetRotation(glm::quat(glm::vec3(0, glm::radians(45.0f), 0)));
            AddBox(b, {6, 6, 6}, true);
            Record(b, log);
            w.StepSeconds(4.0f);  // through the middle and out past the far corner
            // Stops the body, so that from here on it is where the loop puts it.
            body.SetVelocity({0, 0, 0});
            body.SetAngularVelocity({0, 0, 0});
            const glm::vec3 middle(0, 0, 0);
            // The turned face lies 3 from the centre along this diagonal and the point 3.54, so
            // the small box is outside however it is turned. A test of axis-aligned bounds, which
            // reach 4.24, would still call it inside.
            const glm::vec3 pastTheFace(2.5f, 0, 2.5f);  // within the box's unturned bounds, out of the box
            // Enter, exit, enter: the last three pairs of lines in the list. The flight gave the
            // first two.
            for (glm::vec3 at : {middle, pastTheFace, middle}) {
                a.GetTransform().SetPosition(at);
                w.Step(3);
            }
        },
        {"A:TriggerEnter(B)", "B:TriggerEnter(A)", "A:TriggerExit(B)", "B:TriggerExit(A)", "A:TriggerEnter(B)",
            "B:TriggerEnter(A)", "A:TriggerExit(B)", "B:TriggerExit(A)", "A:TriggerEnter(B)", "B:TriggerEnter(A)"}},
    {"a collider on a child tells its own object and its body's object once each",
        [](TestWorld& w, EventLog& log) {
            SceneObject& body = Placed("Body", {-5, 0, 0}, 0);
            AddBody(body, true);
            Record(body, log);
            // The child has no Rigidbody of its own, so its sphere belongs to the parent's body,
            // and both objects are told.
            SceneObject& child = SceneObject::Create("Child", &body.GetTransform());
            // One unit along z from its parent, so moving the body to the origin brings the sphere
            // onto B at (0, 0, 1).
            child.GetTransform().SetLocalPosition({0, 0, 1});
            AddSphere(child, 0.5f, true);
            Record(child, log);
            SceneObject& b = Placed("B", {0, 0, 1}, 0);
            // B has no recorder, which keeps its side out of the log.
            AddBox(b, {1, 1, 1});
            w.Step(2);
            body.GetTransform().SetPosition({0, 0, 0});
            w.Step(2);
        },
        {"Child:TriggerEnter(B)", "Body:TriggerEnter(B)"}},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in PairCase's namespace.
// Without it a failure would not show the case by name.
void PrintTo(const PairCase& c, std::ostream* os) { *os << c.name; }

class ContactPairs : public ::testing::TestWithParam<PairCase> {};

TEST_P(ContactPairs, ReportsEntersAndExitsAsExpected)
{
    TestWorld world(STEP);
    EventLog log;
    GetParam().play(world, log);
    EXPECT_EQ(log, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Physics, ContactPairs, ::testing::ValuesIn(PAIR_CASES),
    [](const ::testing::TestParamInfo<PairCase>& info) {
        // Test names may hold letters, digits and underscores, so other characters become '_':
        // "static solid" gives "static_solid". Case names must still differ after this, since
        // GoogleTest rejects duplicates.
        std::string name;
        // isalnum is undefined for negative values, hence the cast to unsigned char.
        for (const char* c = info.param.name; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

TEST(ContactPairs, SameSceneGivesSameEventsInSameOrder)
{
    // Builds and tears down a whole world per call, so the second run starts from nothing the
    // first one left.
    auto play = [] {
        TestWorld world(STEP);
        EventLog log;
        SceneObject& floor = Placed("Floor", {0, -0.5f, 0}, 0);
        AddBox(floor, {40, 1, 40});
        Record(floor, log);
        for (int i = 0; i < 6; ++i) {
            // Neighbours are 0.7 apart in x but 0.8 wide, so balls can hit one another as well as
            // the floor, which gives the order of events something to get wrong.
            SceneObject& ball = Placed(("Ball" + std::to_string(i)).c_str(), {i * 0.7f - 2.0f, 1.0f + i * 0.9f, 0}, 0);
            AddBody(ball);
            AddSphere(ball, 0.4f);
            Record(ball, log);
        }
        world.StepSeconds(3.0f);
        return log;
    };
    const EventLog first = play();
    // Six landings with two enters each make 12. Without this check, two empty logs would pass as
    // equal.
    EXPECT_GE(first.size(), 12u);
    EXPECT_EQ(first, play());
}

TEST(ContactPairs, CollisionContactCarriesPointsNormalAndBody)
{
    TestWorld world(STEP);
    struct Catcher final : platform::Behaviour {
        std::vector<platform::Contact> got;
        // Keeps a copy, because the contact is examined after the step that delivered it.
        void OnCollisionEnter(const platform::Contact& c) override { got.push_back(c); }
    };
    SceneObject& ball = Placed("Ball", {0, 1, 0}, 0);
    auto& body = AddBody(ball);
    AddSphere(ball, 0.5f);
    auto& catcher = ball.AddComponent<Catcher>();
    SceneObject& floor = Placed("Floor", {0, -0.5f, 0}, 0);
    AddBox(floor, {10, 1, 10});
    // Gives up after 200 steps. The assertion also guards front() below against an empty list.
    ASSERT_TRUE(world.StepUntil([&] { return !catcher.got.empty(); }, 200));
    const platform::Contact& c = catcher.got.front();
    EXPECT_EQ(&c.other->Owner(), &floor);
    // The floor is a bare static collider, so there is no body to name.
    EXPECT_EQ(c.otherRigidbody, nullptr);
    ASSERT_FALSE(c.points.empty());
    EXPECT_GT(c.points[0].normal.y, 0.9f);  // from the floor toward the ball
    EXPECT_NEAR(c.points[0].point.y, 0.0f, 0.1f);
    EXPECT_LT(c.relativeVelocity.y, -1.0f);  // the ball was falling onto it
    world.Step(30);
    // The radius is 0.5 and the floor's top is at 0, so a resting ball has its centre at 0.5.
    EXPECT_NEAR(body.Position().y, 0.5f, 0.05f);  // and rests on it
}

}  // namespace
}  // namespace rolvand::testing
