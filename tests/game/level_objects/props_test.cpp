#include <gtest/gtest.h>

#include "core/camera/cameraman.h"
#include "game/enemies/enemy_spawner.h"
#include "game/level_objects/breakable_wall.h"
#include "game/level_objects/bridge.h"
#include "game/level_objects/button.h"
#include "game/level_objects/killer.h"
#include "game/level_objects/obstacle.h"
#include "game/level_objects/power_up.h"
#include "game/level_objects/road_line.h"
#include "platform/animation/animator.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "tests/game/level_objects/level_objects_fixture.h"
#include "tests/game/player/player_world.h"

using namespace Rolvand::Scripts;
using platform::SceneObject;
using rolvand::testing::MakeToucher;
using rolvand::testing::PlayerWorld;

namespace {

// A static trigger box at `position` carrying T, built inactive so T finds its collider when created.
template <class T>
T& MakeVolume(const char* name, glm::vec3 position, glm::vec3 size = glm::vec3(2.0f), bool kinematicBody = false)
{
    SceneObject& o = SceneObject::Create(name);
    o.SetActive(false);
    o.GetTransform().SetPosition(position);
    if (kinematicBody)
        o.AddComponent<platform::Rigidbody>().SetKinematic(true);
    auto& box = o.AddComponent<platform::BoxCollider>();
    box.IsTrigger = true;
    box.Size = size;
    T& t = o.AddComponent<T>();
    o.SetActive(true);
    return t;
}

// What a button's actions reach in these tests.
class PressCounter final : public platform::Behaviour {
public:
    int presses = 0;
    void Count() { ++presses; }
    // The button's action entry names this method by the string "Count", so the two spellings have
    // to stay the same.
    static void Reflect(platform::TypeBuilder<PressCounter>& t) { t.Method("Count", &PressCounter::Count); }
};

}  // namespace

// A frame lasts 0.02 s, so speed 50 gives one unit a frame: -198.5 goes to -199.5, and the next
// step would reach -200.5, past the limit. The plane then stands at exactly 400, without the half
// unit of overshoot, and x and y are untouched. The third step shows that it moves on from there.
TEST(Killer, AMovingPlaneThatReachesMinus200JumpsTo400InTheSameFrame)
{
    PlayerWorld w;
    w.Player().LevelStart();
    InGame::Killer& k = MakeVolume<InGame::Killer>("Plane", {3.0f, -1.0f, -198.5f});
    k.movePlane = true;
    k.moveSpeed = 50.0f;  // one unit a frame
    w.world.Step();
    EXPECT_NEAR(k.GetTransform().Position().z, -199.5f, 1e-3f);
    w.world.Step();
    EXPECT_EQ(k.GetTransform().Position(), glm::vec3(3.0f, -1.0f, 400.0f));
    w.world.Step();
    EXPECT_NEAR(k.GetTransform().Position().z, 399.0f, 1e-3f);
}

TEST(Killer, TheCharacterTouchingItDiesOnceAndTheCameraStopsFollowingAndEnemiesDieToo)
{
    PlayerWorld w;
    w.Player().LevelStart();
    auto& rig = w.camera->Owner().AddComponent<Pelmora::Core::Cameraman>();
    int failed = 0;
    platform::Subscription s = Character::Character::OnDied.Add([&] { ++failed; });
    Enemy::Enemy& enemy = w.SpawnEnemy({6.0f, 0.0f, 3.0f});
    // This pit spans z 2 to 4 and x -10 to 10, so it lies across the character's way and already
    // holds the enemy at x 6, z 3. The second one starts at z 4.5, which leaves a gap between the
    // two volumes.
    MakeVolume<InGame::Killer>("Pit", {0.0f, 0.5f, 3.0f}, {20.0f, 2.0f, 2.0f}, true);
    MakeVolume<InGame::Killer>("Second pit", {0.0f, 0.5f, 5.5f}, {20.0f, 2.0f, 2.0f}, true);
    w.HoldStick({0.0f, 1.0f});
    ASSERT_TRUE(w.world.StepUntil([&] { return w.Player().IsDead(); }, 200));
    EXPECT_FALSE(rig.Enabled());
    EXPECT_TRUE(enemy.IsDead()) << "an enemy inside the volume";
    w.Player().GetTransform().SetPosition({0.0f, 0.0f, 5.5f});  // the body falls on into the second pit
    w.world.Step(5);
    // The count stays at one although the dead character has been put inside another killer: dying
    // is reported only once.
    EXPECT_EQ(failed, 1);
}

