/*
 * Builds a small level in code, from which tests take enemies, spawners and walls. The constructor
 * builds the navigation mesh, fills the shared data of both kinds and makes the projectile
 * template, then one enemy template per kind. MakeTemplate stores its result in the data's
 * EnemyPrefab, which PoolOf later uses to find or create the kind's pool; SpawnFromPool takes
 * enemies from there.
 */
#include "tests/game/enemies/enemy_world.h"

#include "game/enemies/enemy_projectile.h"
#include "platform/animation/animator.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/navigation/nav_mesh_agent.h"
#include "platform/navigation/navigation_world.h"
#include "platform/physics/collider.h"
#include "platform/physics/joint.h"
#include "platform/scene/world.h"

namespace rolvand::testing {

using namespace Rolvand::Scripts;
using platform::SceneObject;

EnemyWorld::EnemyWorld()
{
    // The player member is constructed before this body runs, so its ground is already there. Wall
    // adds obstacles later without building the mesh again.
    platform::NavigationWorld::Current().Build();
    // The cast gives both list entries the same pointer type; without it the list's type could not
    // be deduced.
    for (Enemy::EnemyData* data : {&chaser, static_cast<Enemy::EnemyData*>(&shooter)}) {
        // One bit per layer: were PLAYER_LAYER 8, the value would be 1 + 256 = 257. Layer 0 is
        // included because walls are on it; left out, they would not hide the character from an
        // enemy.
        data->TargetLayerMask.value = (1 << 0) | (1 << Character::Character::PLAYER_LAYER);
        data->DeadColor = platform::Color(0.3f, 0.3f, 0.3f, 1.0f);
        data->FreezeColor = platform::Color(0.0f, 0.5f, 1.0f, 1.0f);
    }
    platform::World& w = player.world.World();
    SceneObject& projectile = w.CreateDormant("Projectile", w.Templates(), nullptr);
    projectile.SetTag("EnemyProjectile");
    projectile.AddComponent<platform::Rigidbody>().SetUseGravity(false);
    auto& sphere = projectile.AddComponent<platform::SphereCollider>();
    sphere.IsTrigger = true;
    sphere.Radius = 0.15f;
    projectile.AddComponent<Enemy::EnemyProjectile>();
    projectileTemplate = &projectile;
    shooter.ProjectilePrefab = &projectile;
    MakeTemplate(chaser, "Chaser");
    MakeTemplate(shooter, "Shooter");
}

EnemyWorld::~EnemyWorld() = default;

SceneObject& EnemyWorld::MakeTemplate(Enemy::EnemyData& data, const char* name)
{
    platform::World& w = player.world.World();
    platform::Scene& t = w.Templates();
    SceneObject& root = w.CreateDormant(name, t, nullptr);
    root.SetTag("Enemy");
    root.SetLayer(Enemy::Enemy::ENEMY_LAYER);
    auto& agent = root.AddComponent<platform::NavMeshAgent>();
    agent.Radius = 0.3f;
    agent.Height = 1.6f;
    auto& trigger = root.AddComponent<platform::CapsuleCollider>();
    trigger.IsTrigger = true;
    // Half the height of 1.6, so the capsule stands with its lower end at the root's origin.
    trigger.Center = {0.0f, 0.8f, 0.0f};
    trigger.Radius = 0.3f;
    trigger.Height = 1.6f;
    root.AddComponent<platform::Animator>().Controller = "enemy";
    SceneObject& body = w.CreateDormant("Body", t, &root.GetTransform());
    body.GetTransform().SetLocalPosition({0.0f, 1.0f, 0.0f});
    body.AddComponent<platform::MeshRenderer>().SetAuthoredColor(platform::Color(1.0f, 0.0f, 0.0f, 1.0f));
    SceneObject& hand = w.CreateDormant("Hand", t, &root.GetTransform());
    hand.GetTransform().SetLocalPosition({0.3f, 1.2f, 0.2f});

    SceneObject& ragdoll = w.CreateDormant("Ragdoll", t, &root.GetTransform());
    SceneObject& pelvis = w.CreateDormant("Pelvis", t, &ragdoll.GetTransform());
    pelvis.GetTransform().SetLocalPosition({0.0f, 0.7f, 0.0f});
    pelvis.AddComponent<platform::Rigidbody>();
    pelvis.AddComponent<platform::BoxCollider>().Size = {0.3f, 0.2f, 0.2f};
    // Has the same name as the model part above and the same height of 1.0, so model and ragdoll
    // match when the enemy dies.
    SceneObject& torso = w.CreateDormant("Body", t, &ragdoll.GetTransform());
    torso.GetTransform().SetLocalPosition({0.0f, 1.0f, 0.0f});
    torso.AddComponent<platform::Rigidbody>();
    auto& torsoShape = torso.AddComponent<platform::CapsuleCollider>();
    torsoShape.Radius = 0.15f;
    torsoShape.Height = 0.4f;
    auto& joint = torso.AddComponent<platform::Joint>();
    joint.ConnectedBody = pelvis.GetComponent<platform::Rigidbody>();
    // Lies 0.2 below the torso's centre, at height 0.8. That is the lower end of the torso's
    // capsule (half of 0.4) and the top of the pelvis box (0.7 + 0.1), so the two bodies are
    // joined where they meet.
    joint.Anchor = {0.0f, -0.2f, 0.0f};
    joint.Axis = {0.0f, 1.0f, 0.0f};

    auto& enemy = root.AddComponent<Enemy::Enemy>();
    enemy.enemyData = &data;
    enemy.enemyModel = &root;
    enemy.ragdollParent = &ragdoll;
    enemy.childTransforms = {&pelvis.GetTransform(), &torso.GetTransform()};
    enemy.enemyFirePoint = &hand.GetTransform();
    data.EnemyPrefab = &enemy;
    return root;
}

// Pools are matched by template, so repeated calls for one kind share a pool and a returned enemy
// is used again. Empty references are passed over.
Enemy::EnemyPool& EnemyWorld::PoolOf(Enemy::EnemyData& data)
{
    for (const auto& pool : _pools)
        if (pool && pool->PoolPrefab == &data.EnemyPrefab->Owner())
            return *pool;
    auto& pool = SceneObject::Create("Pool").AddComponent<Enemy::EnemyPool>();
    // Starts empty and makes copies on demand. Size 1 is no limit, since the pool is extendable;
    // that is why SpawnFromPool needs no check for null after Get.
    pool.Init(data.EnemyPrefab.Get(), 1, false, true, &pool.GetTransform());
    _pools.emplace_back(&pool);
    return pool;
}

Enemy::Enemy& EnemyWorld::SpawnFromPool(Enemy::EnemyData& data, glm::vec3 position, bool attack)
{
    Enemy::EnemyPool& pool = PoolOf(data);
    Enemy::Enemy* enemy = pool.Get();
    enemy->Spawn(position, &pool, &player.Player());
    enemy->SetAttackToTarget(attack);
    return *enemy;
}

Enemy::EnemySpawner& EnemyWorld::MakeSpawner(const std::string& name, glm::vec3 position,
    const std::vector<int>& counts, int zone)
{
    SceneObject& o = SceneObject::Create(name);
    // Stays inactive on return, so that a caller can still change fields such as SpawnOnStart
    // before the spawner starts.
    o.SetActive(false);
    o.GetTransform().SetPosition(position);
    auto& volume = o.AddComponent<platform::BoxCollider>();
    volume.IsTrigger = true;
    volume.Size = {4.0f, 2.0f, 4.0f};
    auto& spawner = o.AddComponent<Enemy::EnemySpawner>();
    spawner.spawnArea = {2.0f, 2.0f};
    spawner.ZoneIndex = zone;
    // One wave with a single chaser entry per count: {3, 5, 2} gives three waves, an empty list
    // none.
    for (int count : counts)
        spawner.waves.push_back({{{&chaser, count}}});
    return spawner;
}

void EnemyWorld::Wall(glm::vec3 center, glm::vec3 size)
{
    // The layer is left at the default, which both kinds' TargetLayerMask includes.
    SceneObject& wall = SceneObject::Create("Wall");
    wall.GetTransform().SetPosition(center);
    wall.AddComponent<platform::BoxCollider>().Size = size;
}

}  // namespace rolvand::testing
