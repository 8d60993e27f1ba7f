/*
 * Checks that a camera following the hero in framed mode keeps hero and held ball on the screen
 * and the hero's head in view, either past the ball or through a faded one. Each case makes one
 * kind of ball, holds one stick direction and tests the steps after the view has settled. One
 * helper measures the gap between the line of sight and the ball, the other tests a point against
 * a 1080 by 1920 screen.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "core/camera/cameraman.h"
#include "game/player/ball.h"
#include "game/player/character.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/scene/scene_object.h"
#include "tests/game/player/player_world.h"

using namespace Rolvand::Scripts;
using rolvand::testing::PlayerWorld;

namespace {

// How far the line of sight from the camera to the hero's head passes from the held ball (negative: through).
float SightPastBall(const PlayerWorld& w, const InGame::Ball& ball)
{
    const glm::vec3 eye = w.camera->GetTransform().Position();
    const platform::Transform& hero = w.Player().GetTransform();
    const glm::vec3 head = hero.Position() + glm::vec3(0.0f, 1.44f * hero.LossyScale().y, 0.0f);
    const float radius = 0.5f * ball.GetTransform().LossyScale().x;
    // The ball's position is taken as its lowest point, so the centre lies one radius above it.
    const glm::vec3 centre = ball.GetTransform().Position() + glm::vec3(0.0f, radius, 0.0f);
    const glm::vec3 way = head - eye;
    // Finds the point of the segment from eye to head that is nearest the centre; without the
    // clamp, a ball beyond the head would count as hiding it.
    const float t = std::clamp(glm::dot(centre - eye, way) / glm::dot(way, way), 0.0f, 1.0f);
    // With a radius of 2, a centre 2.5 from the line leaves a gap of 0.5, and one 1.5 from it
    // gives -0.5.
    return glm::distance(eye + way * t, centre) - radius;
}

bool OnScreen(const PlayerWorld& w, glm::vec3 point)
{
    const glm::vec3 s = w.camera->WorldToScreenPoint(point);
    // A point behind the camera can still project inside the screen, so the depth must be positive
    // too.
    return s.z > 0 && s.x >= 0 && s.x <= 1080 && s.y >= 0 && s.y <= 1920;
}

}  // namespace

TEST(CameraFraming, TheHeldBallNeverHidesTheHeroItIsSeenPastOrSeeThrough)
{
    enum class Ball { Plain, PowerUp, Fever };
    struct Case {
        Ball kind;
        glm::vec2 stick;
        bool mayFade;  // a ball that may grow so big over the hero that only fading it shows the hero
    };
    for (const Case c : {Case{Ball::Plain, {0, 1}, false}, Case{Ball::Plain, {0, -1}, false},
             Case{Ball::PowerUp, {0, -1}, true}, Case{Ball::PowerUp, {1, -1}, true}, Case{Ball::Fever, {0, 1}, false},
             Case{Ball::Fever, {0, -1}, true}}) {
        SCOPED_TRACE(testing::Message() << "ball " << static_cast<int>(c.kind) << ", stick " << c.stick.x << ","
                                        << c.stick.y);
        PlayerWorld w;
        auto& rig = w.camera->Owner().AddComponent<Pelmora::Core::Cameraman>();
        rig.Target = &w.Player().Owner();
        rig.FollowMode = Pelmora::Core::Cameraman::CameraMode::FramedFollow;
        w.HoldStick({0, 1});
        w.world.Step(10);
        if (c.kind == Ball::PowerUp)
            w.Player().SetPowerUpModeActivate(true);
        if (c.kind == Ball::Fever) {
            // With a target of 1 a single kill fills the gauge; the enemy stands 20 units aside,
            // out of the ball's way.
            w.Player().feverTargetCount = 1;
            w.SpawnEnemy({20.0f, 0.0f, 0.0f}).Die();
            ASSERT_TRUE(w.HeldBall()->IsFeverBall());
        }
        w.HoldStick(c.stick);
        bool sawSeeThrough = false;
        for (int step = 0; step < 200; ++step) {
            w.world.Step();
            InGame::Ball* ball = w.HeldBall();
            ASSERT_NE(ball, nullptr);
            if (step < 80)
                continue;  // the turn and the camera settle
            ASSERT_TRUE(SightPastBall(w, *ball) > 0.0f || ball->IsSeeThrough()) << "step " << step;
            ASSERT_TRUE(OnScreen(w, w.Player().GetTransform().Position())) << "step " << step;
            ASSERT_TRUE(OnScreen(w, ball->GetTransform().Position())) << "step " << step;
            sawSeeThrough = sawSeeThrough || ball->IsSeeThrough();
        }
        // A case that may fade is not required to, so just the others are checked.
        if (!c.mayFade) {
            EXPECT_FALSE(sawSeeThrough) << "seen past, never faded";
        }
        platform::Ref<InGame::Ball> ball = w.HeldBall();
        w.Player().Fire();
        ASSERT_TRUE(ball);
        EXPECT_FALSE(ball->IsSeeThrough()) << "a launched ball is solid again";
    }
}

