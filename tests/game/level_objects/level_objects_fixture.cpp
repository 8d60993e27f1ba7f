#include "tests/game/level_objects/level_objects_fixture.h"

#include "game/player/ball.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

namespace rolvand::testing {

using platform::SceneObject;

namespace {
void AddCoin(SceneObject& o, int value)
{
    auto& sphere = o.AddComponent<platform::SphereCollider>();
    sphere.IsTrigger = true;
    sphere.Radius = 0.5f;
    auto& coin = o.AddComponent<Rolvand::Scripts::Market::Coin>();
    coin.value = value;
    coin.makeImpact = false;
}
}  // namespace

SceneObject& MakeCoinTemplate(platform::World& world, int value)
{
    SceneObject& root = world.CreateDormant("Coin", world.Templates(), nullptr);
    AddCoin(root, value);
    return root;
}

SceneObject& MakeCoinGroupTemplate(platform::World& world, int count)
{
    SceneObject& root = world.CreateDormant("Coins", world.Templates(), nullptr);
    for (int i = 0; i < count; ++i) {
        SceneObject& c = world.CreateDormant("Coin", world.Templates(), &root.GetTransform());
        // Two units between centres keeps the spheres of radius 0.5 apart: three coins sit at x 0,
        // 2 and 4. A count of zero or less leaves a root without children.
        c.GetTransform().SetLocalPosition({static_cast<float>(i) * 2.0f, 0.0f, 0.0f});
        AddCoin(c, 1);
    }
    return root;
}

Rolvand::Scripts::Market::Coin& MakeCoin(glm::vec3 position, int value)
{
    SceneObject& o = SceneObject::Create("Coin");
    o.SetActive(false);
    o.GetTransform().SetPosition(position);
    AddCoin(o, value);
    o.SetActive(true);
    return *o.GetComponent<Rolvand::Scripts::Market::Coin>();
}

SceneObject& MakeToucher(const char* tag, glm::vec3 position, bool withBall)
{
    SceneObject& o = SceneObject::Create(tag);
    o.SetActive(false);
    o.SetTag(tag);
    o.GetTransform().SetPosition(position);
    o.AddComponent<platform::Rigidbody>().SetKinematic(true);
    o.AddComponent<platform::SphereCollider>().Radius = 0.5f;
    if (withBall)
        o.AddComponent<Rolvand::Scripts::InGame::Ball>();
    o.SetActive(true);
    return o;
}

}  // namespace rolvand::testing
