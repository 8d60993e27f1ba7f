/*
 * Writes small content folders, loads them with a ContentDatabase and checks what reaches the live
 * world, or which error is reported. The fixture's Open runs the whole path: load the folder,
 * install the database in the world, build the scene in staging, then make it live. Tests read the
 * results through Probe, a component with fields of many kinds, found again by object name. One
 * test copies objects made in code without any files, and the last follows project settings into
 * the physics layers.
 */
#include <gtest/gtest.h>

#include "platform/content/content_database.h"
#include "platform/physics/physics.h"
#include "platform/scene/world.h"
#include "tests/platform/content/content_types.h"
#include "tests/support/temp_content.h"
#include "tests/support/test_world.h"

using namespace platform;
using content_test::Probe;
using rolvand::testing::TempContent;
using rolvand::testing::TestWorld;

namespace {

struct ContentTest : ::testing::Test {
    // gtest makes a new fixture for each test, so this registration runs many times in one process
    // and has to bear that.
    ContentTest() { content_test::RegisterContentTestTypes(); }

    // Loads the folder and builds `scene` live; the errors are kept.
    bool Open(const std::string& scene = "main") { return Open(folder, scene); }
    // Returns false for a failed load before the database is installed, and otherwise the outcome
    // of the scene build. The errors are cleared before loading, so after each call they belong to
    // that call alone, even when one fixture opens many folders.
    bool Open(const TempContent& from, const std::string& scene = "main")
    {
        database = std::make_unique<ContentDatabase>(from.Directory());
        errors.clear();
        if (!database->Load(errors))
            return false;
        database->Install(world.World());
        const bool ok = database->BuildScene(scene, world.World().Staging(), errors);
        // Runs after a failed build too. The malformed-file test counts the live objects
        // afterwards, so a failed build must leave nothing in staging that could go live here.
        world.World().GoLive(world.World().Staging());
        return ok;
    }

    std::string Errors() const
    {
        std::string all;
        for (const auto& e : errors)
            all += e.ToString() + "\n";
        return all;
    }

    // Members are destroyed from the last to the first, so the database and the folder are gone
    // before the world is.
    TestWorld world;
    TempContent folder;
    std::unique_ptr<ContentDatabase> database;
    ContentErrors errors;
};

// Makes the inside of a JSON list of empty entries: 3 gives {},{},{} and 0 gives nothing. The
// comma goes before each entry but the first, as JSON allows none at the end.
std::string ManyWaves(int count)
{
    std::string waves;
    for (int i = 0; i < count; ++i)
        waves += i == 0 ? "{}" : ",{}";
    return waves;
}

// The object must exist and carry a Probe, because both pointers are dereferenced. EXPECT is used
// since the fatal ASSERT macros cannot be used in a function that returns a value.
Probe& ProbeOn(const char* name)
{
    SceneObject* o = FindObject(name);
    EXPECT_NE(o, nullptr) << name;
    return *o->GetComponent<Probe>();
}

}  // namespace

