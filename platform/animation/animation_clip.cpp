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
    const auto next = std::upper_bound(keys.begin(), keys.end(), time,
        [](float t, const Key& k) { return t < k.time; });
    const Key& b = *next;
    const Key& a = *(next - 1);
    const float span = b.time - a.time;
    return span > 0.0f ? glm::mix(a.value, b.value, (time - a.time) / span) : b.value;
}

ChannelValue SampleTrack(const AnimationClip& clip, const ClipTrack& track, float time, const ChannelValue& rest)
{
    // Rotations are interpolated as Euler angles, not as quaternions, so that a key pair 0 -> 270 turns three
    // quarters the way the author wrote it instead of a quarter the short way round.
    const glm::vec3 v = track.Evaluate(time);
    ChannelValue out = rest;
    switch (track.property) {
    case ClipProperty::Position:
        out.vector = clip.relative ? rest.vector + v : v;
        break;
    case ClipProperty::Scale:
        out.vector = clip.relative ? rest.vector * v : v;
        break;
    case ClipProperty::Rotation:
        out.rotation = clip.relative ? rest.rotation * Transform::EulerToQuat(v) : Transform::EulerToQuat(v);
        break;
    }
    return out;
}

}  // namespace platform
