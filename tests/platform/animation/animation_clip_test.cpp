/*
 * Holds two ways of sampling a clip to the same numbers: each track finding its own keys, and one
 * search serving all tracks when their key times agree. ExpectSpanSamplesLikeTracks compares the
 * two at the times TimesAround lists, for a clip built by hand and for clips read through
 * AnimationLibrary. The quick way reads sharedKeyTimes, so FindSharedKeyTimes has to run again
 * after keys are edited. Comparisons carry no tolerance, so even a reordering of the arithmetic on
 * one side can fail here.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/animation/animation_clip.h"
#include "platform/animation/animation_library.h"
#include "platform/scene/transform.h"

using platform::AnimationClip;
using platform::ChannelValue;
using platform::ClipProperty;
using platform::ClipTrack;
using platform::KeySpan;

namespace {

// Equal component by component (a zero of either sign equals the other).
void ExpectSameQuat(const glm::quat& a, const glm::quat& b, const std::string& what)
{
    // The opposite quaternion fails this check although it stands for the same rotation, and a NaN
    // fails because it equals nothing.
    EXPECT_TRUE(a.w == b.w && a.x == b.x && a.y == b.y && a.z == b.z)
        << what << ": (" << a.w << ", " << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.w << ", " << b.x
        << ", " << b.y << ", " << b.z << ")";
}

// Every time a sample can fall on: before the first key, on each key, between keys, after the last.
std::vector<float> TimesAround(const std::vector<float>& keys)
{
    // Needs at least one key, as front() and back() are undefined on an empty vector. Keys 0, 0.3
    // and 0.6 give 4 + 3 + 2 * 5 = 17 times from -1 to 1.1, unsorted and with both end keys
    // repeated.
    std::vector<float> times{keys.front() - 1.0f, keys.front(), keys.back(), keys.back() + 0.5f};
    for (std::size_t k = 0; k < keys.size(); ++k) {
        times.push_back(keys[k]);
        // The last key has no successor to move towards, so a single key adds no in-between times.
        if (k + 1 < keys.size())
            for (float f : {0.01f, 0.25f, 0.5f, 0.77f, 0.999f})
                times.push_back(keys[k] + f * (keys[k + 1] - keys[k]));
    }
    return times;
}

// Sampling all tracks through one KeySpan gives exactly what each track's own lookup gives.
void ExpectSpanSamplesLikeTracks(const AnimationClip& clip)
{
    // TimesAround cannot take an empty list. The ASSERT leaves only this helper; the calling test
    // goes on.
    ASSERT_FALSE(clip.sharedKeyTimes.empty()) << clip.name;
    // A rest pose away from zero and from the identity rotation, so that dropping it or applying
    // it wrongly changes the result.
    const ChannelValue rest{{0.1f, 1.2f, -0.3f}, glm::normalize(glm::quat(0.9f, 0.1f, -0.2f, 0.3f))};
    for (float t : TimesAround(clip.sharedKeyTimes)) {
        const KeySpan span = KeySpan::Find(clip.sharedKeyTimes, t);
        for (const ClipTrack& track : clip.tracks) {
            const glm::vec3 own = track.Evaluate(t);
            const glm::vec3 shared = span.Value(track);
            EXPECT_TRUE(own == shared) << clip.name << " '" << track.path << "' at " << t;
            // The first value goes all the way from the keys, the second starts from what the span
            // found, so a mismatch here with equal vectors above points at how the rest pose is
            // applied.
            const ChannelValue a = platform::SampleTrack(clip, track, t, rest);
            const ChannelValue b = platform::ApplyTrackValue(clip, track, shared, rest);
            EXPECT_TRUE(a.vector == b.vector) << clip.name << " '" << track.path << "' at " << t;
            ExpectSameQuat(a.rotation, b.rotation, clip.name + " '" + track.path + "' at " + std::to_string(t));
        }
        // All tracks at once, twice: the second reads what the first left in the clip's cache of samples.
        std::vector<int> channels(clip.tracks.size());
        std::vector<ChannelValue> rests(clip.tracks.size(), rest);
        // Tracks go to channels in reverse order: of three tracks, track 0 writes channel 2 and
        // track 2 writes channel 0. Mixing up the two indices therefore shows.
        for (std::size_t i = 0; i < channels.size(); ++i)
            channels[i] = static_cast<int>(channels.size() - 1 - i);
        for (int pass = 0; pass < 2; ++pass) {
            // Each pass starts from the rests again, so the second cannot succeed on values the
            // first left in the output.
            std::vector<ChannelValue> out = rests;
            platform::SampleSharedKeys(clip, t, channels, rests, out);
            for (std::size_t i = 0; i < clip.tracks.size(); ++i) {
                const ChannelValue a = platform::SampleTrack(clip, clip.tracks[i], t, rest);
                const ChannelValue& b = out[static_cast<std::size_t>(channels[i])];
                const std::string what = clip.name + " track " + std::to_string(i) + " at " + std::to_string(t)
                    + " pass " + std::to_string(pass);
                EXPECT_TRUE(a.vector == b.vector) << what;
                ExpectSameQuat(a.rotation, b.rotation, what);
            }
        }
    }
}

}  // namespace

TEST(AnimationClip, EulerRotationIsTransformsEulerToQuat)
{
    // Covers no turn, single axes, several axes together, more than a full turn, and angles close
    // to zero, where a shortcut for single-axis rotations could part from the general formula.
    const std::vector<glm::vec3> angles{{0, 0, 0}, {14, 0, 0}, {-37.5f, 0, 0}, {270, 0, 0}, {-720.25f, 0, 0},
        {1e-3f, 0, 0}, {0, 45, 0}, {0, 0, -30}, {10, 20, 30}, {-5, 0, 90}, {0, -180, 0.5f}, {33, 0, 0.0001f}};
    for (const glm::vec3& a : angles)
        ExpectSameQuat(platform::EulerRotation(a), platform::Transform::EulerToQuat(a),
            std::to_string(a.x) + ", " + std::to_string(a.y) + ", " + std::to_string(a.z));
}

TEST(AnimationClip, KeysSharedByAllTracksAreFoundOnceWithTheSameValues)
{
    AnimationClip clip;
    clip.name = "made";
    clip.relative = true;
    clip.tracks.push_back({"Body", ClipProperty::Position, {{0.0f, {0, 0.1f, 0}}, {0.3f, {0, -0.2f, 0.05f}}, {0.6f, {0, 0.1f, 0}}}});
    clip.tracks.push_back({"Body", ClipProperty::Rotation, {{0.0f, {14, 0, 0}}, {0.3f, {14, 0, 0}}, {0.6f, {-8, 3, 0}}}});
    clip.tracks.push_back({"ArmL", ClipProperty::Scale, {{0.0f, {1, 1, 1}}, {0.3f, {1.1f, 0.9f, 1}}, {0.6f, {1, 1, 1}}}});
    clip.FindSharedKeyTimes();
    EXPECT_EQ(clip.sharedKeyTimes, (std::vector<float>{0.0f, 0.3f, 0.6f}));
    ExpectSpanSamplesLikeTracks(clip);
    // Only the flag changes and the key times are not found again, so samples kept from the
    // relative pass must still serve the absolute one.
    clip.relative = false;
    ExpectSpanSamplesLikeTracks(clip);

    // Keys changed after sampling: finding the key times again forgets the samples taken before.
    for (ClipTrack& track : clip.tracks)
        for (ClipTrack::Key& key : track.keys)
            key.value += glm::vec3(2.0f, -1.0f, 0.5f);
    clip.FindSharedKeyTimes();
    ExpectSpanSamplesLikeTracks(clip);

    // A track keyed at other times (or at fewer) leaves each track to find its own keys.
    AnimationClip other = clip;
    // One key out of nine moved by 0.01 s is enough to give up sharing.
    other.tracks[1].keys[1].time = 0.31f;
    other.FindSharedKeyTimes();
    EXPECT_TRUE(other.sharedKeyTimes.empty());
    other = clip;
    other.tracks[2].keys.pop_back();
    other.FindSharedKeyTimes();
    EXPECT_TRUE(other.sharedKeyTimes.empty());
}

TEST(AnimationClip, ShippedHumanoidClipsShareTheirKeyTimes)
{
    platform::AnimationLibrary::Instance().SetContentDirectory(ROLVAND_CONTENT_DIR);
    for (const char* name : {"humanoid_idle", "humanoid_run", "humanoid_throw", "humanoid_push", "humanoid_fall"}) {
        platform::ContentErrors errors;
        const auto clip = platform::AnimationLibrary::Instance().Clip(name, errors);
        ASSERT_TRUE(clip) << name;
        // The test never calls FindSharedKeyTimes here: the helper's first check requires that the
        // library hands out clips with the list already filled.
        ExpectSpanSamplesLikeTracks(*clip);
    }
    platform::AnimationLibrary::Instance().SetContentDirectory("");
}
