#include "platform/ui/ui_painter.h"

#include <EGL/egl.h>
#include <GLES3/gl3.h>

#include <string>

#include "platform/graphics/gl_program.h"
#include "platform/base/log.h"
#include "platform/ui/ui_atlas.h"
#include "platform/ui/ui_geometry.h"

namespace platform {
namespace {

const char* VERTEX_SHADER = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Texture and vertex colour are both premultiplied by alpha.
const char* FRAGMENT_SHADER = R"(
precision mediump float;
uniform sampler2D uAtlas;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() {
    fragColor = texture(uAtlas, vUv) * vColor;
}
)";


}  // namespace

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
    program = BuildGlProgram(VERTEX_SHADER, FRAGMENT_SHADER, "UI");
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

void UiPainter::Draw(const UiMesh& mesh, glm::vec2 screen, int framebufferWidth, int framebufferHeight)
{
    // Another context (or one made anew at the same address): the old objects are not ours to touch here.
    if (_gpu->made && (eglGetCurrentContext() != _gpu->context ||
                          (!_gpu->failed && (!glIsProgram(_gpu->program) || !glIsTexture(_gpu->texture)))))
        *_gpu = Gpu{};
    if (!_gpu->made)
        _gpu->Make();
    if (_gpu->failed || screen.x <= 0.0f || screen.y <= 0.0f)
        return;

    const GLboolean depth = glIsEnabled(GL_DEPTH_TEST);
    const GLboolean cull = glIsEnabled(GL_CULL_FACE);
    const GLboolean blend = glIsEnabled(GL_BLEND);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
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
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(UiVertex)), vertices.data(),
        GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glUseProgram(0);

    glDepthMask(GL_TRUE);
    if (depth)
        glEnable(GL_DEPTH_TEST);
    if (cull)
        glEnable(GL_CULL_FACE);
    if (scissor)
        glEnable(GL_SCISSOR_TEST);
    if (!blend)
        glDisable(GL_BLEND);
}

}  // namespace platform
