/*
 * Interpolates keyframe curves, derives their tangents and runs callback lists whose methods are
 * looked up by name. Evaluate expects keys in ascending time with tangents already filled in. The
 * tangent methods overwrite those from the key times and values, so they have to run again after
 * keys change.
 */
#include "platform/scene/value_types.h"

#include <algorithm>

#include "platform/scene/type_registry.h"
#include "platform/base/log.h"
#include "platform/scene/scene_object.h"

namespace platform {

float Curve::Evaluate(float time) const
{
    if (keys.empty())
        return 0.0f;
    if (time <= keys.front().time)
        return keys.front().value;
    // With sorted keys, the two end tests leave a time strictly inside the range, so upper_bound
    // returns neither the first key nor end() and both dereferences below are valid.
    if (time >= keys.back().time)
        return keys.back().value;
    const auto next = std::upper_bound(keys.begin(), keys.end(), time,
        [](float t, const Key& k) { return t < k.time; });
    const Key& b = *next;
    const Key& a = *(next - 1);
    const float span = b.time - a.time;
    if (span <= 0.0f)
        return b.value;
    // Cubic Hermite between the two keys, tangents in value per unit of time.
    const float s = (time - a.time) / span;
    const float s2 = s * s, s3 = s2 * s;
    const float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
    // Tangents are scaled by span because s runs from 0 to 1. Keys (0, 0) and (2, 10) with
    // tangents of 5 give 1.25 + 5 - 1.25 = 5 at time 1.
    return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}

void Curve::SmoothTangents()
{
    const std::size_t n = keys.size();
    for (std::size_t i = 0; i < n; ++i) {
        float slope = 0.0f;
        if (n > 1) {
            // An end key stands in for its missing neighbour. For (0, 0), (1, 4), (4, 6) the
            // slopes are 4, 6 / 4 = 1.5 and 2 / 3.
            const Key& prev = keys[i == 0 ? 0 : i - 1];
            const Key& next = keys[i + 1 < n ? i + 1 : n - 1];
            const float dt = next.time - prev.time;
            slope = dt > 0.0f ? (next.value - prev.value) / dt : 0.0f;
        }
        keys[i].inTangent = keys[i].outTangent = slope;
    }
}

void Curve::LinearTangents()
{
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // The first inTangent and the last outTangent stay unchanged; Evaluate does not read them.
        if (i > 0) {
            const float dt = keys[i].time - keys[i - 1].time;
            keys[i].inTangent = dt > 0 ? (keys[i].value - keys[i - 1].value) / dt : 0.0f;
        }
        if (i + 1 < keys.size()) {
            const float dt = keys[i + 1].time - keys[i].time;
            keys[i].outTangent = dt > 0 ? (keys[i + 1].value - keys[i].value) / dt : 0.0f;
        }
    }
}

Curve Curve::Constant(float value) { return Curve{{{0.0f, value, 0.0f, 0.0f}}}; }

Curve Curve::Linear(float t0, float v0, float t1, float v1)
{
    Curve c{{{t0, v0, 0, 0}, {t1, v1, 0, 0}}};
    c.LinearTangents();
    return c;
}

void CallbackList::Invoke() const
{
    // Copied: a callback may change the list that holds it (a button rebinding itself).
    const std::vector<Entry> calls = entries;
    for (const Entry& e : calls) {
        // Resolved just before its own call, so a target destroyed by an earlier callback is
        // skipped.
        SceneObject* target = e.target.Get();
        if (!target)
            continue;
        Component* component = target->GetComponentByTypeName(e.component);
        if (!component) {
            Log::Warning("Callback: '" + target->Name() + "' has no component " + e.component);
            continue;
        }
        const MethodInfo* method = component->Type().FindMethod(e.method);
        if (!method) {
            Log::Warning("Callback: " + e.component + " has no method " + e.method);
            continue;
        }
        method->call(component->Type().componentAddress(*component), e.argument);
    }
}

}  // namespace platform