TEST(Killer, BeforeTheFirstTouchAPlaneNeitherMovesNorKillsAndFromItOnDoesBoth)
{
    PlayerWorld w;
    int failed = 0;
    platform::Subscription s = Character::Character::OnDied.Add([&] { ++failed; });
    Enemy::Enemy& enemy = w.SpawnEnemy({-6.0f, 0.0f, 6.0f});
    // A plane about to sweep over the enemy and then the idle character.
    InGame::Killer& plane = MakeVolume<InGame::Killer>("Plane", {0.0f, 0.5f, 8.0f}, {20.0f, 2.0f, 1.0f}, true);
    // At 5 units a second the plane would be at z -12 after the four seconds of waiting if it
    // moved before the level starts. After LevelStart two seconds take it from 8 to about -2, past
    // the enemy at z 6 and the character.
    plane.movePlane = true;
    plane.moveSpeed = 5.0f;
    w.world.StepSeconds(4.0f);
    EXPECT_FLOAT_EQ(plane.GetTransform().Position().z, 8.0f);
    EXPECT_FALSE(enemy.IsDead());
    EXPECT_EQ(failed, 0);

    w.Player().LevelStart();
    w.world.StepSeconds(2.0f);
    EXPECT_LT(plane.GetTransform().Position().z, 0.0f);
    EXPECT_TRUE(enemy.IsDead());
    EXPECT_EQ(failed, 1);
}

// Sticking converts the crate's scale to the parent's space: 0.5, 1 and 1.5 under a parent of 2
// become 0.25, 0.5 and 0.75. When the parent grows to 3 the local scale has to shrink again, x to
// about 0.167, for the world size to stay as it was.
TEST(Obstacle, StuckUnderAParentOfScaleTwoItKeepsItsWorldSizeAsTheParentGrows)
{
    PlayerWorld w;
    SceneObject& gfx = SceneObject::Create("GFX");
    gfx.GetTransform().SetLocalScale(glm::vec3(2.0f));
    SceneObject& o = SceneObject::Create("Crate");
    o.SetActive(false);
    o.SetTag("Obstacle");
    o.GetTransform().SetPosition({1.0f, 0.0f, 0.0f});
    o.GetTransform().SetLocalScale({0.5f, 1.0f, 1.5f});
    o.AddComponent<platform::BoxCollider>().IsTrigger = true;
    InGame::Obstacle& obstacle = o.AddComponent<InGame::Obstacle>();
    o.SetActive(true);

    obstacle.Stick(gfx.GetTransform());
    obstacle.Stick(gfx.GetTransform());  // a second sphere of the same ball
    w.world.Step();
    EXPECT_FALSE(o.GetComponent<platform::BoxCollider>()->Enabled());
    EXPECT_EQ(o.GetTransform().Parent(), &gfx.GetTransform());
    // World x 1 under a scale of 2 is local x 0.5. The pull towards the parent leaves 0.6 to 0.9
    // of that, so anything from 0.3 to 0.45 passes, with a little room for rounding.
    const float pulled = o.GetTransform().LocalPosition().x;  // 0.5 before the pull
    EXPECT_GE(pulled, 0.5f * 0.6f - 1e-5f);
    EXPECT_LE(pulled, 0.5f * 0.9f + 1e-5f);
    EXPECT_EQ(o.GetTransform().LocalScale(), glm::vec3(0.25f, 0.5f, 0.75f));
    gfx.GetTransform().SetLocalScale(glm::vec3(3.0f));
    w.world.Step();
    const glm::vec3 world = o.GetTransform().LossyScale();
    EXPECT_NEAR(world.x, 0.5f, 1e-5f);
    EXPECT_NEAR(world.y, 1.0f, 1e-5f);
    EXPECT_NEAR(world.z, 1.5f, 1e-5f);
}

