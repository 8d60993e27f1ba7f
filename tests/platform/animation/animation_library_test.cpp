/*
 * Covers how animation content gets from JSON to running objects. Malformed controllers passed to
 * ParseController must come back as null with messages naming the file and the JSON path;
 * well-formed ones loaded by name must share the clips they refer to. The last two tests go on to
 * live worlds, one with animators whose controller cannot be loaded and one with a whole scene
 * built from a content database. AnimationLibrary is a single instance, so its content directory
 * is state the tests share and each one sets it before use.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/animation/animation_library.h"
#include "platform/animation/animator.h"
#include "platform/content/content_database.h"
#include "platform/graphics/particle_system.h"
#include "platform/scene/world.h"
#include "tests/support/temp_content.h"
#include "tests/support/test_world.h"

using platform::AnimationLibrary;
using platform::ContentErrors;

namespace {

// Turns errors into the text a reader would see, both for searching and for printing when a check
// fails.
std::vector<std::string> Lines(const ContentErrors& errors)
{
    std::vector<std::string> lines;
    for (const auto& e : errors)
        lines.push_back(e.ToString());
    return lines;
}

// Looks for a fragment inside a line, so an expected text may stop early, as "'boolean' is not"
// does. With no lines the answer is false.
bool AnyContains(const std::vector<std::string>& lines, const std::string& fragment)
{
    for (const auto& l : lines)
        if (l.find(fragment) != std::string::npos)
            return true;
    return false;
}

// A content folder of its own for one test; the library goes back to its default one afterwards.
class AnimationFiles : public testing::Test {
protected:
    // googletest builds a new fixture for each test, so the folder starts without files from the
    // test before.
    void SetUp() override { AnimationLibrary::Instance().SetContentDirectory(_folder.Directory()); }
    // Runs before the fixture and its _folder are destroyed, so the library no longer points at
    // the folder by then.
    void TearDown() override { AnimationLibrary::Instance().SetContentDirectory(""); }

    void Write(const std::string& relative, const std::string& text) { _folder.Write(relative, text); }

private:
    rolvand::testing::TempContent _folder;
};

}  // namespace

TEST_F(AnimationFiles, MalformedControllerIsRefusedWithTheFileAndTheJsonPath)
{
    // Every fragment in expected must turn up in some error line. The order of the errors and
    // further errors beside them do not matter.
    struct Case {
        const char* text;
        std::vector<const char*> expected;
    };
    // Indices in the paths count from zero: rotation[1][1] is the value of the second key and
    // rotation[1][0] its time. The number 1e39 is valid JSON but beyond the largest float, about
    // 3.4e38, so it is refused as not finite. The last case reports twice, once at the place that
    // names the clip and once for the clip file that cannot be read.
    const Case cases[] = {
        {R"({"states": [{"name": "A"}],})", {"test.json: not valid JSON"}},
        {R"({"states": []})", {"test.json: states: must be a non-empty list"}},
        {R"({"states": [{"name": "A"}, {"name": "A"}]})", {"test.json: states[1].name: 'A' is declared twice"}},
        {R"({"states": [{"name": "A", "speed": "fast"}]})", {"test.json: states[0].speed: must be a number"}},
        {R"({"states": [{"name": "A", "clip": {"tracks": [{"path": "Arm",
             "rotation": [[0, [0, 0, 0]], [0.3, [1e39, 0, 0]]]}]}}]})",
            {"test.json: states[0].clip.tracks[0].rotation[1][1]: must be [x, y, z] of finite numbers"}},
        {R"({"parameters": [{"name": "B", "type": "boolean"}], "states": [{"name": "A"}]})",
            {"test.json: parameters[0].type: 'boolean' is not"}},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "C", "exitTime": 1}]})",
            {"test.json: transitions[0].to: no state 'C'"}},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A", "exittime": 1}]})",
            {"test.json: transitions[0].exittime: unknown key"}},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A"}]})",
            {"test.json: transitions[0]: needs conditions or an exit time"}},
        {R"({"parameters": [{"name": "B", "type": "bool"}], "states": [{"name": "A"}],
             "transitions": [{"from": "any", "to": "A", "conditions": [{"parameter": "Missing"}]}]})",
            {"test.json: transitions[0].conditions[0].parameter: no parameter 'Missing'"}},
        {R"({"parameters": [{"name": "B", "type": "bool"}], "states": [{"name": "A"}],
             "transitions": [{"from": "A", "to": "A", "conditions": [{"parameter": "B", "mode": "greater", "value": 1}]}]})",
            {"test.json: transitions[0].conditions[0].mode: 'B' is a bool"}},
        {R"({"parameters": [{"name": "I", "type": "int"}], "states": [{"name": "A"}],
             "transitions": [{"from": "A", "to": "A", "conditions": [{"parameter": "I", "mode": "equals"}]}]})",
            {"test.json: transitions[0].conditions[0].value: missing"}},
        {R"({"states": [{"name": "A", "clip": {"tracks": [{"path": "Arm",
             "rotation": [[0, [0, 0, 0]], [0, [90, 0, 0]]]}]}}]})",
            {"test.json: states[0].clip.tracks[0].rotation[1][0]: key times must increase"}},
        {R"({"states": [{"name": "A", "clip": {"tracks": [{"path": "Arm", "scale": [[0, [1, 1]]]}]}}]})",
            {"test.json: states[0].clip.tracks[0].scale[0][1]: must be [x, y, z]"}},
        {R"({"states": [{"name": "A", "clip": "nope"}]})",
            {"test.json: states[0].clip: clip 'nope' is refused", "animators/clips/nope.json: cannot be read"}},
    };
    // Balanced brackets, so the depth alone is wrong with this text. A parser that recursed
    // through all 20000 levels could run out of stack before it reported anything.
    const std::string deep = R"({"states": [{"name": "A", "speed": )" + std::string(20000, '[') +
                             std::string(20000, ']') + "}]}";
    {
        ContentErrors errors;
        EXPECT_EQ(AnimationLibrary::Instance().ParseController(deep, "test.json", errors), nullptr);
        EXPECT_TRUE(AnyContains(Lines(errors), "test.json: nests deeper than the limit of 100 levels"))
            << testing::PrintToString(Lines(errors));
    }
    for (const Case& c : cases) {
        // Adds the JSON of the case to failure messages, as the cases share the same checks.
        SCOPED_TRACE(c.text);
        ContentErrors errors;
        // The text is parsed directly and "test.json" only labels the messages; no such file is
        // written. The clip 'nope' is looked up in the fixture's folder, which is empty in this
        // test.
        EXPECT_EQ(AnimationLibrary::Instance().ParseController(c.text, "test.json", errors), nullptr);
        const auto lines = Lines(errors);
        for (const char* expected : c.expected)
            EXPECT_TRUE(AnyContains(lines, expected)) << testing::PrintToString(lines);
    }
}

TEST_F(AnimationFiles, ControllerFilesAllowCommentsAndShareNamedClips)
{
    Write("animators/clips/wave.json", R"({
        // one arm up and down
        "tracks": [{"path": "Arm", "rotation": [[0, [0, 0, 0]], [0.5, [0, 0, 90]], [1, [0, 0, 0]]]}]
    })");
    // Both controller files get this same text, so the clip is named four times in all: by two
    // states in each of two controllers.
    const char* controller = R"({
        /* two states on one clip */
        "states": [{"name": "A", "clip": "wave"}, {"name": "B", "clip": "wave", "speed": 2}]
    })";
    Write("animators/first.json", controller);
    Write("animators/second.json", controller);
    ContentErrors errors;
    auto first = AnimationLibrary::Instance().Controller("first", errors);
    auto second = AnimationLibrary::Instance().Controller("second", errors);
    // Checked before the pointers, so that a refused file shows its messages before the ASSERT
    // ends the test.
    EXPECT_TRUE(errors.empty()) << testing::PrintToString(Lines(errors));
    ASSERT_TRUE(first && second);
    // Compares the addresses of the clips, across two controllers and two different states. State
    // B's speed of 2 belongs to the state and does not call for a clip of its own.
    EXPECT_EQ(first->states[0].clip, second->states[1].clip);  // read once
    // The length is the time of the last key, 1 s.
    EXPECT_FLOAT_EQ(first->states[0].clip->length, 1.0f);
    EXPECT_EQ(first->channels.size(), 1u);  // both states drive the same channel
}

