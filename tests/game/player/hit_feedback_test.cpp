/*
 * Kills enemies near the player and checks the feedback: a particle burst, a camera shake that
 * grows with the combo, and a short stop of time when two kills fall together. The fixture adds
 * the camera rig and the feedback to a player world and works out the expected shake from the
 * feedback's own settings. The time scale is global, so a test that changes it has to put it back.
 */
#include <gtest/gtest.h>

#include "core/camera/cameraman.h"
#include "game/player/character.h"
#include "game/player/hit_feedback.h"
#include "platform/base/time.h"
#include "platform/graphics/particle_system.h"
#include "platform/scene/world.h"
#include "tests/game/player/player_world.h"

using namespace Rolvand::Scripts;
using rolvand::testing::PlayerWorld;

namespace {

// The player's world with the feel of a kill wired as the character templates wire it: a rig on the camera
// framing the character, and the hit feedback with a burst template.
struct Feel {
    Feel()
    {
        rig = &w.camera->Owner().AddComponent<Pelmora::Core::Cameraman>();
        rig->Target = &w.Player().Owner();
        // Kept dormant among the templates, the burst is a source for copies and is not counted by
        // Bursts.
        platform::SceneObject& burst = w.world.World().CreateDormant("Burst", w.world.World().Templates(), nullptr);
        burst.AddComponent<platform::ParticleSystem>();
        feedback = &w.Player().Owner().AddComponent<Character::HitFeedback>();
        feedback->HitEffect = &burst;
        w.world.Step();
    }
    int Bursts() const { return static_cast<int>(platform::FindObjectsOfType<platform::ParticleSystem>().size()); }
    float ShakeFor(int combo) const
    {
        // The first kill shakes by the base alone, the third by the base and two increments, up to
        // the maximum.
        return std::min(feedback->ShakeBase + feedback->ShakePerCombo * static_cast<float>(combo - 1), feedback->ShakeMax);
    }

    // Declared first, so that it is destroyed after the two references to objects inside it.
    PlayerWorld w;
    platform::Ref<Pelmora::Core::Cameraman> rig;
    platform::Ref<Character::HitFeedback> feedback;
};

}  // namespace

TEST(HitFeedback, EachKillBurstsWhereTheEnemyWasAndShakesTheViewMoreAlongTheCombo)
{
    Feel f;
    for (int kill = 1; kill <= 12; ++kill) {
        SCOPED_TRACE(kill);
        const glm::vec3 at(2.0f * static_cast<float>(kill), 0.0f, 6.0f);
        f.w.world.StepSeconds(0.35f);  // within the combo's time, past the multi-kill window
        // Read before the kill, which sets the amplitude anew.
        const float settled = f.rig->ShakeAmplitude();
        f.w.SpawnEnemy(at).Die();
        EXPECT_EQ(f.w.Player().ComboCount(), kill);
        EXPECT_FLOAT_EQ(f.rig->ShakeAmplitude(), f.ShakeFor(kill));
        EXPECT_LT(settled, f.ShakeFor(kill)) << "the shake of the kill before had died down";
        EXPECT_FALSE(f.feedback->IsHitStopped());
    }
    // The bursts of the last kills are still playing; each one stood where its enemy fell.
    const auto bursts = platform::FindObjectsOfType<platform::ParticleSystem>();
    ASSERT_FALSE(bursts.empty());
    for (const platform::ParticleSystem* b : bursts)
        EXPECT_NEAR(b->GetTransform().Position().y, 1.0f, 1e-4f);
    // Kills come 0.35 s apart, so the last five are 0 to 1.4 s old, while the sixth from the end
    // is 1.75 s old and its burst is gone.
    EXPECT_EQ(f.Bursts(), 5) << "a burst for each of the kills of the last 1.5 s";
    f.w.world.StepSeconds(1.6f);
    EXPECT_EQ(f.Bursts(), 0);
}

TEST(HitFeedback, TwoKillsAtOnceStopTimeForAMomentUnlessThePlayerPaused)
{
    struct Case {
        bool pausedDuring;
    };
    for (const Case c : {Case{false}, Case{true}}) {
        SCOPED_TRACE(c.pausedDuring);
        Feel f;
        f.w.SpawnEnemy({2.0f, 0.0f, 6.0f}).Die();
        EXPECT_FLOAT_EQ(platform::Time::TimeScale(), 1.0f) << "a single kill does not stop time";
        // No step has run since the first kill, so both fall within the multi-kill window.
        f.w.SpawnEnemy({3.0f, 0.0f, 6.0f}).Die();
        EXPECT_EQ(f.Bursts(), 2);
        EXPECT_TRUE(f.feedback->IsHitStopped());
        EXPECT_LT(platform::Time::TimeScale(), 0.1f);
        if (c.pausedDuring)
            platform::Time::SetTimeScale(0.0f);
        // The stop ends even with the time scale at 0, so its wait cannot run on scaled time.
        // Ending it must leave a pause made meanwhile in place.
        f.w.world.StepSeconds(0.2f);
        EXPECT_FALSE(f.feedback->IsHitStopped());
        EXPECT_FLOAT_EQ(platform::Time::TimeScale(), c.pausedDuring ? 0.0f : 1.0f);
        platform::Time::SetTimeScale(1.0f);
    }
}
