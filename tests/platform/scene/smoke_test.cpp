/*
 * Steps a world holding one object and checks that it can still be found.
 */
#include <gtest/gtest.h>

#include "platform/scene/world.h"
#include "tests/support/test_world.h"

TEST(Smoke, RuntimeRunsFrames)
{
    rolvand::testing::TestWorld world;
    platform::SceneObject::Create("a");
    world.Step(3);
    EXPECT_NE(platform::FindObject("a"), nullptr);
}
