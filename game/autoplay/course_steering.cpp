#include "game/autoplay/course_steering.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "game/economy/ball_data.h"
#include "game/enemies/enemy.h"
#include "game/level_objects/coin_chest.h"
#include "game/level_objects/finish_line.h"
#include "game/level_objects/killer.h"
#include "game/player/ball.h"
#include "game/player/character.h"
#include "platform/navigation/nav_mesh.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/base/time.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/world.h"

namespace Rolvand::Scripts::Autoplay {
namespace {

constexpr int GROUND_MASK = 1 << 13;
// What a walking character bumps into: everything but the UI, the character itself, enemies alive or dead,
// the ground and the snowball machine's balls (which pass through the character).
constexpr int SOLID_MASK = ~((1 << 5) | (1 << 8) | (1 << 10) | (1 << 11) | (1 << 12) | (1 << 13) | (1 << 22));
// Tags of what the pushed ball takes with it, or what cannot stop a walk.
constexpr const char* PASSABLE_TAGS[] = {"Player", "Ball", "Enemy", "EnemyProjectile", "Obstacle", "BreakableWall"};

// The look-ahead along a direction: how far, and (at running speed) how soon the character is there.
constexpr float LOOK_AHEAD[] = {0.6f, 1.3f, 2.2f};
constexpr float BLOCK_LOOK_AHEAD = 1.3f;
constexpr float RUN_SPEED = 8.0f;
constexpr float ROUTE_MESH_DISTANCE = 3.0f;
constexpr float CORNER_REACHED = 0.8f;
constexpr float DETOUR_STEP_DEGREES = 20.0f;

// Projectiles whose nearest pass comes this close within this time are stepped out of.
constexpr float PROJECTILE_MISS = 1.4f;
constexpr float PROJECTILE_HORIZON = 1.5f;
// Launch: the roll is trusted for this share of its reach, and an enemy counts as in line within the ball's
// radius plus this much.
constexpr float RANGE_TRUST = 0.8f;
constexpr float LINE_SLACK = 0.45f;

glm::vec2 Flat(glm::vec3 v) { return {v.x, v.z}; }

glm::vec2 Normalized(glm::vec2 v)
{
    const float length = glm::length(v);
    return length > 1e-4f ? v / length : glm::vec2(0.0f);
}

glm::vec2 Rotated(glm::vec2 v, float degrees)
{
    // A positive turn about +y takes +z to +x, as the game's headings do.
    const float r = glm::radians(degrees);
    const float c = std::cos(r);
    const float s = std::sin(r);
    return {v.x * c + v.y * s, -v.x * s + v.y * c};
}

bool IsLiveEnemy(const Enemy::Enemy& e) { return !e.IsDead() && e.Owner().ActiveInHierarchy(); }

bool HasPassableTag(const platform::SceneObject& object)
{
    for (const platform::Transform* t = &object.GetTransform(); t; t = t->Parent())
        for (const char* tag : PASSABLE_TAGS)
            if (t->Owner().CompareTag(tag))
                return true;
    return false;
}

}  // namespace

void CourseSteering::Reset() { *this = CourseSteering(); }

CourseSteering::Decision CourseSteering::Decide(const Character::Character& character)
{
    CollectHazards();
    const glm::vec3 feet = character.GetTransform().Position();
    glm::vec2 wanted = RouteDirection(feet, Goal(character));
    glm::vec2 alternative;
    if (GatherDirection(character, alternative))
        wanted = alternative;
    if (DodgeDirection(character, alternative))
        wanted = alternative;
    wanted = Unstick(character, wanted, character.IsPlayerControlled() && glm::length(wanted) > 0.0f);

    Decision decision;
    decision.direction = SafeDirection(character, wanted);
    decision.launch = ShouldLaunch(character);
    return decision;
}

// An unopened coin chest first (the ball opens it and its payout ends the level), then the finish line (while
// its gate is shut, the nearest enemy instead), then whatever enemy is nearest; with none of these the
// character stays where it is.
glm::vec3 CourseSteering::Goal(const Character::Character& character)
{
    const glm::vec3 feet = character.GetTransform().Position();
    const float now = platform::Time::Now();
    glm::vec3 enemy;
    if (now < _huntUntil && NearestEnemy(feet, enemy))
        return enemy;

    std::optional<glm::vec3> goal;
    for (const Market::CoinChest* chest : platform::FindObjectsOfType<Market::CoinChest>())
        if (!chest->IsOpened() && (!goal || glm::distance(chest->GetTransform().Position(), feet) < glm::distance(*goal, feet)))
            goal = chest->GetTransform().Position();
    if (!goal)
        if (const InGame::FinishLine* finish = platform::FindObjectOfType<InGame::FinishLine>()) {
            // A shut gate is plain to see: the enemies have to go first.
            if (!finish->IsOpen() && NearestEnemy(feet, enemy))
                return enemy;
            goal = finish->GetTransform().Position();
        }
    if (!goal)
        return NearestEnemy(feet, enemy) ? enemy : feet;

    const float distance = glm::length(Flat(*goal - feet));
    if (_bestGoalDistance < 0.0f || distance < _bestGoalDistance - 1.0f) {
        _bestGoalDistance = distance;
        _bestGoalTime = now;
    } else if (now - _bestGoalTime > GOAL_STALL_SECONDS && NearestEnemy(feet, enemy)) {
        _huntUntil = now + HUNT_SECONDS;
        _bestGoalDistance = -1.0f;
        return enemy;
    }
    return *goal;
}

bool CourseSteering::NearestEnemy(glm::vec3 from, glm::vec3& at) const
{
    bool found = false;
    for (const Enemy::Enemy* e : platform::FindObjectsOfType<Enemy::Enemy>()) {
        if (!IsLiveEnemy(*e))
            continue;
        const glm::vec3 p = e->GetTransform().Position();
        if (!found || glm::distance(p, from) < glm::distance(at, from))
            at = p;
        found = true;
    }
    return found;
}

// Along the shortest way over the navigation mesh; straight at the goal where the mesh has no way (or the
// level has no mesh).
glm::vec2 CourseSteering::RouteDirection(glm::vec3 from, glm::vec3 goal)
{
    const float now = platform::Time::Now();
    if (_routeTime < 0.0f || now - _routeTime >= REROUTE_SECONDS || glm::distance(goal, _routeGoal) > REROUTE_DISTANCE) {
        _route.clear();
        platform::NavMeshPath path;
        if (platform::NavMesh::HasMesh() && platform::NavMesh::CalculatePath(from, goal, path, ROUTE_MESH_DISTANCE))
            _route = std::move(path.corners);
        _routeGoal = goal;
        _routeTime = now;
    }
    while (!_route.empty() && glm::length(Flat(_route.front() - from)) < CORNER_REACHED)
        _route.erase(_route.begin());
    const glm::vec3 target = _route.empty() ? goal : _route.front();
    const glm::vec2 toTarget = Flat(target - from);
    return glm::length(toTarget) < 0.3f ? glm::vec2(0.0f) : Normalized(toTarget);
}

// A held ball takes every enemy it touches, so the nearest enemy in easy reach is walked into. Enemies across an
// edge of the mesh are left alone: turning to them would only stall the walk.
bool CourseSteering::GatherDirection(const Character::Character& character, glm::vec2& direction) const
{
    const InGame::Ball* ball = character.HeldBall();
    if (!ball || ball->IsLaunched())
        return false;
    const glm::vec3 feet = character.GetTransform().Position();
    float bestDistance = GATHER_RADIUS;
    bool found = false;
    for (const Enemy::Enemy* e : platform::FindObjectsOfType<Enemy::Enemy>()) {
        if (!IsLiveEnemy(*e))
            continue;
        const glm::vec3 at = e->GetTransform().Position();
        const float d = glm::length(Flat(at - feet));
        if (d >= bestDistance || std::abs(at.y - feet.y) > 2.0f)
            continue;
        platform::NavMeshHit hit;
        if (platform::NavMesh::HasMesh() && platform::NavMesh::Raycast(feet, at, hit))
            continue;
        bestDistance = d;
        direction = Normalized(Flat(at - feet));
        found = glm::length(direction) > 0.0f;
    }
    return found;
}

// Out of the path of the projectile that will pass nearest soonest. One coming at the front of a held ball is
// left to the ball, which stops it.
bool CourseSteering::DodgeDirection(const Character::Character& character, glm::vec2& direction) const
{
    const glm::vec2 at = Flat(character.GetTransform().Position());
    const glm::vec2 forward = Normalized(Flat(character.GetTransform().Forward()));
    const InGame::Ball* ball = character.HeldBall();
    const bool shielded = ball && !ball->IsLaunched();
    float soonest = PROJECTILE_HORIZON;
    bool found = false;
    for (const platform::SceneObject* p : platform::FindObjectsWithTag("EnemyProjectile")) {
        const platform::Rigidbody* body = p->GetComponent<platform::Rigidbody>();
        if (!body || !p->ActiveInHierarchy())
            continue;
        const glm::vec2 v = Flat(body->Velocity());
        const float speed2 = glm::dot(v, v);
        if (speed2 < 0.25f)
            continue;  // still in the thrower's hand
        const glm::vec2 r = Flat(p->GetTransform().Position()) - at;
        const float t = -glm::dot(r, v) / speed2;
        if (t < 0.0f || t > soonest)
            continue;
        const glm::vec2 miss = r + v * t;
        if (glm::length(miss) > PROJECTILE_MISS)
            continue;
        if (shielded && glm::dot(Normalized(-v), forward) > 0.6f)
            continue;
        soonest = t;
        const glm::vec2 away = glm::length(miss) > 0.1f ? -miss : glm::vec2(-v.y, v.x);
        direction = Normalized(away);
        found = true;
    }
    return found;
}

// A ball is let go at a group of enemies in its line and reach, at a shooter (which would not come to the ball),
// or at any enemy in line once the ball has grown as big as it gets; a lone chaser is left to walk into the
// held ball.
bool CourseSteering::ShouldLaunch(const Character::Character& character) const
{
    const InGame::Ball* ball = character.HeldBall();
    if (!ball || ball->IsLaunched() || !ball->IsPlayerControlled() || !character.IsPlayerControlled())
        return false;
    const Market::BallData* data = ball->GetBallData();
    const platform::Rigidbody* body = ball->GetComponent<platform::Rigidbody>();
    if (!data || !body)
        return false;
    const bool fever = ball->IsFeverBall() || ball->IsPowerUpBall();
    const float mass = body->Mass();
    const float reach = (fever ? data->FeverRangeEvaluator : data->RangeEvaluator).Evaluate(mass) * RANGE_TRUST;
    const float radius = ball->GetTransform().LocalScale().x * 0.5f;
    const glm::vec2 from = Flat(ball->GetTransform().Position());
    const glm::vec2 forward = Normalized(Flat(character.GetTransform().Forward()));
    if (glm::length(forward) == 0.0f)
        return false;
    int inLine = 0;
    bool shooterInLine = false;
    for (const Enemy::Enemy* e : platform::FindObjectsOfType<Enemy::Enemy>()) {
        if (!IsLiveEnemy(*e))
            continue;
        const glm::vec2 r = Flat(e->GetTransform().Position()) - from;
        const float along = glm::dot(r, forward);
        const float aside = glm::length(r - forward * along);
        if (along <= radius + 0.3f || along > reach || aside > radius + LINE_SLACK)
            continue;
        ++inLine;
        shooterInLine = shooterInLine || e->IsShooter();
    }
    const bool fullGrown = mass >= ball->MassRange().y - 0.01f;
    return inLine >= 2 || (inLine >= 1 && (shooterInLine || fullGrown));
}

// The wanted direction if it is safe, else the nearest safe one turning either way; standing still when none is.
glm::vec2 CourseSteering::SafeDirection(const Character::Character& character, glm::vec2 wanted) const
{
    if (glm::length(wanted) == 0.0f)
        return wanted;
    for (float turn = 0.0f; turn <= 180.0f; turn += DETOUR_STEP_DEGREES) {
        for (const float sign : {1.0f, -1.0f}) {
            const glm::vec2 d = Rotated(wanted, turn * sign);
            if (IsSafe(character, d))
                return d;
            if (turn == 0.0f || turn == 180.0f)
                break;
        }
    }
    return glm::vec2(0.0f);
}

// Ground under each look-ahead point, no deadly volume nearer than KILLER_CLEARANCE (unless the step leads away
// from one the character is already near), and nothing solid in the next stride.
bool CourseSteering::IsSafe(const Character::Character& character, glm::vec2 direction) const
{
    const glm::vec3 feet = character.GetTransform().Position();
    const float here = HazardDistance(feet, 0.0f);
    for (const float ahead : LOOK_AHEAD) {
        const glm::vec3 p = feet + glm::vec3(direction.x, 0.0f, direction.y) * ahead;
        if (!platform::Physics::Raycast(p + glm::vec3(0.0f, 1.5f, 0.0f), glm::vec3(0.0f, -1.0f, 0.0f), 3.5f, GROUND_MASK))
            return false;
        const float there = HazardDistance(p, ahead / RUN_SPEED);
        if (there < KILLER_CLEARANCE && there <= here)
            return false;
        if (ahead <= BLOCK_LOOK_AHEAD && IsBlocked(p))
            return false;
    }
    return true;
}

// Horizontal distance from the feet at `feet` to the nearest deadly volume as it will stand `seconds` from now.
// Volumes wholly under the feet (the catchers below an edge) or well overhead do not count: the ground test
// keeps the character off edges.
float CourseSteering::HazardDistance(glm::vec3 feet, float seconds) const
{
    float nearest = std::numeric_limits<float>::max();
    for (const Hazard& h : _hazards) {
        const platform::Collider* collider = h.collider.Get();
        if (!collider || !collider->Enabled() || !collider->Owner().ActiveInHierarchy())
            continue;
        // Moving with the volume: where the point stands relative to it then is where it stands offset now.
        const glm::vec3 probe = feet + glm::vec3(0.0f, 0.8f, -h.driftZ * seconds);
        const glm::vec3 closest = collider->ClosestPoint(probe);
        if (closest.y < feet.y - 0.3f || closest.y > feet.y + 2.2f)
            continue;
        nearest = std::min(nearest, glm::length(Flat(closest - probe)));
    }
    return nearest;
}

bool CourseSteering::IsBlocked(glm::vec3 feet) const
{
    for (const platform::Collider* c :
        platform::Physics::OverlapSphere(feet + glm::vec3(0.0f, 0.9f, 0.0f), 0.35f, SOLID_MASK, false)) {
        if (c->IsTrigger)
            continue;
        if (const platform::Rigidbody* body = c->AttachedRigidbody(); body && !body->IsKinematic())
            continue;  // pushed aside
        if (HasPassableTag(c->Owner()))
            continue;
        return true;
    }
    return false;
}

void CourseSteering::CollectHazards()
{
    _hazards.clear();
    for (InGame::Killer* killer : platform::FindObjectsOfType<InGame::Killer>()) {
        const float drift = killer->movePlane ? -killer->moveSpeed : 0.0f;
        for (platform::Collider* c : killer->Owner().GetComponentsInChildren<platform::Collider>())
            _hazards.push_back({c, drift});
    }
}

// Pushing without getting anywhere (a wall the route runs along, a crowd in the way): turn a quarter to one
// side for a moment, the other side the next time.
glm::vec2 CourseSteering::Unstick(const Character::Character& character, glm::vec2 wanted, bool pushing)
{
    const float now = platform::Time::Now();
    const glm::vec3 at = character.GetTransform().Position();
    if (!pushing) {
        _progressTime = now;
        _progressPosition = at;
        return wanted;
    }
    if (now < _detourUntil)
        return Rotated(wanted, 90.0f * _detourSign);
    if (_progressTime < 0.0f || glm::length(Flat(at - _progressPosition)) > STUCK_DISTANCE) {
        _progressTime = now;
        _progressPosition = at;
    } else if (now - _progressTime > STUCK_SECONDS) {
        _detourSign = -_detourSign;
        _detourUntil = now + DETOUR_SECONDS;
        _progressTime = now;
        _progressPosition = at;
        return Rotated(wanted, 90.0f * _detourSign);
    }
    return wanted;
}

}  // namespace Rolvand::Scripts::Autoplay
