/*
 * Runs a ball through two phases, held and launched, with most of the work done in the physics
 * step. Init must come first, since the step and the trigger handler do nothing before it. While
 * held, the step places the ball at the character's target, short of walls, and turns the distance
 * covered into mass and size. Launch reads range and speed from curves at the mass reached, and
 * from then on the step slows the ball until DestroySelf ends it. Fever and power-up swap the
 * curves and sizes that both phases use.
 */
#include "game/player/ball.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>

#include "game/economy/ball_data.h"
#include "game/enemies/enemy.h"
#include "game/level/level_manager.h"
#include "game/level_objects/breakable_wall.h"
#include "game/level_objects/obstacle.h"
#include "game/player/character.h"
#include "game/player/dynamic_joystick_movement.h"
#include "game/services/audio_manager.h"
#include "platform/graphics/material.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/graphics/particle_system.h"
#include "platform/navigation/nav_mesh_obstacle.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/base/time.h"
#include "platform/scene/world.h"
#include "platform/tween/tween.h"

namespace Rolvand::Scripts::InGame {

namespace {
// How much of a see-through ball is left.
constexpr float SEE_THROUGH_ALPHA = 0.35f;
constexpr glm::vec3 UP{0.0f, 1.0f, 0.0f};
// Movement per step below this counts as standing still: the ball neither rolls nor grows.
constexpr float MIN_MOVE = 0.0001f;
// A launched ball on the ground is destroyed below this speed, so it does not creep through its
// last stretch.
constexpr float MIN_ROLLING_SPEED = 0.5f;
constexpr float BOUNCED_BACK_DRAG = 3.0f;
constexpr float OFF_GROUND_LIFETIME = 2.0f;
// Starting the probe slightly above the root keeps a root resting level with the ground from
// beginning its ray on the surface. With a length of 5 it reaches 4.9 below the root.
constexpr float GROUND_PROBE_LIFT = 0.1f;
constexpr float GROUND_PROBE_LENGTH = 5.0f;
constexpr float RAGDOLL_PUSH = 10.0f;
constexpr float RAGDOLL_LIFT = 0.65f;
}  // namespace

// Fields not listed here fall back to their initialisers in the header, so a copy of a launched
// ball is neither launched nor bound to a character, and waits for its own Init.
Ball::Ball(const Ball& other)
    : Behaviour(other),
      Indicator(other.Indicator),
      Fever(other.Fever),
      FeverFollowPoint(other.FeverFollowPoint),
      FeverProjectilePrefab(other.FeverProjectilePrefab)
{
}

// The four fields are the same ones the copy constructor carries over; a new authored field
// belongs in both places.
void Ball::Reflect(platform::TypeBuilder<Ball>& t)
{
    t.Field("Indicator", &Ball::Indicator)
        .Field("Fever", &Ball::Fever)
        .Field("FeverFollowPoint", &Ball::FeverFollowPoint)
        .Field("FeverProjectilePrefab", &Ball::FeverProjectilePrefab)
        .Method("DestroySelf", &Ball::DestroySelf);
}

// Components, model and record are gathered before the mode setters run, because those setters
// read them. The record is kept by pointer and must outlive the ball.
void Ball::Init(const Market::BallData& ballData, Character::Character& character)
{
    _rigidBody = GetComponent<platform::Rigidbody>();
    _colliders.clear();
    for (platform::SphereCollider* c : Owner().GetComponents<platform::SphereCollider>())
        _colliders.emplace_back(c);
    _dynamicJoystickMovement = character.GetComponent<Pelmora::Rolvand::DynamicJoystickMovement>();
    // The character's own joystick movement is preferred; otherwise one found in the scene serves.
    // With neither, stuck enemies simply do not slow the player.
    if (!_dynamicJoystickMovement)
        _dynamicJoystickMovement = platform::FindObjectOfType<Pelmora::Rolvand::DynamicJoystickMovement>();
    platform::Transform* gfx = GetTransform().Find("GFX");
    _gfx = gfx ? &gfx->Owner() : nullptr;
    _modelRenderers.clear();
    if (_gfx)
        for (platform::MeshRenderer* r : _gfx->GetComponentsInChildren<platform::MeshRenderer>(true))
            _modelRenderers.emplace_back(r);
    _navMeshObstacle = GetComponent<platform::NavMeshObstacle>();

    _ballData = &ballData;
    // Starting from the present position keeps the first physics step from counting the way from
    // the origin as distance rolled.
    _previousPosition = GetTransform().Position();
    _targetPosition = character.BallTarget();
    _character = &character;

    if (Indicator)
        Indicator->SetActive(ballData.ShowIndicator);
    if (_navMeshObstacle) {
        // Only a ball that asks for it reaches for the level manager.
        const bool goAround = ballData.EnemyCanGoAround &&
            Managers::LevelManager::Instance().CurrentLevel() >= ballData.EnemyCanGoAroundActivationLevel;
        _navMeshObstacle->SetEnabled(goAround);
    }
    _isPlayerControlled = true;
    // Fever goes first because both setters choose the curves and the last one wins: the other way
    // round, a ball with power-up but no fever would end up with the ordinary curves.
    SetFeverModeActive(character.IsFeverMode());
    SetPowerUpModeActive(character.IsPowerUpMode());
    _isInitted = true;
}

// Selects the fever or the ordinary half of the record; without a record the tuning stays as it
// was. Only switching on goes further, to animate the visual, resize the spheres and lengthen the
// indicator.
void Ball::SetFeverModeActive(bool isActive)
{
    _isFeverBall = isActive;
    if (Fever)
        Fever->SetActive(isActive);
    if (_ballData) {
        const Market::BallData& d = *_ballData;
        _rangeEvaluator = isActive ? &d.FeverRangeEvaluator : &d.RangeEvaluator;
        _velocityEvaluator = isActive ? &d.FeverVelocityEvaluator : &d.VelocityEvaluator;
        _scaleRange = isActive ? d.FeverScaleRange : d.ScaleRange;
        _massRange = isActive ? d.FeverMassRange : d.MassRange;
        _massUpSpeed = isActive ? d.FeverMassUpSpeed : d.MassUpSpeed;
    }
    if (!isActive)
        return;
    if (platform::SceneObject* fever = Fever.Get()) {
        platform::Transform& t = fever->GetTransform();
        // The authored scale is read before it is overwritten, as it is where the growing
        // animation ends.
        const glm::vec3 endScale = t.LocalScale();
        t.SetLocalScale(glm::vec3(1.0f));
        platform::Tween::Scale(t, endScale, 0.5f);
        platform::Tween::RotateLocal(t, glm::vec3(0.0f, 360.0f, 0.0f), 0.5f, platform::RotateMode::FastBeyond360)
            .SetEase(platform::Ease::Linear)
            .SetLoops(-1, platform::LoopType::Incremental);
        // The spheres take the fever visual's size relative to the model's, measured at the unit scale just set.
        const float gfxScale = _gfx ? glm::length(_gfx->GetTransform().LocalScale()) : 0.0f;
        // A missing model or one of zero scale would mean dividing by zero, so the radii then stay
        // as they are. With a model scaled to 0.5 on each axis the factor is 1.732 / 0.866 = 2.
        if (gfxScale > 0.0f) {
            const float factor = glm::length(t.LocalScale()) / gfxScale;
            for (const auto& c : _colliders)
                if (c)
                    c->Radius *= factor;
        }
    }
    if (platform::SceneObject* indicator = Indicator.Get()) {
        platform::Transform& t = indicator->GetTransform();
        glm::vec3 s = t.LocalScale();
        s.z *= 2.0f;
        t.SetLocalScale(s);
    }
}

// The ball swells to twice its largest ordinary size within a second: a top scale of 3 gives 6.
// Its mass is fixed at the bottom of the fever range, and since a power-up ball does not grow,
// that is the mass at which Launch reads the fever curves.
void Ball::SetPowerUpModeActive(bool isActive)
{
    _isPowerUpBall = isActive;
    if (!isActive || !_ballData)
        return;
    platform::Tween::Scale(GetTransform(), 2.0f * _ballData->ScaleRange.y, 1.0f);
    if (_rigidBody)
        _rigidBody->SetMass(_ballData->FeverMassRange.x);
    _velocityEvaluator = &_ballData->FeverVelocityEvaluator;
    _rangeEvaluator = &_ballData->FeverRangeEvaluator;
}

// Measures the movement since the previous step first, as rolling, growth and falling all depend
// on it. A held ball leaves halfway; what follows is for a launched one.
void Ball::OnPhysicsStep()
{
    if (!_isInitted || _destroying)
        return;
    platform::Transform& self = GetTransform();

    if (_feverProjectile && FeverFollowPoint) {
        platform::Transform& trail = _feverProjectile->GetTransform();
        trail.SetPosition(FeverFollowPoint->GetTransform().Position());
        if (_gfx)
            trail.LookAt(_gfx->GetTransform().Position());
    }

    const glm::vec3 position = self.Position();
    const glm::vec3 delta = position - _previousPosition;
    _previousPosition = position;
    const float moved = glm::length(delta);

    // Rolling without slipping on a radius of half the scale.
    if (moved >= MIN_MOVE && _gfx) {
        const float scale = self.LocalScale().x;
        const glm::vec3 axis = glm::cross(UP, delta / moved);
        // Movement straight up or down gives a zero axis, which cannot be normalised, so the model
        // does not turn. At scale 2 the radius is 1, and 0.1 units of travel turn it by about 5.7
        // degrees.
        if (scale > 0.0f && glm::length(axis) > 0.0f) {
            const float degrees = moved * 180.0f / (glm::pi<float>() * scale * 0.5f);
            _gfx->GetTransform().Rotate(glm::normalize(axis), degrees, platform::Space::World);
        }
    }

    platform::SceneObject* target = _targetPosition.Get();
    if (_ballData && _ballData->ShowIndicator && Indicator && !_isLaunched && target) {
        platform::Transform& indicator = Indicator->GetTransform();
        const glm::vec3 forward = target->GetTransform().Forward();
        glm::vec3 p = target->GetTransform().Position() + 3.0f * forward;
        // The indicator keeps its own height and takes only its level position from the target.
        p.y = indicator.Position().y;
        indicator.SetForward(forward);
        indicator.SetPosition(p);
    }

    if (_isPlayerControlled) {
        if (target)
            PlaceHeld(target->GetTransform().Position());
        // Growth uses the distance really covered, so a ball held still by a wall gains nothing. A
        // power-up ball is left out because Grow would overwrite its animated scale and fixed
        // mass.
        if (!_isPowerUpBall && moved >= MIN_MOVE)
            Grow(moved);
        return;
    }

    if (!_rigidBody)
        return;
    platform::RaycastHit hit;
    if (platform::Physics::Raycast(position + glm::vec3(0.0f, GROUND_PROBE_LIFT, 0.0f), -UP, hit, GROUND_PROBE_LENGTH,
            GROUND_LAYER_MASK)) {
        const float speed = _rigidBody->Speed();
        // Once the speed is no more than one step's deceleration, another step would stop the ball
        // or turn it round, so it is destroyed instead.
        if (speed > std::abs(_acceleration) && speed >= MIN_ROLLING_SPEED) {
            const glm::vec3 velocity = _rigidBody->Velocity();
            // Turned back by a wall: it only coasts to a stop now.
            if (glm::dot(velocity / speed, _direction) < 0.0f) {
                _acceleration = 0.0f;
                _rigidBody->SetDrag(BOUNCED_BACK_DRAG);
            }
            // The acceleration is negative after a normal launch, so adding it along the launch
            // direction brakes the ball.
            _rigidBody->SetVelocity(velocity + _direction * _acceleration);
        } else {
            DestroySelf();
        }
    } else {
        // Queued once, and the flag is not cleared again: a ball that finds ground later still
        // goes when the time is up.
        if (!_inDestroyQueue) {
            Invoke(&Ball::DestroySelf, OFF_GROUND_LIFETIME);
            _inDestroyQueue = true;
        }
        _isPlayerControlled = false;
        _rigidBody->SetConstraints(platform::FreezeNone);
        _rigidBody->SetUseGravity(true);
        // Carries on at the speed measured over the last step: 0.2 units in a 0.02 s step gives 10
        // units per second.
        _rigidBody->SetVelocity(delta / platform::Time::FixedDeltaTime());
    }
}

void Ball::SetSeeThrough(bool seeThrough)
{
    // Repeated requests for the same state cost nothing, so a caller may ask continually.
    if (seeThrough == _seeThrough)
        return;
    _seeThrough = seeThrough;
    // This list was filled in Init, before anything could stick to the model.
    for (const auto& renderer : _modelRenderers) {
        if (!renderer)
            continue;
        platform::Material& material = renderer->MaterialInstance();
        platform::Color c = material.GetColor();
        c.a = seeThrough ? SEE_THROUGH_ALPHA : 1.0f;
        material.SetColor(c);
    }
}

// Tests a place without moving the ball there, which lets PlaceHeld try several in one step.
bool Ball::MeetsWall(glm::vec3 rootPosition) const
{
    // The sphere colliders sit on the root, half the scale high, with half the scale for radius; a hair
    // smaller, so a ball that only touches a wall still slides along it.
    const float radius = 0.5f * GetTransform().LocalScale().x;
    const glm::vec3 centre = rootPosition + glm::vec3(0.0f, radius, 0.0f);
    for (platform::Collider* collider : platform::Physics::OverlapSphere(centre, radius * 0.95f, WALL_LAYER_MASK, false)) {
        const platform::SceneObject& owner = collider->Owner();
        // The ball's own parts and whatever is parented under it would otherwise block it
        // everywhere.
        if (owner.GetTransform().IsChildOf(GetTransform()) || &owner == &Owner())
            continue;
        // Loose bodies are pushed rather than stopping the ball; obstacles and breakable walls meet the ball
        // on purpose (they stick to it or break).
        const platform::Rigidbody* body = collider->AttachedRigidbody();
        // A collider with no body, or with a kinematic one, counts as solid.
        if ((body && !body->IsKinematic()) || owner.CompareTag("Obstacle") || owner.CompareTag("BreakableWall"))
            continue;
        return true;
    }
    return false;
}

// Puts the ball at the wanted place or, if a wall is in the way, as far as it gets on the line
// from the character. The blocked flag is renewed on each call, so it describes the latest
// placement only.
void Ball::PlaceHeld(glm::vec3 wanted)
{
    _isBlocked = false;
    glm::vec3 place = wanted;
    const Character::Character* character = _character.Get();
    if (character && MeetsWall(wanted)) {
        glm::vec3 from = character->GetTransform().Position();
        from.y = wanted.y;
        // Squeezed against a wall from the side the ball cannot do better than where it is asked to be.
        if (!MeetsWall(from)) {
            // Halves the stretch between a clear point and a blocked one eight times, leaving
            // 1/256 of the way undecided, about 0.01 units on a way of 3. The clear end is used,
            // so the chosen place has itself passed the test.
            float free = 0.0f, blocked = 1.0f;
            for (int i = 0; i < 8; ++i) {
                const float t = 0.5f * (free + blocked);
                (MeetsWall(from + (wanted - from) * t) ? blocked : free) = t;
            }
            place = from + (wanted - from) * free;
            glm::vec3 way = wanted - from;
            way.y = 0.0f;
            // A way too short to have a direction is not reported as blocked, which also avoids
            // normalising a zero vector.
            if (glm::length(way) > 1e-4f) {
                _isBlocked = true;
                _blockedDirection = glm::normalize(way);
            }
        }
    }
    if (_rigidBody)
        _rigidBody->SetPosition(place);
    else
        GetTransform().SetPosition(place);
}

// Mass rises with distance up to the top of its range, and scale follows by the same fraction.
// With masses 1 to 5, scales 1 to 3 and a rate of 0.5, rolling 2 units from mass 1 gives mass 2, a
// fraction of 0.25 and scale 1.5.
void Ball::Grow(float distance)
{
    if (!_rigidBody)
        return;
    const float mass = std::min(_rigidBody->Mass() + distance * _massUpSpeed, _massRange.y);
    _rigidBody->SetMass(mass);
    const float span = _massRange.y - _massRange.x;
    // A record with an empty mass range keeps the ball at its smallest size rather than dividing by zero.
    const float fraction = span != 0.0f ? (mass - _massRange.x) / span : 0.0f;
    const float scale = _scaleRange.x + (_scaleRange.y - _scaleRange.x) * fraction;
    GetTransform().SetLocalScale(glm::vec3(scale));
}

// Works once, and only on a held ball. The direction should be of unit length, since it is
// multiplied by the start speed and by each step's deceleration.
void Ball::Launch(glm::vec3 direction)
{
    if (!_isPlayerControlled)
        return;
    _isLaunched = true;
    SetSeeThrough(false);
    if (Indicator)
        Indicator->SetActive(false);
    _direction = direction;
    // The mass at release decides both distance and speed, so growth has to be finished by now.
    const float mass = _rigidBody ? _rigidBody->Mass() : 0.0f;
    const float d = _rangeEvaluator ? _rangeEvaluator->Evaluate(mass) : 0.0f;
    const float v = _velocityEvaluator ? _velocityEvaluator->Evaluate(mass) : 0.0f;
    // The constant deceleration per step that brings a start speed v to rest after the distance d.
    _acceleration = platform::Time::FixedDeltaTime() * v / (d / (v * -0.5f));
    if (_rigidBody)
        _rigidBody->SetVelocity(direction * v);
    if (_navMeshObstacle)
        _navMeshObstacle->SetEnabled(false);
    _isPlayerControlled = false;

    if (_isFeverBall && FeverProjectilePrefab) {
        // The trail is not parented to the ball; the physics step moves it along and turns it
        // towards the model.
        const glm::vec3 at = FeverFollowPoint ? FeverFollowPoint->GetTransform().Position() : GetTransform().Position();
        platform::SceneObject& trail =
            platform::Instantiate(*FeverProjectilePrefab, at, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        trail.GetTransform().SetLocalScale(GetTransform().LocalScale());
        for (platform::ParticleSystem* p : trail.GetComponentsInChildren<platform::ParticleSystem>())
            p->Play();
        _feverProjectile = &trail;
    }
}

// Sorts what was touched by its tag; the component is looked up as well, so a tagged object
// without one is passed over.
void Ball::OnTriggerEnter(platform::Collider& other)
{
    if (!_isInitted || _destroying)
        return;
    platform::SceneObject& o = other.Owner();
    if (o.CompareTag("Enemy")) {
        Managers::AudioManager::Instance().PlayBallHitSound();
        if (Enemy::Enemy* enemy = o.GetComponent<Enemy::Enemy>())
            OnEnemyTouched(*enemy);
    }
    // Sticking to the model rather than the root makes the obstacle turn with the rolling.
    if (o.CompareTag("Obstacle"))
        if (Obstacle* obstacle = o.GetComponent<Obstacle>())
            obstacle->Stick(_gfx ? _gfx->GetTransform() : GetTransform());
    if (o.CompareTag("BreakableWall"))
        if (BreakableWall* wall = o.GetComponent<BreakableWall>())
            wall->Break();
}

// A held ball collects the enemy and keeps it listed for DestroySelf; a launched one kills it and
// throws its ragdoll.
void Ball::OnEnemyTouched(Enemy::Enemy& enemy)
{
    // Every sphere of the ball reports the same enemy: it is taken once.
    if (enemy.IsDead())
        return;
    if (_isPlayerControlled) {
        if (_gfx)
            enemy.Stick(_gfx->GetTransform());
        else
            enemy.Stick(GetTransform());
        // The slowdown needs the record to ask for it, a joystick movement to act on and the
        // enemy's own data for the amount.
        if (_ballData && _ballData->SlowDownWhenEnemyStick && _dynamicJoystickMovement && enemy.GetEnemyData())
            _dynamicJoystickMovement->SlowDown(enemy.GetEnemyData()->SlowDownCounter);
        _stickedEnemies.emplace_back(enemy);
    } else {
        enemy.Die();
        // The direction's height is replaced by a fixed lift: a launch along (0, 0, 1) gives an
        // impulse of (0, 6.5, 10).
        enemy.AddForceToRagdoll(glm::vec3(_direction.x, RAGDOLL_LIFT, _direction.z) * RAGDOLL_PUSH,
            platform::ForceMode::Impulse);
    }
}

// May be reached from the physics step, the delayed call or outside; the flag lets only the first
// through.
void Ball::DestroySelf()
{
    if (_destroying)
        return;
    _destroying = true;
    std::vector<platform::Ref<Enemy::Enemy>> stuck;
    // Emptying the member first means that nothing done while an enemy is disabled can alter the
    // list being walked.
    stuck.swap(_stickedEnemies);
    for (const auto& enemy : stuck)
        if (enemy)
            enemy->Disable(false);
    // The trail is an object of its own and would outlive the ball if it were not destroyed here.
    if (_feverProjectile)
        platform::Destroy(*_feverProjectile);
    platform::Destroy(Owner());
}

}  // namespace Rolvand::Scripts::InGame
