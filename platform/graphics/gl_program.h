#pragma once

#include <cstddef>
#include <string>

namespace platform {

// Compiles and links a GLSL ES 3.00 program from two shader bodies (the "#version 300 es" line is put in front).
// Returns 0 when a stage does not compile or the program does not link, after logging the driver's message
// under `owner` ("Renderer", "UI"). The GL ES 3 context must be current.
unsigned int BuildGlProgram(const std::string& vertex, const std::string& fragment, const std::string& owner);

// Replaces the contents of the buffer bound to `target` (GL_ARRAY_BUFFER, ...) with `bytes` bytes of `data`,
// for one frame's drawing (GL_STREAM_DRAW). The store is given anew and filled in pieces of a few kilobytes: a
// threaded driver (Mesa's GL thread) queues pieces that small with the calls around them, while one large upload
// makes the calling thread wait until the driver has carried out everything sent before it.
void StreamBufferData(unsigned int target, std::size_t bytes, const void* data);
// Writes `bytes` bytes of `data` at `offset` into the buffer bound to `target`, in the same small pieces.
void UpdateBufferData(unsigned int target, std::size_t offset, std::size_t bytes, const void* data);

}  // namespace platform
