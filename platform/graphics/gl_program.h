#pragma once

#include <string>

namespace platform {

// Compiles and links a GLSL ES 3.00 program from two shader bodies (the "#version 300 es" line is put in front).
// Returns 0 when a stage does not compile or the program does not link, after logging the driver's message
// under `owner` ("Renderer", "UI"). The GL ES 3 context must be current.
unsigned int BuildGlProgram(const std::string& vertex, const std::string& fragment, const std::string& owner);

}  // namespace platform
