/*
 * Gates debug logging and line drawing behind switches. A draw call reaches the shared GLDrawer
 * only when the global switch and the call's own flag are both on and a drawer exists; otherwise
 * it does nothing. The drawer is found or created when drawing is enabled.
 */
#include "core/debug/debug.h"

#include "platform/graphics/camera.h"
#include "platform/base/log.h"
#include "platform/scene/scene_object.h"

namespace Pelmora::Core {

// With no enabled camera the switch still goes on but no drawer is made, so draws are skipped; a
// later call with true tries again.
void Debug::SetGLEnabled(bool enabled)
{
    if (enabled && !_glDrawer)
        InitializeGLDrawer();
    _glEnabled = enabled;
}

void Debug::InitializeGLDrawer()
{
    // A drawer placed by hand (on the rig's camera, say) is taken over rather than doubled.
    if (GLDrawer* live = GLDrawer::Instance()) {
        _glDrawer = live;
        return;
    }
    const auto& cameras = platform::Camera::AllEnabled();
    if (cameras.empty())
        return;
    cameras.front()->Owner().AddComponent<GLDrawer>();
    // Read back rather than kept from AddComponent: a second drawer takes itself out in its creation step.
    _glDrawer = GLDrawer::Instance();
}

void Debug::Log(const std::string& message, bool logEnabled)
{
    if (_logEnabled && logEnabled)
        platform::Log::Info(message);
}

void Debug::Assert(bool condition)
{
    if (!condition)
        platform::Log::Error("Assertion failed");
}

GLDrawer* Debug::Target(bool glEnabled) { return _glEnabled && glEnabled ? _glDrawer.Get() : nullptr; }

void Debug::DrawLine(glm::vec3 start, glm::vec3 end, bool glEnabled)
{
    if (GLDrawer* d = Target(glEnabled))
        d->DrawLine(start, end);
}

void Debug::DrawLine(glm::vec3 start, glm::vec3 end, platform::Color color, bool glEnabled)
{
    if (GLDrawer* d = Target(glEnabled))
        d->DrawLine(start, end, color);
}

void Debug::DrawLine(glm::vec3 start, glm::vec3 end, float thickness, bool glEnabled)
{
    if (GLDrawer* d = Target(glEnabled))
        d->DrawLine(start, end, thickness);
}

void Debug::DrawLine(glm::vec3 start, glm::vec3 end, platform::Color color, float thickness, bool glEnabled)
{
    if (GLDrawer* d = Target(glEnabled))
        d->DrawLine(start, end, color, thickness);
}

// Builds the box from its lowest corner l and highest corner h. For size 2 at the origin, l is
// (-1,-1,-1) and h - x - z is (-1,1,-1), directly above it, so the table's last row holds the four
// uprights and no y vector is needed.
void Debug::DrawWireCube(glm::vec3 origin, glm::vec3 size, platform::Color color, bool glEnabled)
{
    GLDrawer* d = Target(glEnabled);
    if (!d)
        return;
    const glm::vec3 l = origin - size / 2.0f;
    const glm::vec3 h = origin + size / 2.0f;
    const glm::vec3 x(size.x, 0, 0);
    const glm::vec3 z(0, 0, size.z);
    const glm::vec3 edges[12][2] = {
        {l, l + x}, {l, l + z}, {l + x, l + x + z}, {l + z, l + x + z},
        {h, h - x}, {h, h - z}, {h - x, h - x - z}, {h - z, h - x - z},
        {l, h - x - z}, {l + x, h - z}, {l + z, h - x}, {l + x + z, h},
    };
    for (const auto& e : edges)
        d->DrawLine(e[0], e[1], color);
}

}  // namespace Pelmora::Core