TEST_F(ContentTest, ReadsEveryKindOfFieldAndResolvesReferencesInAnyOrder)
{
    // fast points at slow, which is written after it, and in the scene A points at B further down,
    // so a reference cannot count on its target having been read already.
    folder.Write("records/enemies/fast.json", R"({"type": "EnemyKind", "Speed": 6, "Next": {"record": "enemies/slow"}})");
    folder.Write("records/enemies/slow.json", R"({"type": "EnemyKind", "Speed": 2})");
    folder.Write("prefabs/coin.json", R"({"name": "Coin", "components": [{"type": "Probe", "Number": 5}]})");
    folder.Write("scenes/main.json", R"(// comments are allowed
    {"objects": [
      {"name": "A", "id": "a", "tag": "Enemy", "layer": "Ground", "position": [1, 2, 3], "rotation": [0, 90, 0],
       "components": [{"type": "Probe", "Flag": true, "Number": 7, "Amount": 0.5, "Label": "Şimdi İzle",
         "Offset": [1, 0, -1], "Tint": "#ff000080", "Behaviour": "Chase",
         "Waves": [{"Count": 3, "Kind": {"record": "enemies/fast"}}],
         "Growth": {"keys": [[0, 0], [1, 10]], "mode": "linear"}, "Mask": ["Ground", 8],
         "Target": {"object": "b"}, "Partner": {"object": "b", "component": "Probe"},
         "Spawn": {"prefab": "coin"}, "Kind": {"record": "enemies/slow"},
         "OnHit": [{"target": {"object": "b"}, "component": "Probe", "method": "HitWith", "argument": 4}]}]},
      {"name": "B", "id": "b", "components": [{"type": "Probe"}]}
    ]})");
    ASSERT_TRUE(Open()) << Errors();

    Probe& a = ProbeOn("A");
    Probe& b = ProbeOn("B");
    EXPECT_TRUE(a.Flag);
    EXPECT_EQ(a.Number, 7);
    EXPECT_FLOAT_EQ(a.Amount, 0.5f);
    EXPECT_EQ(a.Label, "Şimdi İzle");
    EXPECT_EQ(a.Offset, glm::vec3(1, 0, -1));
    // Hex 80 is 128, and 128 / 255 is about 0.502, inside the tolerance.
    EXPECT_NEAR(a.Tint.a, 0.5f, 0.01f);
    EXPECT_EQ(a.Behaviour, content_test::Mode::Chase);
    ASSERT_EQ(a.Waves.size(), 1u);
    EXPECT_EQ(a.Waves[0].Count, 3);
    // Follows two record links: the wave's kind is fast, whose Next is slow with speed 2.
    EXPECT_FLOAT_EQ(a.Waves[0].Kind->Next->Speed, 2);
    EXPECT_FLOAT_EQ(a.Growth.Evaluate(0.5f), 5.0f);
    // A mask list takes names and numbers alike: Ground is layer 13 and 8 stands for itself, so
    // the bits are 8192 + 256 = 8448.
    EXPECT_EQ(a.Mask.value, (1 << 13) | (1 << 8));
    EXPECT_EQ(a.Target.Get(), &b.Owner());
    EXPECT_EQ(a.Partner.Get(), &b);
    EXPECT_EQ(a.Spawn->Name(), "Coin");
    EXPECT_FALSE(a.Spawn->ActiveInHierarchy());  // a template is never live
    EXPECT_EQ(a.Kind->Id(), "enemies/slow");
    EXPECT_EQ(a.Owner().Layer(), 13);
    // A turn of 90 degrees about y brings the forward axis onto +x; the tolerance takes up the
    // rounding of the trigonometry.
    EXPECT_NEAR(a.GetTransform().Forward().x, 1.0f, 1e-5f);
    // The file names the callback by strings, so calling it is what proves that target, method and
    // argument were joined up; b keeps the 4.
    a.OnHit.Invoke();
    EXPECT_EQ(b.lastArgument, 4);
}

TEST_F(ContentTest, TemplateInstanceTakesItsOverridesAndKeepsReferencesInsideItsOwnTree)
{
    folder.Write("prefabs/pair.json", R"({"name": "Pair", "id": "root", "components": [{"type": "Probe", "Number": 1,
        "Target": {"object": "eye"}}],
      "children": [{"name": "Eye", "id": "eye", "components": [{"type": "Probe", "Label": "template"}]}]})");
    // In an override path the part before the colon names a child, and an empty one means the
    // template's root; then come component and field. Second has no overrides and shows whether
    // those of First leak into the template.
    folder.Write("scenes/main.json", R"({"objects": [
      {"prefab": "pair", "name": "First", "position": [5, 0, 0], "set": {"Eye:Probe.Label": "first", ":Probe.Number": 2}},
      {"prefab": "pair", "name": "Second"}]})");
    ASSERT_TRUE(Open()) << Errors();

    Probe& first = ProbeOn("First");
    Probe& second = ProbeOn("Second");
    EXPECT_EQ(first.Number, 2);
    EXPECT_EQ(second.Number, 1);
    EXPECT_EQ(first.Target->GetComponent<Probe>()->Label, "first");
    EXPECT_EQ(second.Target->GetComponent<Probe>()->Label, "template");
    // The template's Target names its own eye by id, so each instance must point at the eye below
    // itself and the two must differ.
    EXPECT_EQ(first.Target->GetTransform().Parent(), &first.GetTransform());
    EXPECT_NE(first.Target.Get(), second.Target.Get());
    EXPECT_EQ(first.GetTransform().Position(), glm::vec3(5, 0, 0));
}

