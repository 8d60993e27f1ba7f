/*
 * Looks up the built-in shaders, creates or shares materials, and forwards a material's pass to
 * GL.
 */
#include "platform/graphics/material.h"

#include <cassert>
#include <map>
#include <tuple>

#include "platform/graphics/gl.h"

namespace platform {

const Shader* Shader::Find(std::string_view name)
{
    // Static, so the returned pointers stay valid for the raw pointer each material keeps.
    static const Shader standard("Standard", Kind::Standard, 1);
    static const Shader unlit("Unlit", Kind::Unlit, 1);
    static const Shader line("Custom/LineShader", Kind::Line, 2);
    for (const Shader* s : {&standard, &unlit, &line})
        if (s->Name() == name)
            return s;
    return nullptr;
}

Material::Material(const Shader* shader, Color color) : _shader(shader), _color(color)
{
    assert(shader && "a material needs a shader");
}

std::shared_ptr<Material> Material::Create(const Shader* shader, Color color)
{
    return std::make_shared<Material>(shader, color);
}

const std::shared_ptr<Material>& Material::SharedStandard(Color color)
{
    // Keyed by the exact colour at creation; a later SetColor does not move the material to
    // another slot. Map references survive later insertions, so returning the slot is fine.
    static std::map<std::tuple<float, float, float, float>, std::shared_ptr<Material>> shared;
    auto& slot = shared[{color.r, color.g, color.b, color.a}];
    if (!slot)
        slot = Create(Shader::Find("Standard"), color);
    return slot;
}

bool Material::SetPass(int pass) const
{
    if (pass < 0 || pass >= _shader->PassCount())
        return false;
    GL::SetMaterialPass(*this, pass);
    return true;
}

}  // namespace platform
