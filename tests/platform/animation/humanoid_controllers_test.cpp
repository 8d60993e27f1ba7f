/*
 * Loads the real animator files and plays them on a six-part humanoid built in code. Tests that
 * play a controller put up a TestWorld, build the figure, set parameters, step the world and then
 * ask the Animator which state it is in. The last test also reads the rotations of the parts frame
 * by frame, to see that a clip moves far enough and never jumps.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/animation/animation_library.h"
#include "platform/animation/animator.h"
#include "platform/animation/animator_controller.h"
#include "platform/scene/world.h"
#include "tests/support/test_world.h"

using platform::Animator;
using platform::AnimatorParameterType;
using platform::SceneObject;

namespace {

// The order matches the joints array in Humanoid, and the clip test finds the parts again by these
// names.
const char* const PARTS[] = {"Body", "Head", "ArmL", "ArmR", "LegL", "LegR"};

// The real content folder, for the tests of this file.
class HumanoidContent : public testing::Test {
protected:
    // The library is one instance shared by the whole process, so a folder set for one test stays
    // set until TearDown replaces it.
    void SetUp() override { platform::AnimationLibrary::Instance().SetContentDirectory(ROLVAND_CONTENT_DIR); }
    void TearDown() override { platform::AnimationLibrary::Instance().SetContentDirectory(""); }
};

// The primitive humanoid of the scenes: joints where the demo scene puts them.
Animator& Humanoid(const std::string& controller)
{
    SceneObject& root = SceneObject::Create("Humanoid");
    const glm::vec3 joints[] = {{0, 1.02f, 0}, {0, 1.58f, 0}, {-0.33f, 1.3f, 0}, {0.33f, 1.3f, 0},
        {-0.13f, 0.74f, 0}, {0.13f, 0.74f, 0}};
    // One index serves both arrays and the bound is written out, so a new part needs a name, a
    // joint and a larger bound.
    for (int i = 0; i < 6; ++i)
        SceneObject::Create(PARTS[i], &root.GetTransform()).GetTransform().SetLocalPosition(joints[i]);
    Animator& animator = root.AddComponent<Animator>();
    animator.Controller = controller;
    return animator;
}

// Gives the angle between two rotations in degrees, 0 to 180. A quaternion and its negative are
// the same rotation, hence the absolute value; the cap at 1 keeps rounding from making acos return
// NaN. A quarter turn against no turn has a dot product of about 0.707, so acos gives 45 degrees
// and doubling gives 90.
float AngleBetween(glm::quat a, glm::quat b)
{
    return glm::degrees(2.0f * std::acos(std::min(1.0f, std::abs(glm::dot(glm::normalize(a), glm::normalize(b))))));
}

}  // namespace

TEST_F(HumanoidContent, EveryAnimatorFileLoadsAndDeclaresWhatGameCodeSets)
{
    const platform::ContentErrors errors = platform::AnimationLibrary::Instance().CheckAll();
    for (const auto& e : errors)
        ADD_FAILURE() << e.ToString();

    struct Case {
        const char* controller;
        const char* parameter;
        AnimatorParameterType type;
    };
    const Case cases[] = {
        {"character", "Fire", AnimatorParameterType::Trigger},
        {"character", "IsPushing", AnimatorParameterType::Bool},
        {"character", "IsRunning", AnimatorParameterType::Bool},
        {"character", "IsFalling", AnimatorParameterType::Bool},
        {"character", "IsDeath", AnimatorParameterType::Bool},
        {"character", "DanceType", AnimatorParameterType::Int},
        {"enemy", "HasTarget", AnimatorParameterType::Bool},
        {"enemy", "Fire", AnimatorParameterType::Trigger},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.controller) + " " + c.parameter);
        auto controller = platform::AnimationLibrary::Instance().Controller(c.controller);
        ASSERT_NE(controller, nullptr);
        const int index = controller->FindParameter(Animator::StringToHash(c.parameter));
        ASSERT_GE(index, 0);
        EXPECT_EQ(controller->parameters[static_cast<std::size_t>(index)].type, c.type);
    }
}

TEST_F(HumanoidContent, CharacterFollowsWhatTheCharacterDoes)
{
    rolvand::testing::TestWorld world;
    Animator& a = Humanoid("character");
    // The beats share one animator and nothing is reset between them, so their order matters.
    // IsRunning stays true through the push and the throw, which is why Throw ends in Run. In the
    // last beat DanceType is still 2 and IsFalling is true as well, so Death has to win over both.
    struct Beat {
        const char* what;
        std::function<void()> act;
        float seconds;
        const char* state;
    };
    const Beat beats[] = {
        {"stands", [] {}, 0.2f, "Idle"},
        {"runs", [&] { a.SetBool("IsRunning", true); }, 0.2f, "Run"},
        {"makes a ball", [&] { a.SetBool("IsPushing", true); }, 0.5f, "Push"},
        {"launches it", [&] { a.SetTrigger("Fire"); a.SetBool("IsPushing", false); }, 0.1f, "Throw"},
        {"runs on after the throw", [] {}, 0.5f, "Run"},
        {"stops", [&] { a.SetBool("IsRunning", false); }, 0.3f, "Idle"},
        {"is hit", [&] { a.SetBool("IsFalling", true); }, 0.8f, "Fall"},
        {"gets up", [&] { a.SetBool("IsFalling", false); }, 0.3f, "Idle"},
        {"wins", [&] { a.SetInteger("DanceType", 2); }, 2.0f, "Dance2"},
        {"dies", [&] { a.SetBool("IsDeath", true); a.SetBool("IsFalling", true); }, 1.0f, "Death"},
    };
    for (const Beat& b : beats) {
        SCOPED_TRACE(b.what);
        b.act();
        world.StepSeconds(b.seconds);
        EXPECT_EQ(a.GetCurrentStateName(), b.state);
    }
}

TEST_F(HumanoidContent, EnemyRunsAtItsTargetAndThrowsOnFire)
{
    rolvand::testing::TestWorld world;
    Animator& a = Humanoid("enemy");
    world.StepSeconds(0.2f);
    EXPECT_TRUE(a.IsInState("Idle"));
    a.SetBool("HasTarget", true);
    world.StepSeconds(0.2f);
    EXPECT_TRUE(a.IsInState("Run"));
    a.SetTrigger("Fire");
    world.StepSeconds(0.45f);  // the shooter lets its projectile go here
    EXPECT_TRUE(a.IsInState("Throw"));
    world.StepSeconds(0.5f);
    EXPECT_TRUE(a.IsInState("Run"));
    // Only the state after a full second is checked, so a throw on the way to Idle is allowed.
    a.SetBool("HasTarget", false);
    a.SetTrigger("Fire");
    world.StepSeconds(1.0f);
    EXPECT_TRUE(a.IsInState("Idle"));
}

TEST_F(HumanoidContent, EveryClipMovesTheLimbsFarEnoughToSeeAndNeverJumps)
{
    struct Case {
        const char* state;
        std::function<void(Animator&)> hold;  // what keeps the machine there
    };
    const Case cases[] = {
        {"Idle", [](Animator&) {}},
        {"Run", [](Animator& a) { a.SetBool("IsRunning", true); }},
        {"Push", [](Animator& a) { a.SetBool("IsPushing", true); }},
        {"Throw", [](Animator&) {}},  // plays once, then leaves
        {"Fall", [](Animator& a) { a.SetBool("IsFalling", true); }},
        {"Death", [](Animator& a) { a.SetBool("IsDeath", true); }},
        {"Dance1", [](Animator& a) { a.SetInteger("DanceType", 1); }},
        {"Dance2", [](Animator& a) { a.SetInteger("DanceType", 2); }},
        {"Dance3", [](Animator& a) { a.SetInteger("DanceType", 3); }},
    };
    for (const Case& c : cases) {
        const std::string state = c.state;
        SCOPED_TRACE(state);
        rolvand::testing::TestWorld world;
        Animator& a = Humanoid("character");
        // Set before the first step, so the machine begins in the clip under test and needs no
        // transition to reach it.
        a.StartState = state;
        c.hold(a);
        world.Step();
        std::vector<platform::Transform*> parts;
        for (const char* name : PARTS)
            parts.push_back(a.GetTransform().Find(name));
        // Taken after one step, so the first difference is between two animated poses and not from
        // the pose the figure was built in.
        std::vector<glm::quat> last;
        for (auto* p : parts)
            last.push_back(p->LocalRotation());
        float widest = 0.0f, fastest = 0.0f;
        int frames = 0;
        // Watches at most 150 frames, 2.5 seconds at 60 a second. The state is tested before the
        // step, so the frame in which the machine leaves the clip is still measured.
        for (; frames < 150 && a.IsInState(state); ++frames) {
            world.Step();
            for (std::size_t i = 0; i < parts.size(); ++i) {
                const glm::quat now = parts[i]->LocalRotation();
                widest = std::max(widest, AngleBetween(now, glm::quat(1, 0, 0, 0)));
                fastest = std::max(fastest, AngleBetween(now, last[i]));
                last[i] = now;
            }
        }
        // At least 0.3 seconds must have been seen; a state left at once would pass the speed
        // check with nothing measured.
        EXPECT_GE(frames, 18);
        // Idle only breathes; everything else is meant to read from a camera high behind the player.
        EXPECT_GT(widest, state == "Idle" ? 5.0f : 35.0f);
        EXPECT_LT(fastest, 45.0f);  // degrees in one frame at 60 a second, even in the fast throw
    }
}