TEST_F(ContentTest, InstantiateCopiesFieldsAndRemapsOnlyReferencesInsideTheCopiedTree)
{
    SceneObject& outside = SceneObject::Create("Outside");
    SceneObject& root = SceneObject::Create("Root");
    SceneObject& child = SceneObject::Create("Child", &root.GetTransform());
    Probe& probe = root.AddComponent<Probe>();
    probe.Number = 9;
    // Target, Partner and the callback lead to the child inside the copied tree, while Spawn leads
    // to an object outside it.
    probe.Target = child;
    probe.Spawn = outside;
    probe.Partner = child.AddComponent<Probe>();
    probe.OnHit.entries.push_back({child, "Probe", "Hit", {}});

    // Given a component, Instantiate copies the object tree it sits on and returns the matching
    // component of the copy.
    Probe& copy = Instantiate(probe, {1, 2, 3}, Transform::EulerToQuat({0, 0, 0}));
    EXPECT_EQ(copy.Number, 9);
    EXPECT_NE(&copy, &probe);
    EXPECT_EQ(copy.Target->GetTransform().Parent(), &copy.GetTransform());
    EXPECT_EQ(copy.Partner->Owner().GetTransform().Parent(), &copy.GetTransform());
    EXPECT_EQ(copy.Spawn.Get(), &outside);
    // One call on the copy must count on the copied child and leave the original at 0, which shows
    // that callback targets are remapped too.
    copy.OnHit.Invoke();
    EXPECT_EQ(copy.Partner->hits, 1);
    EXPECT_EQ(probe.Partner->hits, 0);
    EXPECT_EQ(copy.GetTransform().Position(), glm::vec3(1, 2, 3));
}

