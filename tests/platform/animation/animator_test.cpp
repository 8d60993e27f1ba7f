/*
 * Runs the Animator frame by frame against small controllers written as JSON in the tests, and
 * checks states, parameters, clocks and the pose left on the parts. The usual path is a TestWorld,
 * then a Rig whose controller text goes through Parse, then parameter calls and world.Step. The
 * world comes first and outlives the rig's use, because a Rig holds only references to its scene
 * objects. Frame counts are chosen so that state times come out exact, and many checks depend on
 * the very frame in which something happens.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>
#include <memory>
#include <cmath>
#include <string>

#include "platform/animation/animation_clip.h"
#include "platform/animation/animation_library.h"
#include "platform/animation/animator.h"
#include "platform/base/time.h"
#include "platform/scene/world.h"
#include "tests/support/test_world.h"

using platform::Animator;
using platform::AnimatorController;
using platform::SceneObject;

namespace {

// Sixteen frames a second keeps every clock on exact binary fractions.
constexpr float FRAME = 0.0625f;

// Each parse error becomes a test failure with its text, so a typing mistake in a test's JSON
// explains itself. The controller is handed back either way and may then be null.
std::shared_ptr<const AnimatorController> Parse(const std::string& text)
{
    platform::ContentErrors errors;
    auto controller = platform::AnimationLibrary::Instance().ParseController(text, "test.json", errors);
    for (const auto& e : errors)
        ADD_FAILURE() << e.ToString();
    return controller;
}

// A rig with one part, "Arm", under the animated root.
struct Rig {
    // Members are initialised in the order they are declared: the arm needs the root's transform
    // and the animator needs the root object. Moving these lines would use a reference before it
    // is bound.
    SceneObject& root = SceneObject::Create("Rig");
    SceneObject& arm = SceneObject::Create("Arm", &root.GetTransform());
    Animator& animator = root.AddComponent<Animator>();

    explicit Rig(const std::string& controller) : Rig(Parse(controller)) {}
    // Takes an already parsed controller, so that several rigs can run from one and the same
    // object.
    explicit Rig(std::shared_ptr<const AnimatorController> controller)
    {
        // Comes after the members are built, so the part "Arm" already exists when the animator
        // gets the controller whose tracks name it.
        animator.SetController(std::move(controller));
    }
};

// Ends in a comma, so another key has to follow in the object. The names A and B for states and B
// for a parameter do not clash; a condition looks up parameters, "from" and "to" look up states.
const char* const PARAMETERS = R"(
    "parameters": [
        {"name": "B", "type": "bool"}, {"name": "I", "type": "int"},
        {"name": "F", "type": "float"}, {"name": "T", "type": "trigger"}, {"name": "U", "type": "trigger"}
    ],)";

// Takes the transitions as JSON objects separated by commas, without the surrounding brackets. The
// first state listed, A, is the one the machine starts in. Neither state has a clip.
std::string TwoStates(const std::string& transitions)
{
    return std::string("{") + PARAMETERS + R"(
        "states": [{"name": "A"}, {"name": "B"}],
        "transitions": [)" + transitions + "]}";
}

}  // namespace

TEST(Animator, TransitionsFireOnEveryKindOfCondition)
{
    struct Case {
        const char* condition;
        std::function<void(Animator&)> set;
        bool fires;
        bool boolStartsTrue = false;  // so that a "false" condition does not hold from the start
    };
    // The numeric cases come in pairs on either side of the limit: with "greater" 2, a value of 3
    // fires and 2 itself does not, so the comparison is strict. The trigger pair shows that
    // setting U does not satisfy a condition on T.
    const Case cases[] = {
        {R"({"parameter": "B"})", [](Animator& a) { a.SetBool("B", true); }, true},
        {R"({"parameter": "B"})", [](Animator& a) { a.SetBool("B", false); }, false},
        {R"({"parameter": "B", "mode": "false"})", [](Animator& a) { a.SetBool("B", false); }, true, true},
        {R"({"parameter": "B", "mode": "false"})", [](Animator& a) { a.SetBool("B", true); }, false, true},
        {R"({"parameter": "I", "mode": "greater", "value": 2})", [](Animator& a) { a.SetInteger("I", 3); }, true},
        {R"({"parameter": "I", "mode": "greater", "value": 2})", [](Animator& a) { a.SetInteger("I", 2); }, false},
        {R"({"parameter": "I", "mode": "less", "value": 2})", [](Animator& a) { a.SetInteger("I", 1); }, true},
        {R"({"parameter": "I", "mode": "less", "value": 2})", [](Animator& a) { a.SetInteger("I", 2); }, false},
        {R"({"parameter": "I", "mode": "equals", "value": 3})", [](Animator& a) { a.SetInteger("I", 3); }, true},
        {R"({"parameter": "I", "mode": "equals", "value": 3})", [](Animator& a) { a.SetInteger("I", 4); }, false},
        {R"({"parameter": "I", "mode": "notEquals", "value": 2})", [](Animator& a) { a.SetInteger("I", 3); }, true},
        {R"({"parameter": "I", "mode": "notEquals", "value": 2})", [](Animator& a) { a.SetInteger("I", 2); }, false},
        {R"({"parameter": "F", "mode": "greater", "value": 0.5})", [](Animator& a) { a.SetFloat("F", 0.75f); }, true},
        {R"({"parameter": "F", "mode": "greater", "value": 0.5})", [](Animator& a) { a.SetFloat("F", 0.5f); }, false},
        {R"({"parameter": "F", "mode": "less", "value": 0.5})", [](Animator& a) { a.SetFloat("F", 0.25f); }, true},
        {R"({"parameter": "F", "mode": "less", "value": 0.5})", [](Animator& a) { a.SetFloat("F", 0.5f); }, false},
        {R"({"parameter": "T"})", [](Animator& a) { a.SetTrigger("T"); }, true},
        {R"({"parameter": "T"})", [](Animator& a) { a.SetTrigger("U"); }, false},
        // Every condition of a transition must hold.
        {R"({"parameter": "B"}, {"parameter": "I", "mode": "equals", "value": 1})",
            [](Animator& a) { a.SetBool("B", true); }, false},
        {R"({"parameter": "B"}, {"parameter": "I", "mode": "equals", "value": 1})",
            [](Animator& a) { a.SetBool("B", true); a.SetInteger("I", 1); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.condition);
        rolvand::testing::TestWorld world(FRAME);
        // Every case starts with its condition false.
        Rig rig(TwoStates(std::string(R"({"from": "A", "to": "B", "conditions": [)") + c.condition + "]}"));
        rig.animator.SetBool("B", c.boolStartsTrue);
        // The values 0.5 and 2 equal the limits of the "greater", "less" and "notEquals"
        // conditions, so none of those holds yet; "equals" asks for 3 or 1.
        rig.animator.SetFloat("F", 0.5f);
        rig.animator.SetInteger("I", 2);
        world.Step(2);
        // Proves the condition was false for two frames, so a later change of state can only come
        // from the call to set.
        ASSERT_EQ(rig.animator.GetCurrentStateName(), "A");
        c.set(rig.animator);
        // A single frame: the transition has to fire in the first update after the parameter
        // changes.
        world.Step();
        EXPECT_EQ(rig.animator.GetCurrentStateName(), c.fires ? "B" : "A");
        EXPECT_EQ(rig.animator.IsInState("B"), c.fires);
    }
}

TEST(Animator, TriggerFiresOneTransitionAndIsConsumed)
{
    rolvand::testing::TestWorld world(FRAME);
    // A -> B and B -> A on the same trigger: a trigger left set would bounce the machine back.
    Rig rig(TwoStates(R"({"from": "A", "to": "B", "conditions": [{"parameter": "T"}]},
                         {"from": "B", "to": "A", "conditions": [{"parameter": "T"}]})"));
    // Parameters can be addressed by this hash or by name; the test uses the hash both to set the
    // trigger and to ask for it.
    const int t = Animator::StringToHash("T");
    rig.animator.SetTrigger(t);
    world.Step();
    EXPECT_TRUE(rig.animator.IsInState("B"));
    EXPECT_FALSE(rig.animator.IsTriggerSet(t));
    // Gives the way back five frames to fire on a trigger that should be gone.
    world.Step(5);
    EXPECT_TRUE(rig.animator.IsInState("B"));
}

TEST(Animator, TriggerNoTransitionUsesStaysSetUntilUsedOrReset)
{
    const std::string controller = TwoStates(R"({"from": "A", "to": "B", "conditions": [{"parameter": "T"}]},
                                                {"from": "B", "to": "A", "conditions": [{"parameter": "U"}]})");
    {
        rolvand::testing::TestWorld world(FRAME);
        Rig rig(controller);
        rig.animator.SetTrigger("U");  // only B's way out uses it
        world.Step(10);
        EXPECT_TRUE(rig.animator.IsInState("A"));
        EXPECT_TRUE(rig.animator.IsTriggerSet(Animator::StringToHash("U")));
        rig.animator.SetTrigger("T");
        // U has been set all along, yet this frame ends in B and not back in A: one transition is
        // taken in the frame, and the second waits for the next.
        world.Step();
        EXPECT_TRUE(rig.animator.IsInState("B"));
        world.Step();
        EXPECT_TRUE(rig.animator.IsInState("A"));  // the waiting U was used at last
        EXPECT_FALSE(rig.animator.IsTriggerSet(Animator::StringToHash("U")));
    }
    {
        rolvand::testing::TestWorld world(FRAME);
        Rig rig(controller);
        rig.animator.SetTrigger("U");
        // Without the reset the waiting U would carry the machine from B back to A within the
        // three frames.
        rig.animator.ResetTrigger("U");
        rig.animator.SetTrigger("T");
        world.Step(3);
        EXPECT_TRUE(rig.animator.IsInState("B"));
    }
}

TEST(Animator, ExitTimeHoldsATransitionUntilTheClipGetsThere)
{
    rolvand::testing::TestWorld world(FRAME);
    // A one-second clip that does not loop; leave at three quarters with no condition.
    Rig rig(std::string("{") + PARAMETERS + R"(
        "states": [{"name": "A", "loop": false, "clip": {"tracks": [{"path": "Arm", "position": [[0, [0, 0, 0]], [1, [1, 0, 0]]]}]}},
                   {"name": "B"}],
        "transitions": [{"from": "A", "to": "B", "exitTime": 0.75}]})");
    // The clip is 1 s long, so normalised time equals seconds, and 11 * 0.0625 = 0.6875 falls one
    // frame short of 0.75.
    world.Step(11);  // 0.6875 s
    EXPECT_TRUE(rig.animator.IsInState("A"));
    EXPECT_FLOAT_EQ(rig.animator.GetCurrentStateNormalizedTime(), 0.6875f);
    // The twelfth frame lands exactly on 0.75, so reaching the exit time is enough; it need not be
    // passed.
    world.Step();  // 0.75 s
    EXPECT_TRUE(rig.animator.IsInState("B"));
}

TEST(Animator, ExitTimeOnALoopingStateWaitsForTheNextPassWhenTheConditionComesLate)
{
    rolvand::testing::TestWorld world(FRAME);
    Rig rig(std::string("{") + PARAMETERS + R"(
        "states": [{"name": "A", "clip": {"tracks": [{"path": "Arm", "position": [[0, [0, 0, 0]], [1, [1, 0, 0]]]}]}},
                   {"name": "B"}],
        "transitions": [{"from": "A", "to": "B", "exitTime": 0.5, "conditions": [{"parameter": "B"}]}]})");
    world.Step(10);  // 0.625 s: this pass's half-way mark has gone by
    rig.animator.SetBool("B", true);
    // The condition has held since 0.625 s, but the marks of a looping state lie at 0.5, 1.5, 2.5
    // and so on. After 23 frames, at 1.4375 s, the next one is still a frame away.
    world.Step(13);  // 1.4375 s
    EXPECT_TRUE(rig.animator.IsInState("A"));
    world.Step(1);  // 1.5 s
    EXPECT_TRUE(rig.animator.IsInState("B"));
}

TEST(Animator, PlaybackSpeedScalesStateTimeAndPose)
{
    struct Case {
        float animatorSpeed;
        float stateSpeed;
        int framesToLeave;  // -1: never within the test
    };
    // Both speeds multiply, and the clip lasts 16 frames at normal speed: 16 / (2 * 2) = 4 frames,
    // 16 / 0.5 = 32. At speed 0 the clock stands still and the exit time is never reached.
    const Case cases[] = {{1, 1, 16}, {2, 1, 8}, {1, 2, 8}, {2, 2, 4}, {0.5f, 1, 32}, {0, 1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "animator " << c.animatorSpeed << ", state " << c.stateSpeed);
        rolvand::testing::TestWorld world(FRAME);
        Rig rig(std::string("{") + PARAMETERS + R"("states": [{"name": "A", "loop": false, "speed": )"
            + std::to_string(c.stateSpeed)
            + R"(, "clip": {"tracks": [{"path": "Arm", "position": [[0, [0, 0, 0]], [1, [1, 0, 0]]]}]}},
                {"name": "B"}],
            "transitions": [{"from": "A", "to": "B", "exitTime": 1}]})");
        rig.animator.Speed = c.animatorSpeed;
        world.Step(2);
        // The clip moves the arm 1 unit per second, so two frames give 0.125 at normal speed and
        // 0.5 when both speeds are 2.
        EXPECT_FLOAT_EQ(rig.arm.GetTransform().LocalPosition().x, 0.125f * c.animatorSpeed * c.stateSpeed);
        // The limit of 60 frames leaves room for the slowest case, which needs 32, and ends the
        // one that never leaves. FrameCount below includes the two frames stepped above, which is
        // why each case has a world of its own.
        const bool left = world.StepUntil([&] { return rig.animator.IsInState("B"); }, 60);
        if (c.framesToLeave < 0)
            EXPECT_FALSE(left);
        else
            EXPECT_EQ(platform::Time::FrameCount(), c.framesToLeave);
    }
}

TEST(Animator, AnyStateTransitionLeavesFromEveryStateButDoesNotRestartItsTarget)
{
    rolvand::testing::TestWorld world(FRAME);
    Rig rig(std::string("{") + PARAMETERS + R"(
        "states": [{"name": "A"}, {"name": "B"}, {"name": "C"}],
        "transitions": [{"from": "A", "to": "B", "conditions": [{"parameter": "T"}]},
                        {"from": "any", "to": "C", "conditions": [{"parameter": "B"}]}]})");
    rig.animator.SetTrigger("T");
    world.Step();
    ASSERT_TRUE(rig.animator.IsInState("B"));
    // The state is now B, which has no transition of its own, so only the one from "any" can lead
    // on to C.
    rig.animator.SetBool("B", true);
    world.Step();
    EXPECT_TRUE(rig.animator.IsInState("C"));
    world.Step(30);
    // Still true, yet C was not entered again every frame: its clock ran on.
    EXPECT_TRUE(rig.animator.IsInState("C"));
    // 30 frames of 0.0625 s make 1.875, so the frame that entered C did not add to its clock. The
    // state has no clip and its time is counted as if it lasted one second, without wrapping at 1.
    EXPECT_FLOAT_EQ(rig.animator.GetCurrentStateNormalizedTime(), 1.875f);
}

TEST(Animator, ClipsPoseChildTransformsAndCrossfadeBetweenStates)
{
    rolvand::testing::TestWorld world(FRAME);
    Rig rig(std::string("{") + PARAMETERS + R"(
        "states": [
            {"name": "A", "clip": {"tracks": [{"path": "Arm", "rotation": [[0, [0, 0, 0]], [1, [90, 0, 0]]],
                                                              "position": [[0, [0, 0, 0]], [1, [0, 0, 0]]]}]}},
            {"name": "B", "clip": {"relative": true,
                                   "tracks": [{"path": "Arm", "position": [[0, [2, 0, 0]]]}]}}],
        "transitions": [{"from": "A", "to": "B", "duration": 0.5, "conditions": [{"parameter": "T"}]}]})");
    // Set after the controller but before the first frame; the sums below rely on this pose being
    // taken as the rest.
    rig.arm.GetTransform().SetLocalPosition({0, 1, 0});  // the rest pose a relative clip starts from
    // Eight frames are 0.5 s, half of the 90 degree turn.
    world.Step(8);
    EXPECT_NEAR(rig.arm.GetTransform().LocalEulerAngles().x, 45.0f, 1e-2f);
    EXPECT_NEAR(rig.arm.GetTransform().LocalPosition().x, 0.0f, 1e-5f);

    rig.animator.SetTrigger("T");
    // The first frame starts the fade at 0 and four more add 0.25 s of its 0.5 s, so both states
    // weigh one half.
    world.Step(5);  // the fade began in the first of these frames: half-way now
    // While fading, the state being entered already counts as the current one.
    EXPECT_TRUE(rig.animator.IsInState("B"));
    EXPECT_TRUE(rig.animator.IsInTransition());
    const glm::vec3 p = rig.arm.GetTransform().LocalPosition();
    EXPECT_NEAR(p.x, 1.0f, 1e-5f);  // half of A's absolute 0 and B's rest + 2
    EXPECT_NEAR(p.y, 0.5f, 1e-5f);  // half of A's absolute 0 and the rest 1
    // A's clip ran on under the fade (to 0.8125 s, 73.125 degrees); B holds the rest rotation.
    EXPECT_NEAR(rig.arm.GetTransform().LocalEulerAngles().x, 73.125f * 0.5f, 1e-2f);
    // Brings the fade to 14 * 0.0625 = 0.875 s, beyond its 0.5 s, so only B is left.
    world.Step(10);
    EXPECT_FALSE(rig.animator.IsInTransition());
    EXPECT_NEAR(rig.arm.GetTransform().LocalPosition().x, 2.0f, 1e-5f);
    EXPECT_NEAR(rig.arm.GetTransform().LocalPosition().y, 1.0f, 1e-5f);
    // B does not animate the rotation: the arm is back at its rest rotation.
    EXPECT_NEAR(rig.arm.GetTransform().LocalEulerAngles().x, 0.0f, 1e-3f);
}

TEST(Animator, AHeldPoseLeavesItsPartsUnmovedButTakesBackWhatOthersMoved)
{
    // A rotation whose normalised quaternion changes in its last bits when normalised again: the case where
    // comparing the pose with the part took the stored value for a change every frame.
    int angle = 1;
    // Goes through whole degrees about x until normalising a second time changes the result. If
    // none did, angle would end at 360 and the ASSERT would stop the test, since it would no
    // longer exercise that case.
    for (; angle < 360; ++angle) {
        const glm::quat q = glm::normalize(platform::EulerRotation({static_cast<float>(angle), 0.0f, 0.0f}));
        if (glm::normalize(q) != q)
            break;
    }
    ASSERT_LT(angle, 360);
    rolvand::testing::TestWorld world(FRAME);
    // Each track has a single key, so the pose is the same at any time and a correct animator has
    // nothing to write after the first frames.
    Rig rig(std::string("{") + PARAMETERS + R"(
        "states": [{"name": "A", "clip": {"tracks": [{"path": "Arm", "rotation": [[0, [)" + std::to_string(angle) +
            R"(, 0, 0]]], "position": [[0, [0, 2, 0]]], "scale": [[0, [1, 3, 1]]]}]}}]})");
    platform::Transform& arm = rig.arm.GetTransform();
    world.Step(2);
    const glm::quat held = arm.LocalRotation();
    // Version serves as a count of changes to the transform: it would differ after three frames if
    // the same values were merely written again, which comparing the values could not show.
    const std::uint64_t version = arm.Version();
    world.Step(3);
    EXPECT_EQ(arm.Version(), version) << "a held pose marked its part moved";
    EXPECT_EQ(arm.LocalRotation(), held);
    EXPECT_EQ(arm.LocalPosition(), glm::vec3(0, 2, 0));
    EXPECT_EQ(arm.LocalScale(), glm::vec3(1, 3, 1));

    // Whatever else moves a part is undone at the next frame, one property at a time.
    const std::function<void()> moves[] = {
        [&] { arm.SetLocalPosition({5, 0, 0}); },
        [&] { arm.SetLocalRotation(glm::angleAxis(1.0f, glm::vec3(0, 1, 0))); },
        [&] { arm.SetLocalScale({2, 2, 2}); },
    };
    // Each move disturbs one property and all three are checked, so putting one back must not
    // upset the others. Exact equality is required, as the stored pose is written back unchanged.
    for (const auto& move : moves) {
        move();
        world.Step();
        EXPECT_EQ(arm.LocalRotation(), held);
        EXPECT_EQ(arm.LocalPosition(), glm::vec3(0, 2, 0));
        EXPECT_EQ(arm.LocalScale(), glm::vec3(1, 3, 1));
    }
}

TEST(Animator, EachRigPlaysARelativeClipFromItsOwnRestPose)
{
    // Rigs whose rest poses are alike share one copy of it; one that differs, even in the last bit, keeps its own.
    rolvand::testing::TestWorld world(FRAME);
    const auto controller = Parse(std::string("{") + PARAMETERS + R"(
        "states": [{"name": "A", "clip": {"relative": true,
                                          "tracks": [{"path": "Arm", "position": [[0, [2, 0, 0]]]}]}}]})");
    // The third value is the next float above 1, larger by about 0.00000012. Matching rests with a
    // tolerance would give that rig the copy of the first two, and the exact comparison below
    // would fail.
    const float rests[] = {1.0f, 1.0f, std::nextafter(1.0f, 2.0f), -3.0f};
    std::vector<std::unique_ptr<Rig>> rigs;
    for (const float y : rests) {
        auto rig = std::make_unique<Rig>(controller);
        rig->arm.GetTransform().SetLocalPosition({0, y, 0});
        // Takes the pose just set as this rig's rest pose.
        rig->animator.Rebind();
        rigs.push_back(std::move(rig));
    }
    // The relative clip adds 2 to x, and each rig's own y must come through bit for bit.
    world.Step(2);
    for (std::size_t i = 0; i < rigs.size(); ++i)
        EXPECT_EQ(rigs[i]->arm.GetTransform().LocalPosition(), glm::vec3(2, rests[i], 0)) << "rig " << i;

    // A rig bound again after the others are gone takes its present pose as the rest.
    rigs[1]->arm.GetTransform().SetLocalPosition({0, 5, 0});
    // The clip had left the arm at x = 2, so the position set just before goes back to x = 0;
    // otherwise the new rest would include the 2 and the clip would lead to 4.
    rigs[1]->animator.Rebind();
    // rigs[0] still holds references to the destroyed objects, so nothing below may use it.
    platform::Destroy(rigs[0]->root);
    world.Step(2);
    EXPECT_EQ(rigs[1]->arm.GetTransform().LocalPosition(), glm::vec3(2, 5, 0));
    EXPECT_EQ(rigs[2]->arm.GetTransform().LocalPosition(), glm::vec3(2, rests[2], 0));
}

TEST(Animator, RigsInStepShareTheirPoseAndOthersKeepTheirOwn)
{
    // Rigs of one template are advanced one after the other: each must show its own state at its own time,
    // however its neighbour stands.
    rolvand::testing::TestWorld world(FRAME);
    const auto controller = Parse(std::string("{") + PARAMETERS + R"(
        "states": [{"name": "A", "clip": {"tracks": [{"path": "Arm", "position": [[0, [0, 0, 0]], [1, [1, 0, 0]]],
                                                              "rotation": [[0, [0, 0, 0]], [1, [90, 0, 0]]]}]}},
                   {"name": "B", "clip": {"tracks": [{"path": "Arm", "position": [[0, [5, 0, 0]]]}]}}],
        "transitions": [{"from": "A", "to": "B", "conditions": [{"parameter": "B"}]}]})");
    // The rigs are created in this order, which places the late rig and the one in another state
    // right after two that agree.
    Rig first(controller), inStep(controller), late(controller), other(controller);
    other.animator.SetBool("B", true);
    // Takes all rigs one frame on, and moves the last one into state B.
    world.Step();
    late.animator.Play("A");  // from the start again: a frame behind the others
    world.Step(3);
    // Four frames in state A: 4 * 0.0625 = 0.25, on a clip that moves 1 unit per second.
    EXPECT_FLOAT_EQ(first.arm.GetTransform().LocalPosition().x, 0.25f);
    EXPECT_FLOAT_EQ(inStep.arm.GetTransform().LocalPosition().x, 0.25f);
    // Compared exactly, since two rigs in the same state at the same time should not differ even
    // by rounding.
    EXPECT_EQ(inStep.arm.GetTransform().LocalRotation(), first.arm.GetTransform().LocalRotation());
    // Play set the clock back to zero after the first frame, so only the last three count: 3 *
    // 0.0625 = 0.1875.
    EXPECT_FLOAT_EQ(late.arm.GetTransform().LocalPosition().x, 0.1875f);
    EXPECT_NEAR(late.arm.GetTransform().LocalEulerAngles().x, 0.1875f * 90.0f, 1e-3f);
    EXPECT_FLOAT_EQ(other.arm.GetTransform().LocalPosition().x, 5.0f);
}

TEST(Animator, CopyStartsAfreshAndAnimatesItsOwnParts)
{
    rolvand::testing::TestWorld world(FRAME);
    Rig rig(std::string("{") + PARAMETERS + R"(
        "states": [{"name": "A", "clip": {"tracks": [{"path": "Arm", "position": [[0, [0, 0, 0]], [1, [1, 0, 0]]]}]}},
                   {"name": "B", "clip": {"tracks": [{"path": "Arm", "position": [[0, [5, 0, 0]]]}]}}],
        "transitions": [{"from": "A", "to": "B", "conditions": [{"parameter": "B"}]}]})");
    rig.animator.SetBool("B", true);
    world.Step(2);
    ASSERT_TRUE(rig.animator.IsInState("B"));

    // Copied while the original stands in B with its parameter true, so state or parameters
    // carried over would show at once, before another frame runs.
    SceneObject& copy = platform::Instantiate(rig.root);
    Animator& copied = *copy.GetComponent<Animator>();
    EXPECT_FALSE(copied.GetBool("B"));
    EXPECT_TRUE(copied.IsInState("A"));
    world.Step(4);
    // The arm is looked up under the copy. It reaches 0.25 after four frames of A, while the
    // original's arm stays at B's 5, so neither animator moves the other's part.
    EXPECT_FLOAT_EQ(copy.GetTransform().Find("Arm")->LocalPosition().x, 0.25f);
    EXPECT_NEAR(rig.arm.GetTransform().LocalPosition().x, 5.0f, 1e-5f);
}

TEST(Animator, UnknownOrMistypedParameterIsLoggedOnceAndIgnored)
{
    rolvand::testing::TestWorld world(FRAME);
    Rig rig(TwoStates(R"({"from": "A", "to": "B", "conditions": [{"parameter": "I", "mode": "equals", "value": 1}]})"));
    // Repeats both mistakes three times; the counts of 1 below allow one message for each mistake.
    for (int i = 0; i < 3; ++i) {
        rig.animator.SetBool("Missing", true);
        rig.animator.SetBool("I", true);  // I is an int
    }
    world.Step();
    EXPECT_EQ(world.Log().Count("has no parameter"), 1);
    EXPECT_EQ(world.Log().Count("'I' is an int"), 1);
    EXPECT_EQ(rig.animator.GetInteger("I"), 0);
    EXPECT_TRUE(rig.animator.IsInState("A"));
}
