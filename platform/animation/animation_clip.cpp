/*
 * Samples keyframe tracks at a given time and combines the values with a part's rest pose.
 * SampleTrack does this for a single track; SampleSharedKeys finds the place among the keys once
 * for all tracks and caches the values in the clip, which needs the list made by
 * FindSharedKeyTimes. Both routes must give the same result, so a change to the interpolation or
 * to the use of rest values has to be made in each.
 */
#include "platform/animation/animation_clip.h"

#include <algorithm>

#include "platform/scene/transform.h"

namespace platform {

glm::vec3 ClipTrack::Evaluate(float time) const
{
    if (keys.empty())
        return glm::vec3(0.0f);
    if (time <= keys.front().time)
        return keys.front().value;
    if (time >= keys.back().time)
        return keys.back().value;
    // The returns above leave only times strictly between the first and last key, so the key found
    // has one before it and is never the end. With values 0 at time 0 and 10 at time 2, time 0.5
    // gives a quarter of the way, 2.5. Where two inner keys share a time, sampling exactly there
    // gives the later one's value.
    const auto next = std::upper_bound(keys.begin(), keys.end(), time,
        [](float t, const Key& k) { return t < k.time; });
    const Key& b = *next;
    const Key& a = *(next - 1);
    const float span = b.time - a.time;
    return span > 0.0f ? glm::mix(a.value, b.value, (time - a.time) / span) : b.value;
}

void AnimationClip::FindSharedKeyTimes()
{
    // Emptied before any return, since cached values belong to the tracks as they were.
    sampleCache.Clear();
    sharedKeyTimes.clear();
    if (tracks.empty())
        return;
    // The first track serves as the pattern. Times must match exactly, and a single differing
    // track empties the list, because KeySpan::Value uses one index for all tracks.
    for (const ClipTrack::Key& key : tracks.front().keys)
        sharedKeyTimes.push_back(key.time);
    for (const ClipTrack& track : tracks) {
        bool same = track.keys.size() == sharedKeyTimes.size();
        for (std::size_t k = 0; same && k < track.keys.size(); ++k)
            same = track.keys[k].time == sharedKeyTimes[k];
        if (!same) {
            sharedKeyTimes.clear();
            return;
        }
    }
}

// Makes the same comparisons as ClipTrack::Evaluate, so both land on the same keys. The list must
// not be empty, as its ends are read at once.
KeySpan KeySpan::Find(const std::vector<float>& times, float time)
{
    KeySpan span;
    if (time <= times.front())
        return span;
    if (time >= times.back()) {
        span.kind = Last;
        return span;
    }
    span.kind = Between;
    const auto next = std::upper_bound(times.begin(), times.end(), time);
    span.next = static_cast<std::uint32_t>(next - times.begin());
    const float width = *next - *(next - 1);
    span.blend = width > 0.0f;
    if (span.blend)
        span.fraction = (time - *(next - 1)) / width;
    return span;
}

glm::vec3 KeySpan::Value(const ClipTrack& track) const
{
    switch (kind) {
    case First: return track.keys.front().value;
    case Last: return track.keys.back().value;
    case Between: break;
    }
    const ClipTrack::Key& b = track.keys[next];
    return blend ? glm::mix(track.keys[next - 1].value, b.value, fraction) : b.value;
}

glm::quat EulerRotation(glm::vec3 degrees)
{
    // A turn by zero is the identity, and a product with the identity is exact: leaving such turns out only
    // changes the sign of zero components. The others are taken in EulerToQuat's order: y, then x, then z.
    const glm::vec3 r = glm::radians(degrees);
    glm::quat q(1.0f, 0.0f, 0.0f, 0.0f);
    bool turned = false;
    const auto turn = [&](float angle, glm::vec3 axis) {
        if (angle == 0.0f)
            return;
        const glm::quat t = glm::angleAxis(angle, axis);
        // The first turn is taken as it is, without a product with the identity, so angles of (0,
        // 90, 0) cost one angleAxis and no multiplication.
        q = turned ? q * t : t;
        turned = true;
    };
    turn(r.y, glm::vec3(0, 1, 0));
    turn(r.x, glm::vec3(1, 0, 0));
    turn(r.z, glm::vec3(0, 0, 1));
    return q;
}

namespace {

// The tracks' values at `time` before rest values are applied, from the clip's cache or sampled into it.
const std::vector<ChannelValue>& SampledValues(const AnimationClip& clip, float time)
{
    AnimationClip::SampleCache& cache = clip.sampleCache;
    for (const AnimationClip::SampledKeys& sampled : cache.entries)
        if (sampled.filled && sampled.time == time)
            return sampled.values;
    // A miss overwrites the entries in turn: with four of them, a fifth new time replaces the
    // first. The reference returned is therefore good only until a later miss reuses its entry.
    AnimationClip::SampledKeys& sampled = cache.entries[cache.next];
    cache.next = (cache.next + 1) % AnimationClip::SampleCache::SIZE;
    const KeySpan span = KeySpan::Find(clip.sharedKeyTimes, time);
    sampled.values.resize(clip.tracks.size());
    for (std::size_t i = 0; i < clip.tracks.size(); ++i) {
        const ClipTrack& track = clip.tracks[i];
        const glm::vec3 v = span.Value(track);
        if (track.property == ClipProperty::Rotation)
            sampled.values[i].rotation = EulerRotation(v);
        else
            sampled.values[i].vector = v;
    }
    sampled.time = time;
    sampled.filled = true;
    return sampled.values;
}

}  // namespace

void SampleSharedKeys(const AnimationClip& clip, float time, const std::vector<int>& trackChannels,
    const std::vector<ChannelValue>& rest, std::vector<ChannelValue>& out)
{
    // ApplyTrackValue's steps, on values whose rotations are quaternions already.
    const std::vector<ChannelValue>& values = SampledValues(clip, time);
    for (std::size_t i = 0; i < clip.tracks.size(); ++i) {
        // trackChannels runs parallel to the clip's tracks, so it needs an entry for each, and
        // each entry must be a valid index into both rest and out.
        const auto channel = static_cast<std::size_t>(trackChannels[i]);
        const ChannelValue& r = rest[channel];
        const ChannelValue& v = values[i];
        ChannelValue& o = out[channel];
        switch (clip.tracks[i].property) {
        case ClipProperty::Position:
            o.vector = clip.relative ? r.vector + v.vector : v.vector;
            break;
        case ClipProperty::Scale:
            o.vector = clip.relative ? r.vector * v.vector : v.vector;
            break;
        case ClipProperty::Rotation:
            o.rotation = clip.relative ? r.rotation * v.rotation : v.rotation;
            break;
        }
    }
}

ChannelValue SampleTrack(const AnimationClip& clip, const ClipTrack& track, float time, const ChannelValue& rest)
{
    return ApplyTrackValue(clip, track, track.Evaluate(time), rest);
}

ChannelValue ApplyTrackValue(const AnimationClip& clip, const ClipTrack& track, glm::vec3 v, const ChannelValue& rest)
{
    // Rotations are interpolated as Euler angles, not as quaternions, so that a key pair 0 -> 270 turns three
    // quarters the way the author wrote it instead of a quarter the short way round.
    ChannelValue out = rest;
    // Only the member this property uses is changed; the other keeps its rest value. In a relative
    // clip a rest position of 1 with a key of 0.5 gives 1.5, and a rest scale of 2 with a key of
    // 1.5 gives 3.
    switch (track.property) {
    case ClipProperty::Position:
        out.vector = clip.relative ? rest.vector + v : v;
        break;
    case ClipProperty::Scale:
        out.vector = clip.relative ? rest.vector * v : v;
        break;
    case ClipProperty::Rotation:
        out.rotation = clip.relative ? rest.rotation * EulerRotation(v) : EulerRotation(v);
        break;
    }
    return out;
}

}  // namespace platform