TEST_F(ContentTest, MalformedFilesAreRefusedWholeWithTheFileAndPathNamed)
{
    // Each case must fail with its own message. Several numbers are chosen to break a conversion:
    // 4294967297 is 2^32 + 1 and would wrap to 1 in a 32-bit int, 4294967304 would wrap to layer
    // 8, 1e39 is past the largest float of about 3.4e38, and 1e400 is past the largest double of
    // about 1.8e308.
    struct Case {
        const char* name;
        const char* file;
        // A string and not a pointer, because the two cases on limits build their text at run
        // time; the list has 100001 entries, one more than allowed.
        std::string text;
        const char* expected;     // a fragment of the error line
        const char* scene = nullptr;  // the scene, when the case is in another file
    } cases[] = {
        {"not json", "scenes/main.json", R"({"objects": [)", "scenes/main.json: is not valid JSON"},
        {"no objects", "scenes/main.json", R"({"things": []})", "scenes/main.json: objects:"},
        {"unknown component", "scenes/main.json", R"({"objects": [{"components": [{"type": "Probee"}]}]})",
            "scenes/main.json: objects[0].components[0] (Probee): no component type 'Probee'"},
        {"unknown field", "scenes/main.json", R"({"objects": [{"components": [{"type": "Probe", "Numbr": 1}]}]})",
            "objects[0].components[0] (Probe).Numbr: Probe has no field 'Numbr'"},
        {"wrong value type", "scenes/main.json", R"({"objects": [{"components": [{"type": "Probe", "Number": "x"}]}]})",
            "(Probe).Number: expected a whole number"},
        {"bad enum", "scenes/main.json", R"({"objects": [{"components": [{"type": "Probe", "Behaviour": "Run"}]}]})",
            "(Probe).Behaviour: expected one of Idle, Chase, Flee"},
        {"missing record", "scenes/main.json",
            R"({"objects": [{"components": [{"type": "Probe", "Waves": [{"Kind": {"record": "enemies/chaserr"}}]}]}]})",
            "scenes/main.json: objects[0].components[0] (Probe).Waves[0].Kind: no record 'enemies/chaserr'"},
        {"missing object", "scenes/main.json",
            R"({"objects": [{"components": [{"type": "Probe", "Target": {"object": "nobody"}}]}]})",
            "(Probe).Target: no object with id 'nobody' in this file"},
        {"missing template", "scenes/main.json", R"({"objects": [{"prefab": "ghost"}]})",
            "objects[0].prefab: no template 'ghost'"},
        {"unknown tag", "scenes/main.json", R"({"objects": [{"tag": "Enemyy"}]})", "objects[0].tag: no tag 'Enemyy'"},
        {"unknown layer", "scenes/main.json", R"({"objects": [{"layer": "Lava"}]})", "objects[0].layer: no layer"},
        {"duplicate id", "scenes/main.json", R"({"objects": [{"id": "x"}, {"id": "x"}]})", "objects[1].id: id 'x' is used twice"},
        {"bad callback method", "scenes/main.json",
            R"({"objects": [{"id": "a", "components": [{"type": "Probe", "OnHit": [{"target": {"object": "a"}, "component": "Probe", "method": "Explode"}]}]}]})",
            "(Probe).OnHit[0].method: Probe has no method 'Explode'"},
        {"callback argument", "scenes/main.json",
            R"({"objects": [{"id": "a", "components": [{"type": "Probe", "OnHit": [{"target": {"object": "a"}, "component": "Probe", "method": "HitWith", "argument": "four"}]}]}]})",
            "(Probe).OnHit[0].argument: does not fit"},
        {"bad override path", "scenes/main.json", R"({"objects": [{"prefab": "pair", "set": {"Nose:Probe.Number": 1}}]})",
            "set[\"Nose:Probe.Number\"]: the template has no child 'Nose'"},
        {"bad record type", "records/enemies/x.json", R"({"type": "Dragon"})", "records/enemies/x.json: type: no record type 'Dragon'"},
        {"template cycle", "prefabs/pair.json", R"({"name": "P", "children": [{"prefab": "pair"}]})",
            "prefabs/pair.json: contains itself", R"({"objects": [{"prefab": "pair"}]})"},
        {"project scene missing", "project.json", R"({"scenes": ["main", "level_09"]})",
            "project.json: scenes[1]: no file scenes/level_09.json"},
        // Values out of their field's range are errors, never conversions.
        {"int that wraps", "scenes/main.json", R"({"objects": [{"components": [{"type": "Probe", "Number": 4294967297}]}]})",
            "(Probe).Number: expected a whole number within the int range"},
        {"float that becomes infinity", "scenes/main.json",
            R"({"objects": [{"components": [{"type": "Probe", "Amount": 1e39}]}]})",
            "(Probe).Amount: expected a finite number"},
        // Found by the content fuzzer: the JSON reader throws out_of_range, not parse_error, on such a number.
        {"number too large for a double", "scenes/main.json",
            R"({"objects": [{"components": [{"type": "Probe", "Amount": 1e400}]}]})", "scenes/main.json: is not valid JSON"},
        {"infinite position", "scenes/main.json", R"({"objects": [{"position": [0, 1e300, 0]}]})",
            "objects[0].position: expected [x, y, z]"},
        {"layer that wraps", "scenes/main.json", R"({"objects": [{"layer": 4294967304}]})", "objects[0].layer: no layer"},
        {"layer of many digits", "scenes/main.json", R"({"objects": [{"layer": "99999999999999"}]})",
            "objects[0].layer: no layer"},
        {"enum number out of range", "scenes/main.json",
            R"({"objects": [{"components": [{"type": "Probe", "Behaviour": 7}]}]})", "(Probe).Behaviour: expected one of"},
        {"layer key with letters", "project.json", R"({"scenes": ["main"], "layers": {"9abc": "Water"}})",
            "project.json: layers.9abc: a layer is a number 0..31"},
        {"physics step too long", "project.json", R"({"scenes": ["main"], "physicsStep": 1e308})",
            "project.json: physicsStep: must be a number of seconds within 0.001 .. 0.1"},
        {"physics step too short", "project.json", R"({"scenes": ["main"], "physicsStep": 1e-9})",
            "project.json: physicsStep: must be a number of seconds within"},
        {"reference resolution of 0", "project.json", R"({"scenes": ["main"], "referenceResolution": [0, 1920]})",
            "project.json: referenceResolution: must be [width, height] in pixels"},
        {"misspelt key in a reference", "scenes/main.json",
            R"({"objects": [{"id": "a", "components": [{"type": "Probe", "Partner": {"object": "a", "componnet": "Probe"}}]}]})",
            "(Probe).Partner.componnet: a reference has no 'componnet'"},
        // Rules a type sets on its fields.
        {"null in a reference list", "records/levels.json", R"({"type": "Catalogue", "Kinds": [null]})",
            "records/levels.json: .Kinds[0]: a list of references holds no null entries"},
        {"empty required list", "records/levels.json", R"({"type": "Catalogue", "Kinds": []})",
            "records/levels.json: .Kinds: may not be empty"},
        {"scene index outside the build", "records/levels.json",
            R"({"type": "Catalogue", "Kinds": [{"record": "enemies/slow"}], "Scene": 3})",
            ".Scene: scene 3 is not in the build (1 scenes)"},
        {"negative price", "records/levels.json",
            R"({"type": "Catalogue", "Kinds": [{"record": "enemies/slow"}], "Price": -5})",
            ".Price: must be within 0 .. 1000"},
        {"value out of range through an override", "prefabs/probe.json", R"({"name": "P", "components": [{"type": "Probe"}]})",
            "set[\":Probe.Number\"]: must be within -10000 .. 10000",
            R"({"objects": [{"prefab": "probe", "set": {":Probe.Number": 50000}}]})"},
        {"template of the wrong kind", "records/levels.json",
            R"({"type": "Catalogue", "Kinds": [{"record": "enemies/slow"}], "Hero": {"prefab": "pair"}})",
            ".Hero: 'Pair' is not a Probe"},
        // Limits: named in the error, reached long before the stack or the memory give out.
        {"nested 20000 deep", "scenes/main.json",
            "{\"objects\": [" + std::string(20000, '[') + std::string(20000, ']') + "]}",
            "scenes/main.json: nests deeper than the limit of 100 levels"},
        {"list beyond its limit", "scenes/main.json",
            "{\"objects\": [{\"components\": [{\"type\": \"Probe\", \"Waves\": [" + ManyWaves(100001) + "]}]}]}",
            "(Probe).Waves: expected a list of at most 100000 entries"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempContent broken;
        // These two files give the cases something valid to refer to. They are written first, so
        // that a case which supplies prefabs/pair.json itself replaces the one here.
        broken.Write("prefabs/pair.json", R"({"name": "Pair", "children": [{"name": "Eye"}]})");
        broken.Write("records/enemies/slow.json", R"({"type": "EnemyKind", "Speed": 2})");
        broken.Write(c.file, c.text);
        // The template cycle and the override out of range both need a scene that uses the
        // template, so those cases bring one.
        if (c.scene)
            broken.Write("scenes/main.json", c.scene);
        // The cases share one world, so the count is taken anew for each.
        const std::size_t objectsBefore = world.World().ActiveScene().Objects().size();
        EXPECT_FALSE(Open(broken));
        // Only a fragment is looked for, so other errors may be reported beside it.
        EXPECT_NE(Errors().find(c.expected), std::string::npos) << "errors were:\n" << Errors();
        EXPECT_EQ(world.World().ActiveScene().Objects().size(), objectsBefore) << "nothing is half-loaded";
    }
}

TEST(ProjectSettings, TheLayerMatrixReachesThePhysicsWorld)
{
    TestWorld world;
    TempContent folder;
    // The keys number the layers, and an ignored pair may use names or numbers: here 8 with 11,
    // and layer 3 with itself.
    folder.Write("project.json", R"({"scenes": ["main"], "layers": {"8": "Player", "11": "DeadEnemy"},
        "collisionMatrix": {"ignore": [["Player", "DeadEnemy"], [3, 3]]}})");
    ContentDatabase database(folder.Directory());
    ContentErrors errors;
    ASSERT_TRUE(database.Load(errors));
    // No scene is built: installing alone must carry the matrix into physics.
    database.Install(world.World());
    // The pair is listed once but must hold in both directions. Layers 8 and 10 are not listed as
    // a pair, so they still collide.
    EXPECT_FALSE(Physics::LayersCollide(8, 11));
    EXPECT_FALSE(Physics::LayersCollide(11, 8));
    EXPECT_FALSE(Physics::LayersCollide(3, 3));
    EXPECT_TRUE(Physics::LayersCollide(8, 10));
}
