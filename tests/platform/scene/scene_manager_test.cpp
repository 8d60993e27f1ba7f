/*
 * Covers scene loading from content files and the repeatability of a simulated world. The loading
 * fixture writes a small project with two scenes to a temporary folder, loads it into a content
 * database and installs that in the test world. A load request only takes effect in the next step,
 * so the tests request, step, and then look for objects by name or type. The determinism test
 * needs no content: it runs a randomly moving population twice from one seed and compares hashes
 * of the final positions.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/content/content_database.h"
#include "platform/base/random.h"
#include "platform/base/time.h"
#include "platform/scene/world.h"
#include "tests/support/temp_content.h"
#include "tests/support/test_world.h"

using namespace platform;
using rolvand::testing::TempContent;
using rolvand::testing::TestWorld;

namespace {

// A manager that lives for the whole process: the first copy stays, a later copy removes itself.
class Manager : public Behaviour {
public:
    // Static, so it outlasts a single test's world; the fixture resets it together with the
    // counter.
    static inline Ref<Manager> Instance;
    static inline int Created = 0;
    int Serial = 0;

protected:
    void OnCreate() override
    {
        // A second copy asks for its whole object to be destroyed and returns before it can take
        // over Instance or raise Created.
        if (Instance && Instance.Get() != this) {
            Destroy(Owner());
            return;
        }
        Instance = this;
        Serial = ++Created;
        // Keeps the object through the next scene load, which is what makes a later copy meet an
        // existing Instance.
        Owner().MarkPersistent();
    }
};

class Marker : public Behaviour {};

struct SceneLoad : ::testing::Test {
    SceneLoad()
    {
        // The type names in the scene files are looked up among registered components, so both
        // must be known before a scene loads.
        RegisterComponent<Manager>("Manager");
        RegisterComponent<Marker>("Marker");
        Manager::Instance.Reset();
        Manager::Created = 0;
        folder.Write("project.json", R"({"scenes": ["start", "level"]})");
        folder.Write("scenes/start.json", R"({"objects": [{"name": "Managers", "components": [{"type": "Manager"}]},
            {"name": "StartOnly", "components": [{"type": "Marker"}]}]})");
        // Has its own "Managers" object, so going from start to level brings in a second manager.
        folder.Write("scenes/level.json", R"({"objects": [{"name": "Managers", "components": [{"type": "Manager"}]},
            {"name": "LevelOnly", "components": [{"type": "Marker"}]}]})");
        ContentErrors errors;
        EXPECT_TRUE(database.Load(errors));
        database.Install(world.World());
    }

    TestWorld world;
    TempContent folder;
    // Built from the folder's path, so it has to be declared after folder.
    ContentDatabase database{folder.Directory()};
};

}  // namespace

TEST_F(SceneLoad, TakesEffectAtTheStartOfTheNextFrame)
{
    EXPECT_EQ(SceneManager::SceneCountInBuildSettings(), 2);
    SceneManager::LoadScene(0);
    // The request alone changes nothing; the object appears only after the step.
    EXPECT_EQ(FindObject("StartOnly"), nullptr);
    world.Step();
    EXPECT_NE(FindObject("StartOnly"), nullptr);
    EXPECT_EQ(SceneManager::ActiveScene().Name(), "start");
}

TEST_F(SceneLoad, KeepsPersistentObjectsAndTheLaterCopyOfAManagerRemovesItself)
{
    SceneManager::LoadScene(0);
    world.Step();
    Ref<Manager> first = Manager::Instance;
    ASSERT_TRUE(first);

    EXPECT_TRUE(SceneManager::LoadScene("level"));
    world.Step();
    EXPECT_EQ(FindObject("StartOnly"), nullptr);
    EXPECT_NE(FindObject("LevelOnly"), nullptr);
    EXPECT_EQ(Manager::Instance, first);
    EXPECT_EQ(FindObjectsOfType<Manager>().size(), 1u);
    // The second manager did run OnCreate, but left before the counter, so the count stays at 1.
    EXPECT_EQ(Manager::Created, 1);
}

TEST_F(SceneLoad, AnIndexOutsideTheBuildIsRefusedAndLogged)
{
    SceneManager::LoadScene(7);
    world.Step();
    EXPECT_TRUE(world.Log().Contains("Scene index 7 is not in the build"));
}

TEST_F(SceneLoad, ABrokenSceneLoadsEmptyWithItsErrorsLogged)
{
    // Overwrites the scene after the database was loaded, so the error can only come from reading
    // the file again during the scene load.
    folder.Write("scenes/level.json", R"({"objects": [{"name": "Half", "components": [{"type": "Nope"}]}]})");
    SceneManager::LoadScene(1);
    world.Step();
    // One unknown component type drops the whole object, not just that component.
    EXPECT_EQ(FindObject("Half"), nullptr);
    EXPECT_TRUE(world.Log().Contains("scenes/level.json: objects[0].components[0] (Nope): no component type 'Nope'"));
}

namespace {

// Moves by random steps, spawns and destroys, so that the hash depends on the seed, the frame times and the order
// things ran in.
class Wanderer : public Behaviour {
protected:
    void OnFrame() override
    {
        Transform& t = GetTransform();
        // Braces evaluate their items from left to right, so the two random draws happen in a
        // fixed order. Function arguments would not promise that.
        t.Translate({Random::Range(-1.0f, 1.0f) * Time::DeltaTime(), 0, Random::Range(0.0f, 1.0f) * Time::DeltaTime()});
        if (Random::Range(0, 100) < 3)
            Instantiate(Owner(), t.Position() + glm::vec3(1, 0, 0), t.Rotation()).SetName("child");
        // The draw comes before the name test, so the root uses up a random number here too.
        // Swapping the two conditions would change the sequence for everything that follows.
        if (Random::Range(0, 100) < 2 && Owner().Name() == "child")
            Destroy(Owner());
    }
};

// The world lives only for this call, so each run starts from a fresh one.
std::uint64_t RunAndHash(std::uint64_t seed)
{
    TestWorld world(1.0f / 60.0f, seed);
    SceneObject::Create("root").AddComponent<Wanderer>();
    world.Step(300);
    std::uint64_t hash = 1469598103934665603ull;
    world.World().ForEachLiveObject([&](SceneObject& o) {
        const glm::vec3 p = o.GetTransform().Position();
        for (float f : {p.x, p.y, p.z}) {
            std::uint32_t bits;
            // Hashes the exact bits of the float, so even the smallest rounding difference changes
            // the result. The order in which objects are visited counts as well.
            std::memcpy(&bits, &f, sizeof bits);
            hash = (hash ^ bits) * 1099511628211ull;
        }
    });
    return hash;
}

}  // namespace

TEST(Determinism, SameSeedAndFrameTimesGiveTheSameWorld)
{
    const std::uint64_t a = RunAndHash(7);
    EXPECT_EQ(a, RunAndHash(7));
    // Guards against a hash that ignores the movement, which would pass the check above for any
    // seed.
    EXPECT_NE(a, RunAndHash(8));
}