TEST_F(AnimationFiles, AnimatorWithABadControllerLogsOnceAndStaysIdle)
{
    // The name "fast" stands where a number is needed, so the file can be read but the controller
    // is refused; "absent" has no file at all. The two take different paths to the same idle
    // animator.
    Write("animators/broken.json", R"({"states": [{"name": "Idle", "speed": "fast"}]})");
    rolvand::testing::TestWorld world;
    std::vector<platform::Animator*> animators;
    // Two animators name the broken controller, so the single log entry expected below means one
    // per controller, not one per animator.
    for (const char* name : {"broken", "broken", "absent"}) {
        auto& o = platform::SceneObject::Create("Enemy");
        auto& a = o.AddComponent<platform::Animator>();
        a.Controller = name;
        animators.push_back(&a);
    }
    // Parameters are set before the first frame on animators that will have no controller. The
    // calls must be harmless, and nothing may be kept: GetBool returns false further down.
    for (platform::Animator* a : animators) {
        a->SetBool("HasTarget", true);
        a->SetTrigger("Fire");
    }
    // Three frames, so an animator that tried again and logged on each frame would raise the
    // counts above 1.
    world.Step(3);
    EXPECT_EQ(world.Log().Count("animators/broken.json: states[0].speed: must be a number"), 1);
    EXPECT_EQ(world.Log().Count("animators/absent.json: cannot be read"), 1);
    for (platform::Animator* a : animators) {
        EXPECT_EQ(a->GetController(), nullptr);
        EXPECT_EQ(a->GetCurrentStateName(), "");
        EXPECT_FALSE(a->GetBool("HasTarget"));
    }
}

