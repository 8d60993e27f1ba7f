#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/scene/value_types.h"

namespace platform {

// How a material is drawn. The built-in shaders: "Standard" (lit, shadowed, fogged), "Unlit" (its colour
// only) and "Custom/LineShader" for immediate-mode lines and quads, whose pass 0 tests depth and pass 1
// draws on top of everything.
class Shader {
public:
    enum class Kind { Standard, Unlit, Line };

    // A built-in shader by name; null when there is none of that name.
    static const Shader* Find(std::string_view name);

    const std::string& Name() const { return _name; }
    Kind GetKind() const { return _kind; }
    int PassCount() const { return _passCount; }

    Shader(std::string name, Kind kind, int passCount) : _name(std::move(name)), _kind(kind), _passCount(passCount) {}

private:
    std::string _name;
    Kind _kind;
    int _passCount;
};

// A shader and a colour. Renderers share materials unless one asks for its own instance; writing a shared
// material changes every renderer that uses it.
class Material {
public:
    explicit Material(const Shader* shader, Color color = Color::White());

    static std::shared_ptr<Material> Create(const Shader* shader, Color color = Color::White());
    // The one shared Standard material of a colour: renderers authored with the same colour use it.
    static const std::shared_ptr<Material>& SharedStandard(Color color);

    const Shader& GetShader() const { return *_shader; }
    Color GetColor() const { return _color; }
    void SetColor(Color color) { _color = color; }
    bool IsTransparent() const { return _color.a < 0.999f; }

    // Makes this material the one that the following immediate-mode drawing (platform::GL) uses: the pass
    // picks depth testing for line shaders. False (and nothing changes) for a pass the shader does not have.
    bool SetPass(int pass) const;

private:
    const Shader* _shader;
    Color _color;
};

}  // namespace platform
