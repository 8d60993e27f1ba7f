/*
 * Builds GL programs from shader text and uploads buffer data in small pieces. BuildGlProgram
 * compiles both stages through Compile before linking them; StreamBufferData allocates a store and
 * leaves the filling to UpdateBufferData. The uploads act on whichever buffer is bound to the
 * target, so the caller binds it first.
 */
#include "platform/graphics/gl_program.h"

#include <GLES3/gl3.h>

#include <algorithm>

#include "platform/base/log.h"

namespace platform {
namespace {

// Well under the largest call that Mesa's GL thread queues without waiting (8 KiB with its header in 22.x).
constexpr std::size_t STREAM_PIECE = 7 * 1024;

GLuint Compile(GLenum stage, const std::string& source, const std::string& owner)
{
    const GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok)
        return shader;
    // Holds up to 2047 characters of the driver's message and the terminating zero; a longer
    // message is cut.
    char log[2048] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    Log::Error(owner + ": a built-in shader does not compile: " + log);
    glDeleteShader(shader);
    return 0;
}

}  // namespace

unsigned int BuildGlProgram(const std::string& vertex, const std::string& fragment, const std::string& owner)
{
    // The version directive has to come first in the source, so the bodies must not bring their
    // own.
    const std::string header = "#version 300 es\n";
    const GLuint vs = Compile(GL_VERTEX_SHADER, header + vertex, owner);
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, header + fragment, owner);
    // Checked only after both stages have compiled, so errors in both get logged together.
    // glDeleteShader ignores 0, so the failed stage needs no test.
    if (!vs || !fs) {
        glDeleteShader(vs);
        glDeleteShader(fs);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // An attached shader is only marked for deletion here and goes away with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok)
        return program;
    char log[2048] = {};
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    Log::Error(owner + ": a built-in shader does not link: " + log);
    glDeleteProgram(program);
    return 0;
}

}  // namespace platform

namespace platform {

void StreamBufferData(unsigned int target, std::size_t bytes, const void* data)
{
    // A null pointer allocates without filling, so the driver can leave the old store to draws
    // still using it. With null data the contents stay undefined.
    glBufferData(target, static_cast<GLsizeiptr>(bytes), nullptr, GL_STREAM_DRAW);
    if (data)
        UpdateBufferData(target, 0, bytes, data);
}

void UpdateBufferData(unsigned int target, std::size_t offset, std::size_t bytes, const void* data)
{
    const auto* source = static_cast<const unsigned char*>(data);
    // For example, 16000 bytes go out as 7168, 7168 and 1664. Zero bytes send nothing; the range
    // must fit inside the existing store.
    for (std::size_t done = 0; done < bytes; done += STREAM_PIECE)
        glBufferSubData(target, static_cast<GLintptr>(offset + done),
            static_cast<GLsizeiptr>(std::min(STREAM_PIECE, bytes - done)), source + done);
}

}  // namespace platform