TEST(AnimationContent, AnimatorAndParticlesAuthoredInASceneRunFromTheDatabasesFolder)
{
    rolvand::testing::TestWorld world;
    rolvand::testing::TempContent folder;
    // The Open clip has no loop, so the lid stays at its last key, -90 degrees, once the 0.5 s are
    // over.
    folder.Write("animators/chest.json", R"({
        "parameters": [{"name": "IsOpen", "type": "bool"}],
        "states": [{"name": "Closed"},
                   {"name": "Open", "loop": false,
                    "clip": {"tracks": [{"path": "Lid", "rotation": [[0, [0, 0, 0]], [0.5, [-90, 0, 0]]]}]}}],
        "transitions": [{"from": "Closed", "to": "Open", "conditions": [{"parameter": "IsOpen"}]}]
    })");
    // The burst is the only source of particles, as the rate is 0. A speed of 0 keeps them where
    // they appeared, and a lifetime of 3 s keeps them alive through the half second the test runs.
    folder.Write("scenes/main.json", R"({"objects": [
        {"name": "Chest", "components": [{"type": "Animator", "Controller": "chest", "Speed": 2}],
         "children": [{"name": "Lid"},
                      {"name": "Sparks", "position": [0, 1, 0], "components": [{"type": "ParticleSystem",
                          "Looping": false, "RateOverTime": 0, "StartLifetime": 3, "StartSpeed": 0,
                          "StartColor": "#ff8000", "SizeOverLifetime": [[0, 1], [1, 0]], "Shape": "Sphere",
                          "ShapeRadius": 0.5, "SimulationSpace": "World", "Bursts": [{"Time": 0, "Count": 12}]}]}]}
    ]})");
    AnimationLibrary::Instance().SetContentDirectory("");  // follow the database
    // The order matters: the files are loaded, the database is installed in the world, the scene
    // is built in the staging area, and only then does it go live to be found and stepped.
    platform::ContentDatabase database(folder.Directory());
    ContentErrors errors;
    ASSERT_TRUE(database.Load(errors));
    database.Install(world.World());
    ASSERT_TRUE(database.BuildScene("main", world.World().Staging(), errors)) << testing::PrintToString(Lines(errors));
    world.World().GoLive(world.World().Staging());

    auto* animator = platform::FindObject("Chest")->GetComponent<platform::Animator>();
    auto* sparks = platform::FindObject("Sparks")->GetComponent<platform::ParticleSystem>();
    ASSERT_NE(animator->GetController(), nullptr);
    animator->SetBool("IsOpen", true);
    // At a Speed of 2, half a second covers about 1 s of clip time, well past the lid's last key
    // at 0.5 s.
    world.StepSeconds(0.5f);
    EXPECT_TRUE(animator->IsInState("Open"));
    EXPECT_NEAR(platform::FindObject("Lid")->GetTransform().Forward().y, 1.0f, 1e-4f);  // turned open, facing up
    // An exact count that ends the test if it is wrong; with an empty list the loop below would
    // check nothing.
    ASSERT_EQ(sparks->Particles().size(), 12u);
    for (const platform::Particle& p : sparks->Particles()) {
        // Simulated in world space, so positions are measured from the emitter at (0, 1, 0), and
        // the sphere's radius of 0.5 is the limit.
        EXPECT_LE(glm::length(p.Position - glm::vec3(0, 1, 0)), 0.5f + 1e-4f);
        // The green part of #ff8000 is hex 80, which is 128 of 255, or about 0.502.
        EXPECT_NEAR(p.Colour.g, 128.0f / 255.0f, 1e-2f);
        // The size falls from 1 to 0 over 3 s, so after about 0.5 s it is near 0.83.
        EXPECT_LT(p.Size, 1.0f);
    }
}
