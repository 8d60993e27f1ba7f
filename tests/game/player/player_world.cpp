/*
 * Builds the level declared by PlayerWorld, piece by piece in code, and gives tests short calls to
 * steer, tap and add enemies. The constructor lays the ground, camera and joystick first, then the
 * ball template that the tuning data points to, then the manager that reads this data, and the
 * character last. Objects whose components look for each other are put together inactive and
 * switched on once complete. The manager and the enemies hold addresses of this fixture's own
 * data, so the fixture has to outlive their use of it.
 */
#include "tests/game/player/player_world.h"

#include "core/movement/character_movement.h"
#include "game/economy/stats_manager.h"
#include "game/game_types.h"
#include "game/player/player_input.h"
#include "platform/animation/animation_library.h"
#include "platform/animation/animator.h"
#include "platform/physics/collider.h"
#include "platform/scene/world.h"

namespace rolvand::testing {

using namespace Rolvand::Scripts;
using platform::SceneObject;

namespace {

// A ball template as the content's: body without gravity, height and turning frozen until it falls, one
// solid sphere, the rolling "GFX", a hidden fever visual and an indicator.
SceneObject& MakeBallTemplate(platform::World& world)
{
    SceneObject& root = world.CreateDormant("Ball", world.Templates(), nullptr);
    root.SetTag("Ball");
    root.GetTransform().SetLocalScale(glm::vec3(0.6f));
    auto& body = root.AddComponent<platform::Rigidbody>();
    body.SetMass(1.0f);
    body.SetUseGravity(false);
    body.SetConstraints(platform::FreezePositionY | platform::FreezeRotation);
    auto& sphere = root.AddComponent<platform::SphereCollider>();
    // The sphere touches the root's origin from above, so the root marks the ground contact. At
    // the template scale of 0.6 its radius is 0.3 and its centre sits 0.3 above the root.
    sphere.Center = {0.0f, 0.5f, 0.0f};
    sphere.Radius = 0.5f;
    auto& ball = root.AddComponent<InGame::Ball>();
    SceneObject& gfx = world.CreateDormant("GFX", world.Templates(), &root.GetTransform());
    gfx.GetTransform().SetLocalPosition({0.0f, 0.5f, 0.0f});
    SceneObject& fever = world.CreateDormant("Fever", world.Templates(), &root.GetTransform());
    fever.GetTransform().SetLocalPosition({0.0f, 0.5f, 0.0f});
    fever.GetTransform().SetLocalScale(glm::vec3(1.3f));
    // The fever visual starts hidden, slightly larger than the ball and around the same centre.
    fever.SetActive(false);
    SceneObject& indicator = world.CreateDormant("Indicator", world.Templates(), &root.GetTransform());
    ball.Fever = &fever;
    ball.Indicator = &indicator;
    ball.FeverFollowPoint = &gfx;
    return root;
}

}  // namespace

// Delegates instead of using a default argument, since Options{} needs the member initialisers of
// a nested struct, which are not usable until the enclosing class is complete.
PlayerWorld::PlayerWorld() : PlayerWorld(Options{}) {}

PlayerWorld::PlayerWorld(Options options)
{
    RegisterGameTypes();
    platform::AnimationLibrary::Instance().SetContentDirectory(ROLVAND_CONTENT_DIR);

    SceneObject& ground = SceneObject::Create("Ground");
    ground.SetLayer(13);
    // The box is 1 high and centred at -0.5, which puts the walkable surface at y = 0. Its width
    // of 40 makes the ground end at x = -20 and x = 20.
    ground.GetTransform().SetPosition({0.0f, -0.5f, 0.0f});
    ground.AddComponent<platform::BoxCollider>().Size = {40.0f, 1.0f, options.groundLength};

    SceneObject& cam = SceneObject::Create("Main Camera");
    cam.SetTag("MainCamera");
    cam.GetTransform().SetPosition({0.0f, 10.0f, -9.0f});
    camera = &cam.AddComponent<platform::Camera>();

    joystick = &SceneObject::Create("Joystick").AddComponent<platform::OnScreenJoystick>();

    DefaultTuning(ballData);
    SceneObject& ballRoot = MakeBallTemplate(world.World());
    ballTemplate = &ballRoot;
    // The data must point to the template before the manager below is activated with this data.
    ballData.BallPrefab = &ballRoot;

    // Inactive while it is put together, so that every component is created with its collaborators present.
    SceneObject& stats = SceneObject::Create("StatsManager");
    stats.SetActive(false);
    auto& manager = stats.AddComponent<Managers::StatsManager>();
    manager.ballDatas = {&ballData};
    manager.characterDatas = {&characterData};
    stats.SetActive(true);

    // Without a character the member stays null, so Player() and Movement() must not be used, and
    // neither must HeldBall(), which goes through it. The first step is skipped too and is left to
    // the test.
    if (!options.withCharacter)
        return;
    SceneObject& player = SceneObject::Create("Player");
    player.SetActive(false);
    player.SetTag("Player");
    player.SetLayer(Character::Character::PLAYER_LAYER);
    auto& body = player.AddComponent<platform::Rigidbody>();
    body.SetConstraints(platform::FreezeRotation);
    auto& capsule = player.AddComponent<platform::CapsuleCollider>();
    // Centre 0.8 and height 1.6 make the capsule reach from y = 0 to 1.6, so the player's origin
    // is at its feet.
    capsule.Center = {0.0f, 0.8f, 0.0f};
    capsule.Radius = 0.22f;
    capsule.Height = 1.6f;
    player.AddComponent<platform::Animator>().Controller = "character";
    auto& c = player.AddComponent<Character::Character>();
    c.BallCooldown = options.ballCooldown;
    c.GetUpTime = options.getUpTime;
    c.FallForce = 3.0f;
    player.AddComponent<Pelmora::Rolvand::DynamicJoystickMovement>();
    auto& mover = player.AddComponent<Pelmora::Core::CharacterMovement>();
    mover.SetUsePhysics(true);
    mover.SetEnabled(false);  // the joystick drives the body; the mover only stops it on release
    player.AddComponent<Character::PlayerInput>();
    // Where the smallest ball's near side sits at BallOffset, so a new ball does not overlap the capsule.
    SceneObject::Create("BallTarget", &player.GetTransform()).GetTransform().SetLocalPosition({0.0f, 0.0f, 0.55f});
    // Activated only now, with the body, the capsule, the movement and the "BallTarget" child in
    // place.
    player.SetActive(true);
    character = &c;
    world.Step();  // OnStart: the movement finds the joystick
}

PlayerWorld::~PlayerWorld() = default;

// Constant curves return the same value wherever they are evaluated, so range and speed do not
// change as the ball gains mass. Each fever value is larger than its normal counterpart, for
// example a range of 60 against 40 and a speed of 25 against 20, which lets a test tell the two
// sets apart.
void PlayerWorld::DefaultTuning(Market::BallData& data)
{
    data.RangeEvaluator = platform::Curve::Constant(40.0f);
    data.VelocityEvaluator = platform::Curve::Constant(20.0f);
    data.FeverRangeEvaluator = platform::Curve::Constant(60.0f);
    data.FeverVelocityEvaluator = platform::Curve::Constant(25.0f);
    data.ScaleRange = {0.6f, 2.4f};
    data.FeverScaleRange = {0.8f, 3.0f};
    data.MassRange = {1.0f, 10.0f};
    data.FeverMassRange = {2.0f, 12.0f};
    data.MassUpSpeed = 0.5f;
    data.FeverMassUpSpeed = 1.0f;
}

void PlayerWorld::HoldStick(glm::vec2 direction)
{
    const glm::vec2 centre(300.0f, 300.0f);
    // Lets go first, so that a stick already held starts again from the same centre and a second
    // call replaces the direction. For {0, 1} the finger ends MovementRange above the centre.
    joystick->OnPointerUp(centre, true);
    joystick->OnPointerDown(centre);
    joystick->OnPointerDrag(centre + direction * joystick->MovementRange, true);
}

void PlayerWorld::ReleaseStick() { joystick->OnPointerUp(glm::vec2(300.0f), true); }

void PlayerWorld::Tap()
{
    // The step between press and release puts them in different frames.
    world.Pointer().Press({500.0f, 500.0f});
    world.Step();
    world.Pointer().Release();
    world.Step();
}

Enemy::Enemy& PlayerWorld::SpawnEnemy(glm::vec3 position, const Enemy::EnemyData* data)
{
    SceneObject& root = SceneObject::Create("Enemy");
    root.SetActive(false);
    root.SetTag("Enemy");
    root.GetTransform().SetPosition(position);
    auto& trigger = root.AddComponent<platform::CapsuleCollider>();
    trigger.IsTrigger = true;
    trigger.Center = {0.0f, 0.8f, 0.0f};
    trigger.Radius = 0.3f;
    trigger.Height = 1.6f;
    SceneObject& ragdoll = SceneObject::Create("Ragdoll", &root.GetTransform());
    ragdoll.GetTransform().SetLocalPosition({0.0f, 0.8f, 0.0f});
    ragdoll.AddComponent<platform::Rigidbody>().SetUseGravity(false);
    ragdoll.AddComponent<platform::SphereCollider>().Radius = 0.3f;
    auto& enemy = root.AddComponent<Enemy::Enemy>();
    // The pointer is stored as given, so data passed by a test has to live as long as the enemy
    // uses it. Null selects the fixture's shared enemyData.
    enemy.enemyData = data ? data : &enemyData;
    enemy.ragdollParent = &ragdoll;
    root.SetActive(true);
    return enemy;
}

// Looks the component up on the character, so it needs a world built with one.
Pelmora::Rolvand::DynamicJoystickMovement& PlayerWorld::Movement() const
{
    return *character->GetComponent<Pelmora::Rolvand::DynamicJoystickMovement>();
}

}  // namespace rolvand::testing
