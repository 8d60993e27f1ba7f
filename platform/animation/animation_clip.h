#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace platform {

enum class ClipProperty : std::uint8_t { Position, Rotation, Scale };

// Where a property of a part ends up: positions and scales in `vector`, rotations in `rotation`.
struct ChannelValue {
    glm::vec3 vector{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

// One animated property of one transform, found by its path under the animator's object ("Body/ArmL";
// an empty path is the animator's own object).
struct ClipTrack {
    struct Key {
        float time = 0.0f;
        glm::vec3 value{0.0f};  // rotation as Euler degrees, applied z, then x, then y
    };
    std::string path;
    ClipProperty property = ClipProperty::Position;
    std::vector<Key> keys;  // at least one, times increasing

    // Linear between keys; the first or last value outside them.
    glm::vec3 Evaluate(float time) const;
};

// Keyframes on the transforms under an animator. Immutable once loaded, shared by every animator that uses it.
//
// A relative clip stores offsets from each part's rest pose (the pose the part had when the animator bound
// to it): positions are added, rotations turn the part in its own frame, scales multiply. The same relative
// clip therefore plays on rigs of other proportions.
struct AnimationClip {
    std::string name;
    float length = 0.0f;  // seconds; the last key's time unless the file says otherwise
    bool relative = false;
    std::vector<ClipTrack> tracks;
    // The key times of every track when all of them have their keys at the very same times (as a clip baked
    // at a fixed rate has), so that a sample finds its keys once for all tracks; empty otherwise. Set by
    // FindSharedKeyTimes, which the library calls on each clip it loads; code that makes or changes tracks
    // calls it again (or leaves the list empty) before the clip is played.
    std::vector<float> sharedKeyTimes;

    void FindSharedKeyTimes();

    // What SampleSharedKeys found at the last few times it was asked for, before any part's rest value was
    // applied: per track, the value between the keys (rotations already turned into quaternions). Animators
    // of the same rig that play the clip in step (a crowd spawned together) then share one sampling per
    // frame. A pure function of the tracks and the time, so a hit gives what sampling again would; cleared by
    // FindSharedKeyTimes. Animators are advanced on their runtime's thread, which is the one thread sampling.
    // A copy starts with an empty cache: its tracks may be changed next.
    struct SampledKeys {
        float time = 0.0f;
        bool filled = false;
        std::vector<ChannelValue> values;  // per track
    };
    struct SampleCache {
        static constexpr std::size_t SIZE = 4;
        std::array<SampledKeys, SIZE> entries;
        std::uint32_t next = 0;  // the entry a miss fills

        SampleCache() = default;
        SampleCache(const SampleCache&) {}
        SampleCache& operator=(const SampleCache&)
        {
            Clear();
            return *this;
        }
        void Clear()
        {
            for (SampledKeys& entry : entries)
                entry.filled = false;
        }
    };
    mutable SampleCache sampleCache;
};

// The value of `track` at `time` on a part whose rest value is `rest`.
ChannelValue SampleTrack(const AnimationClip& clip, const ClipTrack& track, float time, const ChannelValue& rest);
// The same from the track's value `v` at that time (what ClipTrack::Evaluate gave).
ChannelValue ApplyTrackValue(const AnimationClip& clip, const ClipTrack& track, glm::vec3 v, const ChannelValue& rest);

// Where `time` falls among the keys at `times` (increasing, at least one), as ClipTrack::Evaluate finds it.
struct KeySpan {
    enum Kind : std::uint8_t { First, Last, Between } kind = First;
    std::uint32_t next = 0;  // Between: the key after `time`; the one before is next - 1
    float fraction = 0.0f;   // Between: of the way from the key before to the next (none when they coincide)
    bool blend = false;      // Between: the two keys are apart in time, so the value is mixed by `fraction`

    static KeySpan Find(const std::vector<float>& times, float time);
    // The value of `track` (keyed at the times this span was found among) there.
    glm::vec3 Value(const ClipTrack& track) const;
};

// Transform::EulerToQuat, with the turns about axes whose angle is zero left out: the same rotation, the
// same components but for the sign of some that are zero.
glm::quat EulerRotation(glm::vec3 degrees);

// Samples every track of a clip with shared key times at `time` (within the clip) into out[trackChannels[i]],
// each on its part's rest value rest[trackChannels[i]]: what SampleTrack gives track by track. `out` holds the
// rest values already (as a pose starts from them); only the property each track moves is written.
void SampleSharedKeys(const AnimationClip& clip, float time, const std::vector<int>& trackChannels,
    const std::vector<ChannelValue>& rest, std::vector<ChannelValue>& out);

}  // namespace platform
