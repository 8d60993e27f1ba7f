#pragma once

#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "platform/scene/ref.h"

namespace platform {

class SceneObject;

// A colour as four floats in 0..1. In content: [r, g, b], [r, g, b, a] or "#rrggbb" / "#rrggbbaa".
struct Color {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;

    constexpr Color() = default;
    constexpr Color(float red, float green, float blue, float alpha = 1.0f) : r(red), g(green), b(blue), a(alpha) {}
    explicit Color(const glm::vec4& v) : r(v.x), g(v.y), b(v.z), a(v.w) {}
    glm::vec4 ToVec4() const { return {r, g, b, a}; }
    friend bool operator==(const Color&, const Color&) = default;

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

// A set of physics layers as bits. In content: a number, or a list of layer names and numbers.
struct LayerMask {
    int value = 0;
    bool Contains(int layer) const { return (value >> layer) & 1; }
    friend bool operator==(const LayerMask&, const LayerMask&) = default;
};

// A picture of the UI atlas, by name ("coin", "lock", "ring"). The UI resolves the name when it draws.
struct Sprite {
    std::string name;
    explicit operator bool() const { return !name.empty(); }
    friend bool operator==(const Sprite&, const Sprite&) = default;
};

// Keyframes over time. In content: [[time, value], ...] (smooth) or {"keys": [[t, v, inTangent, outTangent]...],
// "mode": "linear" | "smooth"}. Outside the keys the curve holds the first or last value.
struct Curve {
    struct Key {
        float time = 0.0f;
        float value = 0.0f;
        float inTangent = 0.0f;
        float outTangent = 0.0f;
    };
    std::vector<Key> keys;

    float Evaluate(float time) const;
    // Tangents from neighbouring keys (Catmull-Rom style), as an editor's "auto" tangents.
    void SmoothTangents();
    void LinearTangents();

    static Curve Constant(float value);
    static Curve Linear(float t0, float v0, float t1, float v1);
};

// What a callback entry hands to its method.
struct CallbackArgument {
    enum class Kind { None, Bool, Int, Float, String, Object } kind = Kind::None;
    bool boolValue = false;
    int intValue = 0;
    float floatValue = 0.0f;
    std::string stringValue;
    Ref<SceneObject> objectValue;
};

// A list of calls authored in content (a button's click, a trap's trigger): target object, component type,
// method name and an optional argument. Methods are found by name in the type registry when invoked.
struct CallbackList {
    struct Entry {
        Ref<SceneObject> target;
        std::string component;
        std::string method;
        CallbackArgument argument;
    };
    std::vector<Entry> entries;

    // Calls every entry whose target still exists; a missing component or method is logged and skipped.
    void Invoke() const;
    bool Empty() const { return entries.empty(); }
};

}  // namespace platform
