#pragma once

#include <cmath>
#include <functional>
#include <utility>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace platform::detail {

// What a tween changes: it reads its start value once, when the tween starts (after its delay), and then
// writes the value for each eased fraction. `loop` is the number of whole loops already played, which an
// incremental tween adds on top of its change. Tracks never outlive their tween's target: the engine checks the
// target before every call.
class TweenTrack {
public:
    virtual ~TweenTrack() = default;
    virtual void Capture(bool relative) = 0;
    virtual void Apply(float eased, int loop) = 0;
};

// A value reached through a getter and a setter. V needs +, - and * by a float (float and glm vectors).
template <class V>
class ValueTrack final : public TweenTrack {
public:
    ValueTrack(std::function<V()> get, std::function<void(V)> set, V end)
        : _get(std::move(get)), _set(std::move(set)), _end(end)
    {
    }

    void Capture(bool relative) override
    {
        _start = _get();
        // A relative tween's end is an offset from where it starts.
        _change = relative ? _end : _end - _start;
    }
    void Apply(float eased, int loop) override { _set(_start + _change * (static_cast<float>(loop) + eased)); }

private:
    std::function<V()> _get;
    std::function<void(V)> _set;
    V _end;
    V _start{};
    V _change{};
};

}  // namespace platform::detail
