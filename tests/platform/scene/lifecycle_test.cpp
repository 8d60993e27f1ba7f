/*
 * Checks which lifecycle hooks a scene calls on its behaviours, and in what order. A recording
 * behaviour appends a line per hook to one global list, and the fixture empties that list before a
 * test runs and owns the world that steps the frames. Most checks compare the whole list with an
 * exact sequence, so an extra, missing or moved hook fails as surely as a wrong one. Callbacks on
 * the recorder let a test create or destroy objects from inside a running hook. Delayed
 * destruction and reparenting are judged by references and poses instead of the list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/time.h"
#include "platform/scene/world.h"
#include "tests/support/test_world.h"

using namespace platform;
using rolvand::testing::TestWorld;

namespace {

// Kept outside the recorders so that the line written by OnDestroy can still be read after the
// component is gone.
std::vector<std::string> g_calls;

// Writes every hook it gets, with its object's name, to g_calls.
class Recorder : public Behaviour {
public:
    // Runs after the hook's own line is written, so the lines it causes come behind "frame" in the
    // list.
    std::function<void(Recorder&)> onFrame;
    std::function<void(Recorder&)> onStart;

protected:
    void OnCreate() override { Note("create"); }
    void OnEnable() override { Note("enable"); }
    void OnStart() override
    {
        Note("start");
        // Calling an empty std::function throws, and most recorders set no callback.
        if (onStart)
            onStart(*this);
    }
    void OnFrame() override
    {
        Note("frame");
        if (onFrame)
            onFrame(*this);
    }
    void OnLateFrame() override { Note("late"); }
    void OnDisable() override { Note("disable"); }
    void OnDestroy() override { Note("destroy"); }

private:
    void Note(const char* hook) { g_calls.push_back(Owner().Name() + ":" + hook); }
};

class Lifecycle : public ::testing::Test {
protected:
    // Drops lines that the teardown of an earlier test's world may have left in the global list.
    void SetUp() override { g_calls.clear(); }
    TestWorld world;
};

}  // namespace

TEST_F(Lifecycle, CreateEnableStartThenFrameAndLateFrame)
{
    SceneObject::Create("a").AddComponent<Recorder>();
    // Create and enable run inside AddComponent, before any step; only start waits for a frame.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a:create", "a:enable"}));
    world.Step();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a:create", "a:enable", "a:start", "a:frame", "a:late"}));
}

TEST_F(Lifecycle, ObjectMadeDuringAFrameStepsFromTheNextFrameAndStartsFirst)
{
    Recorder& a = SceneObject::Create("a").AddComponent<Recorder>();
    a.onFrame = [](Recorder& self) {
        // Limits the spawn to the first step. Without this the second step would make another "b"
        // and add its lines to the list.
        if (Time::FrameCount() == 1)
            SceneObject::Create("b").AddComponent<Recorder>();
    };
    world.Step();
    // "b" appears while the late pass is still to come, yet gets no late call in this frame.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a:create", "a:enable", "a:start", "a:frame", "b:create", "b:enable",
                           "a:late"}));
    g_calls.clear();
    world.Step();
    // Starts run ahead of the whole frame pass, so "b" starts before the older "a" gets its frame.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"b:start", "a:frame", "b:frame", "a:late", "b:late"}));
}

TEST_F(Lifecycle, ObjectMadeInOnStartTakesPartInTheSameFrame)
{
    Recorder& a = SceneObject::Create("a").AddComponent<Recorder>();
    // The start pass also takes in components added while it runs, unlike the frame pass in the
    // test above.
    a.onStart = [](Recorder&) { SceneObject::Create("b").AddComponent<Recorder>(); };
    world.Step();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a:create", "a:enable", "a:start", "b:create", "b:enable", "b:start",
                           "a:frame", "b:frame", "a:late", "b:late"}));
}

TEST_F(Lifecycle, InactiveObjectIsCreatedOnFirstActivationOnly)
{
    SceneObject& o = SceneObject::Create("a");
    // Must come before AddComponent, which would otherwise run create and enable at once.
    o.SetActive(false);
    o.AddComponent<Recorder>();
    world.Step();
    EXPECT_TRUE(g_calls.empty());
    o.SetActive(true);
    o.SetActive(false);
    o.SetActive(true);
    // The first activation gives create and enable, the deactivation gives disable, and the second
    // activation gives enable alone.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a:create", "a:enable", "a:disable", "a:enable"}));
}

TEST_F(Lifecycle, DeactivatingAParentDisablesTheWholeTreeAndFindSkipsIt)
{
    SceneObject& parent = SceneObject::Create("p");
    // Only the child has a recorder, so its disable line proves that the parent's change reached
    // down the tree.
    SceneObject::Create("c", &parent.GetTransform()).AddComponent<Recorder>();
    world.Step();
    g_calls.clear();
    parent.SetActive(false);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"c:disable"}));
    EXPECT_EQ(FindObjectOfType<Recorder>(), nullptr);
    // The true argument takes in inactive objects, which shows that the component still exists and
    // the search above merely skipped it.
    EXPECT_NE(parent.GetComponentInChildren<Recorder>(true), nullptr);
    world.Step();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"c:disable"}));
}

TEST_F(Lifecycle, DestroyWaitsForTheEndOfTheFrameAndRefsThenReadAbsent)
{
    SceneObject& o = SceneObject::Create("a");
    Ref<Recorder> recorder = o.AddComponent<Recorder>();
    Ref<SceneObject> object = o;
    // The object is destroyed from within its own frame hook. It still gets its late call, and
    // disable and destroy follow after that.
    recorder->onFrame = [](Recorder& self) { Destroy(self.Owner()); };
    world.Step();
    EXPECT_FALSE(object);
    EXPECT_FALSE(recorder);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a:create", "a:enable", "a:start", "a:frame", "a:late", "a:disable",
                           "a:destroy"}));
}

TEST_F(Lifecycle, DestroyAfterADelay)
{
    SceneObject& o = SceneObject::Create("a");
    Ref<SceneObject> ref = o;
    Destroy(o, 0.5f);
    // 0.45 s is short of the 0.5 s delay and the next 0.1 s brings the total to 0.55 s, so neither
    // check sits on the exact limit.
    world.StepSeconds(0.45f);
    EXPECT_TRUE(ref);
    world.StepSeconds(0.1f);
    EXPECT_FALSE(ref);
}

TEST_F(Lifecycle, DisabledBehaviourIsNotSteppedButKeepsItsObject)
{
    Recorder& r = SceneObject::Create("a").AddComponent<Recorder>();
    world.Step();
    r.SetEnabled(false);
    // Throws away the setup lines and the disable line, leaving only what the next step adds.
    g_calls.clear();
    world.Step();
    EXPECT_TRUE(g_calls.empty());
    r.SetEnabled(true);
    world.Step();
    // Enabling again does not repeat start, which already ran in the first step.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a:enable", "a:frame", "a:late"}));
}

TEST_F(Lifecycle, DestroyingAComponentRunsItsHooksAndLeavesTheObject)
{
    SceneObject& o = SceneObject::Create("a");
    Recorder& r = o.AddComponent<Recorder>();
    Destroy(r);
    world.Step();
    EXPECT_EQ(o.GetComponent<Recorder>(), nullptr);
    // Only the last line is compared, so the test does not fix which hooks run between the Destroy
    // call and the removal.
    EXPECT_EQ(g_calls.back(), "a:destroy");
}

TEST_F(Lifecycle, ReparentingKeepsTheWorldPose)
{
    SceneObject& parent = SceneObject::Create("p");
    parent.GetTransform().SetPosition({10, 0, 0});
    parent.GetTransform().SetEulerAngles({0, 90, 0});
    parent.GetTransform().SetLocalScale(glm::vec3(2.0f));
    SceneObject& child = SceneObject::Create("c");
    child.GetTransform().SetPosition({10, 0, 4});
    // With true, the local values are recomputed to hold the world pose. The world offset (0, 0,
    // 4) under a 90 degree turn and a scale of 2 becomes local (-2, 0, 0), and the local scale
    // becomes 0.5. Keeping the old local values would put the child at (18, 0, -20).
    child.GetTransform().SetParent(&parent.GetTransform(), true);
    const glm::vec3 p = child.GetTransform().Position();
    EXPECT_NEAR(p.x, 10, 1e-4);
    EXPECT_NEAR(p.z, 4, 1e-4);
    EXPECT_NEAR(child.GetTransform().LossyScale().x, 1, 1e-4);
    EXPECT_EQ(parent.GetTransform().Find("c"), &child.GetTransform());
}
