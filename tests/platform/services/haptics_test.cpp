/*
 * Checks that impacts requested without a device are recorded in order, with the time of each.
 */
#include <gtest/gtest.h>

#include "platform/services/haptics.h"
#include "tests/support/test_world.h"

using namespace platform;

TEST(Haptics, HeadlessImpactsAreRecordedInOrderWithTheirTime)
{
    rolvand::testing::TestWorld world;
    Haptics::LightImpact();
    world.Step(6);
    Haptics::HeavyImpact();
    const auto& record = Haptics::Record();
    ASSERT_EQ(record.size(), 2u);
    EXPECT_EQ(record[0].impact, Haptics::Impact::Light);
    EXPECT_EQ(record[1].impact, Haptics::Impact::Heavy);
    // Six steps of 1/60 s lie between the two impacts, which makes 0.1 s.
    EXPECT_NEAR(record[1].time - record[0].time, 0.1f, 1e-4f);
}
