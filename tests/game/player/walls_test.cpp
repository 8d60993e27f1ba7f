#include <gtest/gtest.h>

#include "game/player/ball.h"
#include "game/player/character.h"
#include "platform/physics/collider.h"
#include "platform/scene/scene_object.h"
#include "tests/game/player/player_world.h"

using namespace Rolvand::Scripts;
using rolvand::testing::PlayerWorld;

namespace {

// The far side of the held ball along +z, less the sliver that a ball touching a wall may sink into it.
float BallFront(const InGame::Ball& ball)
{
    const float radius = 0.5f * ball.GetTransform().LocalScale().x;
    return ball.GetTransform().Position().z + radius * 0.94f;
}

}  // namespace

TEST(Walls, APushedBallStopsAtAWallAndTheCharacterStopsBehindIt)
{
    PlayerWorld w;
    platform::SceneObject& wall = platform::SceneObject::Create("Wall");
    wall.GetTransform().SetPosition({0.0f, 0.75f, 6.0f});
    wall.AddComponent<platform::BoxCollider>().Size = {12.0f, 1.5f, 0.5f};
    const float nearFace = 5.75f;

    w.HoldStick({0.0f, 1.0f});
    bool blocked = false;
    for (int step = 0; step < 250; ++step) {  // five seconds: the ball grows on the way
        w.world.Step();
        InGame::Ball* ball = w.HeldBall();
        ASSERT_NE(ball, nullptr) << "step " << step;
        ASSERT_LE(BallFront(*ball), nearFace + 0.05f) << "step " << step;
        ASSERT_LT(w.Player().GetTransform().Position().z, nearFace) << "step " << step;
        blocked = blocked || ball->IsBlocked();
    }
    EXPECT_TRUE(blocked);

    // Turning away frees it.
    w.HoldStick({0.0f, -1.0f});
    w.world.Step(40);
    ASSERT_NE(w.HeldBall(), nullptr);
    EXPECT_FALSE(w.HeldBall()->IsBlocked());
    EXPECT_LT(w.Player().GetTransform().Position().z, 3.0f);
}

TEST(Walls, TheCharacterAndItsBallStayOnTheLevelAtItsEdges)
{
    struct Case {
        glm::vec2 stick;
        float edge;  // where the ground ends along the way
    };
    // The ground is 40 wide (x) and 30 long (z), centred on the start.
    for (const Case c : {Case{{1.0f, 0.0f}, 20.0f}, Case{{-1.0f, 0.0f}, 20.0f}, Case{{0.0f, -1.0f}, 15.0f}}) {
        SCOPED_TRACE(testing::Message() << c.stick.x << "," << c.stick.y);
        PlayerWorld w({.groundLength = 30.0f});
        w.HoldStick(c.stick);
        w.world.Step(300);  // at full speed the edge is two and a half seconds away
        const glm::vec3 at = w.Player().GetTransform().Position();
        EXPECT_GT(at.y, -0.2f) << "it did not fall";
        EXPECT_LT(glm::dot(at, glm::vec3(c.stick.x, 0.0f, c.stick.y)), c.edge);
        EXPECT_GT(glm::dot(at, glm::vec3(c.stick.x, 0.0f, c.stick.y)), c.edge - 4.0f) << "it went up to the edge";
        ASSERT_NE(w.HeldBall(), nullptr);
        EXPECT_LE(glm::dot(w.HeldBall()->GetTransform().Position(), glm::vec3(c.stick.x, 0.0f, c.stick.y)), c.edge);
    }
}
