#include "platform/ui/ui_painter.h"

#include <EGL/egl.h>
#include <GLES3/gl3.h>

#include <string>

#include "platform/graphics/gl_program.h"
#include "platform/base/log.h"
#include "platform/ui/ui_atlas.h"
#include "platform/ui/ui_geometry.h"
#include "platform/ui/ui_shaders.h"

namespace platform {

struct UiPainter::Gpu {
    EGLContext context = EGL_NO_CONTEXT;
    bool made = false;
    bool failed = false;
    GLuint program = 0;
    GLint screenLocation = -1;
    GLuint texture = 0;
    GLuint vertexArray = 0;
    GLuint vertexBuffer = 0;

    void Make();
    void Delete();
};

void UiPainter::Gpu::Make()
{
    made = true;
    context = eglGetCurrentContext();
    program = BuildGlProgram(ui_shaders::VERTEX_SHADER, ui_shaders::FRAGMENT_SHADER, "UI");
    if (!program) {
        failed = true;
        return;
    }
    screenLocation = glGetUniformLocation(program, "uScreen");
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "uAtlas"), 0);

    const UiAtlas& atlas = UiAtlas::Get();
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, atlas.Width(), atlas.Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
        atlas.Pixels().data());
    glGenerateMipmap(GL_TEXTURE_2D);
    // Deeper levels would mix neighbouring pictures through the padding.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 2);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glGenBuffers(1, &vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    const auto stride = static_cast<GLsizei>(sizeof(UiVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(UiVertex, color)));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void UiPainter::Gpu::Delete()
{
    if (program)
        glDeleteProgram(program);
    if (texture)
        glDeleteTextures(1, &texture);
    if (vertexBuffer)
        glDeleteBuffers(1, &vertexBuffer);
    if (vertexArray)
        glDeleteVertexArrays(1, &vertexArray);
    *this = Gpu{};
}

UiPainter::UiPainter() : _gpu(std::make_unique<Gpu>()) {}

UiPainter::~UiPainter()
{
    const EGLContext current = eglGetCurrentContext();
    if (_gpu->made && _gpu->context != EGL_NO_CONTEXT && current == _gpu->context)
        _gpu->Delete();
}

void UiPainter::Prepare()
{
    // A context made anew at the old one's address: the old objects are gone with it. Asking the driver waits
    // for it to take in everything sent so far, which costs nothing here, before the frame's drawing.
    if (_gpu->made && eglGetCurrentContext() == _gpu->context && !_gpu->failed &&
        (!glIsProgram(_gpu->program) || !glIsTexture(_gpu->texture)))
        *_gpu = Gpu{};
}

bool UiPainter::Draw(const UiMesh& mesh, glm::vec2 screen, int framebufferWidth, int framebufferHeight)
{
    // Another context: the old objects are not ours to touch here. No GL query: one would make this call wait
    // for the driver to take in the whole frame drawn before it.
    if (_gpu->made && eglGetCurrentContext() != _gpu->context)
        *_gpu = Gpu{};
    if (!_gpu->made)
        _gpu->Make();
    if (_gpu->failed || screen.x <= 0.0f || screen.y <= 0.0f)
        return false;

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBlendEquation(GL_FUNC_ADD);
    glDepthMask(GL_FALSE);
    glViewport(0, 0, framebufferWidth, framebufferHeight);

    glUseProgram(_gpu->program);
    glUniform2f(_gpu->screenLocation, screen.x, screen.y);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, _gpu->texture);
    glBindVertexArray(_gpu->vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, _gpu->vertexBuffer);
    const auto& vertices = mesh.Vertices();
    StreamBufferData(GL_ARRAY_BUFFER, vertices.size() * sizeof(UiVertex), vertices.data());
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glUseProgram(0);

    // Left as overlay painters find it (see overlay.h).
    glDepthMask(GL_TRUE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    return true;
}

}  // namespace platform