TEST(PowerUp, TheCharacterOrAHeldBallTakesItOnceAndALaunchedBallPassesThrough)
{
    enum class By { Character, HeldBall, LaunchedBall };
    struct Case {
        const char* name;
        By by;
        bool taken;
    };
    // Each case gets a new world, since a pickup taken in one would leave the character in
    // power-up mode for the next.
    for (const Case& c : {Case{"character", By::Character, true}, Case{"held ball", By::HeldBall, true},
             Case{"launched ball", By::LaunchedBall, false}}) {
        SCOPED_TRACE(c.name);
        PlayerWorld w;
        // A short push on the stick followed by a release leaves the character with a ball in
        // hand, which the assertion confirms before any case goes on.
        w.HoldStick({0.0f, 1.0f});
        w.world.Step();
        w.ReleaseStick();
        w.world.Step(2);
        ASSERT_NE(w.HeldBall(), nullptr);
        platform::Ref<InGame::Ball> ball = w.HeldBall();
        if (c.by == By::LaunchedBall)
            w.Tap();
        // The first two cases put the pickup right on the character or on the held ball, so no
        // movement is needed. The launched ball gets it four units ahead and has to fly through
        // it.
        const glm::vec3 at = c.by == By::Character ? w.Player().GetTransform().Position() + glm::vec3(0, 0.8f, 0)
            : c.by == By::HeldBall ? ball->GetTransform().Position() + glm::vec3(0.0f, 0.3f, 0.0f)
                                   : ball->GetTransform().Position() + glm::vec3(0.0f, 0.3f, 4.0f);
        // A Ref turns false once its object is destroyed, so it can still be asked after the
        // pickup has been taken, where a plain reference would dangle.
        platform::Ref<InGame::PowerUp> pickup = &MakeVolume<InGame::PowerUp>("PowerUp", at, glm::vec3(0.6f));
        w.world.Step(20);
        EXPECT_EQ(static_cast<bool>(pickup), !c.taken);
        EXPECT_EQ(w.Player().IsPowerUpMode(), c.taken);
    }
}

TEST(RoadLine, ABallWipesItAndTheCharacterDoesNot)
{
    PlayerWorld w;
    platform::Ref<InGame::RoadLine> walked = &MakeVolume<InGame::RoadLine>("Line", {20.0f, 0.0f, 0.0f});
    platform::Ref<InGame::RoadLine> rolled = &MakeVolume<InGame::RoadLine>("Line", {-20.0f, 0.0f, 0.0f});
    MakeToucher("Player", {20.0f, 0.0f, 0.0f});
    MakeToucher("Ball", {-20.0f, 0.0f, 0.0f});
    w.world.Step(2);
    EXPECT_TRUE(walked);
    EXPECT_FALSE(rolled);
}

TEST(BreakableWall, BreakingShowsThePiecesInsteadOfTheWallAndTakesTheColliderAway)
{
    PlayerWorld w;
    SceneObject& o = SceneObject::Create("Wall");
    o.SetActive(false);
    o.AddComponent<platform::BoxCollider>();
    auto& wall = o.AddComponent<InGame::BreakableWall>();
    SceneObject& solid = SceneObject::Create("Solid", &o.GetTransform());
    SceneObject& pieces = SceneObject::Create("Pieces", &o.GetTransform());
    // The pieces start hidden, so that finding them active after Break shows the swap really
    // happened.
    pieces.SetActive(false);
    wall.solidWall = &solid;
    wall.fracturedWall = &pieces;
    o.SetActive(true);
    wall.Break();
    EXPECT_FALSE(solid.ActiveSelf());
    EXPECT_TRUE(pieces.ActiveSelf());
    EXPECT_FALSE(o.GetComponent<platform::BoxCollider>()->Enabled());
}

TEST(Bridge, ShowsItsCoinsOnlyWhenItsOwnZoneIsCleaned)
{
    PlayerWorld w;
    SceneObject& o = SceneObject::Create("Bridge");
    o.SetActive(false);
    auto& bridge = o.AddComponent<InGame::Bridge>();
    bridge.ZoneIndex = 2;
    SceneObject& coins = SceneObject::Create("Coins", &o.GetTransform());
    coins.SetActive(false);
    bridge.CoinsParent = &coins;
    o.SetActive(true);
    // Zones on both sides of the bridge's own index 2 are raised first, which would catch a
    // comparison such as "at least" or "at most" in place of equality.
    for (int zone : {0, 1, 3})
        Enemy::EnemySpawner::OnZoneCleaned.Raise(zone);
    EXPECT_FALSE(coins.ActiveSelf());
    Enemy::EnemySpawner::OnZoneCleaned.Raise(2);
    EXPECT_TRUE(coins.ActiveSelf());
}

