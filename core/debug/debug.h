#pragma once

#include <sstream>
#include <string>

#include <glm/vec3.hpp>

#include "core/debug/gl_drawer.h"
#include "platform/scene/value_types.h"

namespace Pelmora::Core {

// Switchable logging, assertions and world-space lines that also work in device builds. Lines go to the
// GLDrawer on a camera; without one (none is made until GLEnabled is written true) they are dropped.
class Debug {
public:
    static bool LogEnabled() { return _logEnabled; }
    static void SetLogEnabled(bool enabled) { _logEnabled = enabled; }

    static bool GLEnabled() { return _glEnabled; }
    // Writing true attaches a drawer to the first active camera when there is none.
    static void SetGLEnabled(bool enabled);
    static void InitializeGLDrawer();
    static GLDrawer* Drawer() { return _glDrawer.Get(); }

    static void Log(const std::string& message, bool logEnabled = true);
    template <class T>
    static void Log(const T& message, bool logEnabled = true)
    {
        if (!_logEnabled || !logEnabled)
            return;
        std::ostringstream text;
        text << message;
        Log(text.str(), true);
    }

    // A failed assertion writes an error line to the platform log (the runtime has no editor to pause).
    static void Assert(bool condition);
    template <class T>
    static void Assert(bool condition, const T& message)
    {
        Assert(condition);
    }

    static void DrawLine(glm::vec3 start, glm::vec3 end, bool glEnabled = true);
    static void DrawLine(glm::vec3 start, glm::vec3 end, platform::Color color, bool glEnabled = true);
    static void DrawLine(glm::vec3 start, glm::vec3 end, float thickness, bool glEnabled = true);
    static void DrawLine(glm::vec3 start, glm::vec3 end, platform::Color color, float thickness, bool glEnabled = true);
    // The 12 edges of the axis-aligned box, as thin lines.
    static void DrawWireCube(glm::vec3 origin, glm::vec3 size, platform::Color color, bool glEnabled = true);

private:
    // The drawer when both switches are on, or null.
    static GLDrawer* Target(bool glEnabled);

    static inline platform::Ref<GLDrawer> _glDrawer;
    static inline bool _logEnabled = true;
    static inline bool _glEnabled = true;
};

}  // namespace Pelmora::Core
