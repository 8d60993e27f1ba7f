#include "core/debug/gl_drawer.h"

#include <glm/geometric.hpp>

#include "platform/graphics/gl.h"
#include "platform/graphics/material.h"
#include "platform/base/log.h"
#include "platform/base/time.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/world.h"

namespace Pelmora::Core {

void GLDrawer::Reflect(platform::TypeBuilder<GLDrawer>& t) { t.Field("UseDepth", &GLDrawer::UseDepth); }

void GLDrawer::OnCreate()
{
    if (_instance && _instance.Get() != this) {
        // Only the extra drawer goes: its object is usually the camera, which the scene still needs.
        platform::Log::Warning("GLDrawer: a drawer already lives on '" + _instance->Owner().Name() + "'; the one on '" +
            Owner().Name() + "' removes itself");
        SetEnabled(false);
        platform::Destroy(*this);
        return;
    }
    _instance = this;
    SetMaterial();
}

void GLDrawer::DropUndrawn()
{
    // Whatever is still queued from an earlier frame missed its render (a headless run never renders): it is
    // dropped, so the queues hold one frame's lines at most.
    const std::int64_t frame = platform::Time::FrameCount();
    if (_queuedFrame != frame) {
        _lines.clear();
        _quads.clear();
        _queuedFrame = frame;
    }
}

void GLDrawer::SetMaterial()
{
    const platform::Shader* shader = platform::Shader::Find("Custom/LineShader");
    if (!shader) {
        platform::Log::Error("GLDrawer: the shader 'Custom/LineShader' is not part of the build; no lines are drawn");
        return;
    }
    _lineMaterial = platform::Material::Create(shader);
}

void GLDrawer::DrawLine(glm::vec3 start, glm::vec3 end) { DrawLine(start, end, platform::Color::Black()); }

void GLDrawer::DrawLine(glm::vec3 start, glm::vec3 end, platform::Color color)
{
    DropUndrawn();
    _lines.emplace_back(start, end, color, 1.0f);
}

void GLDrawer::DrawLine(glm::vec3 start, glm::vec3 end, float thickness)
{
    DrawLine(start, end, platform::Color::Black(), thickness);
}

void GLDrawer::DrawLine(glm::vec3 start, glm::vec3 end, platform::Color color, float thickness)
{
    DropUndrawn();
    _quads.emplace_back(start, end, color, thickness);
}

void GLDrawer::Draw()
{
    using platform::GL;
    if (!_lineMaterial)
        SetMaterial();
    if (!_lineMaterial) {
        _lines.clear();
        _quads.clear();
        return;
    }
    _lineMaterial->SetPass(UseDepth ? 0 : 1);
    GL::Begin(GL::QUADS);
    for (; !_quads.empty(); _quads.pop_front())
        _quads.front().Draw(true);
    GL::End();
    GL::Begin(GL::LINES);
    for (; !_lines.empty(); _lines.pop_front())
        _lines.front().Draw(false);
    GL::End();
}

void GLDrawer::Line::Draw(bool asQuad) const
{
    using platform::GL;
    GL::Color(color);
    if (!asQuad) {
        GL::Vertex(start);
        GL::Vertex(end);
        return;
    }
    // A quad entry always emits four corners, also at a thickness of exactly 1: two would shift every later
    // quad of the batch by half a quad.
    const glm::vec3 along = end - start;
    const glm::vec3 direction = glm::length(along) > 0.0f ? glm::normalize(along) : glm::vec3(0.0f);
    const glm::vec3 side = glm::cross(direction, glm::vec3(0, 1, 0));
    const glm::vec3 n = glm::length(side) > 0.0f ? glm::normalize(side) : glm::vec3(0.0f);
    GL::Vertex(start + n * thickness);
    GL::Vertex(start - n * thickness);
    GL::Vertex(end - n * thickness);
    GL::Vertex(end + n * thickness);
}

}  // namespace Pelmora::Core