// The ball steps on the button three times: the first press counts, the second falls within the
// press animation and is ignored, and the third comes after it has ended. Only the third tells the
// two cases apart, with a total of 1 for trigger once and 2 otherwise.
TEST(LevelButton, PressedByItsTagItRunsItsActionsAndGreysOutAndWithTriggerOnceNeverAgain)
{
    platform::RegisterComponent<PressCounter>("PressCounter");
    struct Case {
        bool triggerOnce;
        int pressesAfterSecondStep;
    };
    for (const Case& c : {Case{true, 1}, Case{false, 2}}) {
        SCOPED_TRACE(c.triggerOnce ? "trigger once" : "again and again");
        PlayerWorld w;
        SceneObject& target = SceneObject::Create("Trap");
        PressCounter& counter = target.AddComponent<PressCounter>();
        // Well away from the character, whose own ball would press it too.
        const glm::vec3 at(10.0f, 0.0f, 0.0f);
        SceneObject& o = SceneObject::Create("Button");
        o.SetActive(false);
        o.GetTransform().SetPosition(at);
        auto& box = o.AddComponent<platform::BoxCollider>();
        box.IsTrigger = true;
        o.AddComponent<platform::Animator>().Controller = "button";
        SceneObject& cap = SceneObject::Create("Cap", &o.GetTransform());
        auto& mesh = cap.AddComponent<platform::MeshRenderer>();
        auto& button = o.AddComponent<InGame::Button>();
        button.Tag = "Ball";
        button.TriggerOnce = c.triggerOnce;
        button.buttonMesh = &mesh;
        // The entry reaches its target by component name and method name, which is why
        // PressCounter is registered under that same name at the top of the test.
        button.ActionsToTrigger.entries.push_back({&target, "PressCounter", "Count", {}});
        o.SetActive(true);

        SceneObject& other = MakeToucher("Player", at);
        w.world.Step(3);
        EXPECT_EQ(counter.presses, 0) << "another tag never presses it";
        // The wrong tag is moved out before the ball arrives, so the press that follows can only
        // come from the ball.
        other.GetTransform().SetPosition({30.0f, 0.0f, 0.0f});

        SceneObject& ball = MakeToucher("Ball", at);
        w.world.Step(3);
        EXPECT_EQ(counter.presses, 1);
        EXPECT_TRUE(button.IsTriggered());
        // Leaving the box and coming back makes a new entry into the trigger; the three steps in
        // between let the exit be noticed.
        ball.GetTransform().SetPosition(at + glm::vec3(0.0f, 0.0f, 30.0f));
        w.world.Step(3);
        ball.GetTransform().SetPosition(at);
        w.world.Step(3);
        EXPECT_EQ(counter.presses, 1) << "not while the press animation plays";
        // A second is enough for the press animation to finish. The colour is read only now, when
        // the button has settled into its pressed look.
        w.world.StepSeconds(1.0f);
        EXPECT_EQ(mesh.MaterialInstance().GetColor(), InGame::Button::PRESSED_COLOR);
        ball.GetTransform().SetPosition(at + glm::vec3(0.0f, 0.0f, 30.0f));
        w.world.Step(3);
        ball.GetTransform().SetPosition(at);
        w.world.Step(3);
        EXPECT_EQ(counter.presses, c.pressesAfterSecondStep) << "back in Idle";
    }
}

TEST(Obstacle, AHeldBallPicksItUpOnItsModelAndALaunchedBallBreaksAWall)
{
    PlayerWorld w;
    SceneObject& crate = SceneObject::Create("Crate");
    crate.SetActive(false);
    crate.SetTag("Obstacle");
    crate.GetTransform().SetPosition({0.0f, 0.5f, 4.0f});
    crate.AddComponent<platform::BoxCollider>().IsTrigger = true;
    InGame::Obstacle& obstacle = crate.AddComponent<InGame::Obstacle>();
    crate.SetActive(true);
    SceneObject& wallObject = SceneObject::Create("Wall");
    wallObject.SetActive(false);
    wallObject.SetTag("BreakableWall");
    wallObject.GetTransform().SetPosition({0.0f, 1.0f, 30.0f});
    // The wall's own volume is a trigger, which is what the ball answers to.
    auto& volume = wallObject.AddComponent<platform::BoxCollider>();
    volume.IsTrigger = true;
    // The volume is six units wide and half a unit thick, centred on z 30, so a ball launched
    // straight ahead meets its face at z 29.75.
    volume.Size = {6.0f, 2.0f, 0.5f};
    auto& wall = wallObject.AddComponent<InGame::BreakableWall>();
    SceneObject& solid = SceneObject::Create("Solid", &wallObject.GetTransform());
    wall.solidWall = &solid;
    wallObject.SetActive(true);

    w.HoldStick({0.0f, 1.0f});
    // Walking forward brings the held ball to the crate at z 4; 100 steps allow two seconds for
    // it.
    ASSERT_TRUE(w.world.StepUntil([&] { return obstacle.IsSticked(); }, 100));
    ASSERT_NE(w.HeldBall(), nullptr);
    // The crate hangs on the ball's GFX child and not on the ball itself, so it follows the
    // model's transform.
    EXPECT_EQ(crate.GetTransform().Parent(), w.HeldBall()->GetTransform().Find("GFX"));
    // The stick is let go before the tap that launches the ball. The solid wall going inactive
    // within 200 steps, four seconds, is the sign that the ball has broken it.
    w.ReleaseStick();
    w.Tap();
    EXPECT_TRUE(w.world.StepUntil([&] { return !solid.ActiveSelf(); }, 200));
}
