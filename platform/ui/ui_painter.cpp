#include "platform/ui/ui_painter.h"

#include <EGL/egl.h>
#include <GLES3/gl3.h>

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/graphics/gl_program.h"
#include "platform/base/log.h"
#include "platform/ui/ui_atlas.h"
#include "platform/ui/ui_geometry.h"
#include "platform/ui/ui_shaders.h"

namespace platform {
namespace {

// Levels sampled by the UI; deeper ones would mix neighbouring pictures through the atlas's padding.
constexpr int MIP_LEVELS = 3;

// The next mip level of an RGBA picture of even width and height: each texel the mean of a 2 x 2 block, taken
// as the mean of each row's pair and then of the two rows, each rounded half up (a bilinear sample at the
// block's middle, as a GPU's own mipmap blit gives it).
std::vector<std::uint8_t> HalvePicture(const std::uint8_t* pixels, int width, int height)
{
    const int w = width / 2, h = height / 2;
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> half(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    std::uint8_t* out = half.data();
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* top = pixels + static_cast<std::size_t>(2 * y) * row;
        const std::uint8_t* bottom = top + row;
        for (int x = 0; x < w; ++x, top += 8, bottom += 8)
            for (int c = 0; c < 4; ++c) {
                const int upper = (top[c] + top[c + 4] + 1) >> 1;
                const int lower = (bottom[c] + bottom[c + 4] + 1) >> 1;
                *out++ = static_cast<std::uint8_t>((upper + lower + 1) >> 1);
            }
    }
    return half;
}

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
    // What the vertex buffer holds: a frame whose triangles are the same sends nothing. Sending them again
    // while the driver still draws the frame before would queue the whole buffer behind that frame's work.
    std::vector<UiVertex> sent;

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
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, MIP_LEVELS - 1);
    // Only the painted rows are sent; the rest of each level is never sampled. The levels are made here rather
    // than by glGenerateMipmap, which on a software rasteriser compiles and runs a blit of every level of the
    // full chain: about a tenth of a second at start.
    [[maybe_unused]] constexpr int ALIGN = 1 << (MIP_LEVELS - 1);
    assert(atlas.Width() % ALIGN == 0 && atlas.Height() % ALIGN == 0 && atlas.PaintedRows() % ALIGN == 0);
    std::vector<std::uint8_t> level;
    for (int l = 0; l < MIP_LEVELS; ++l) {
        const int width = atlas.Width() >> l, rows = atlas.PaintedRows() >> l;
        if (l == 1)
            level = HalvePicture(atlas.Pixels().data(), atlas.Width(), atlas.PaintedRows());
        else if (l > 1)
            level = HalvePicture(level.data(), width * 2, rows * 2);
        if (l == 0)
            glTexStorage2D(GL_TEXTURE_2D, MIP_LEVELS, GL_RGBA8, atlas.Width(), atlas.Height());
        glTexSubImage2D(GL_TEXTURE_2D, l, 0, 0, width, rows, GL_RGBA, GL_UNSIGNED_BYTE,
            l == 0 ? atlas.Pixels().data() : level.data());
    }
    atlas.ReleasePixels();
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

void UiPainter::Release()
{
    if (_gpu->made && _gpu->context != EGL_NO_CONTEXT && eglGetCurrentContext() == _gpu->context)
        _gpu->Delete();
    *_gpu = Gpu{};
}

void UiPainter::Prepare()
{
    // Made here, before the frame's own buffers, rather than at the first draw: the atlas's CPU pixels are
    // then let go before those buffers are taken, and the two are never held at once. No GL query: one would
    // make this call wait for the driver to take in everything sent before it.
    if (_gpu->made && eglGetCurrentContext() != _gpu->context)
        *_gpu = Gpu{};
    if (!_gpu->made && eglGetCurrentContext() != EGL_NO_CONTEXT)
        _gpu->Make();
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
    const std::size_t bytes = vertices.size() * sizeof(UiVertex);
    if (vertices.size() != _gpu->sent.size() ||
        (bytes != 0 && std::memcmp(vertices.data(), _gpu->sent.data(), bytes) != 0)) {
        StreamBufferData(GL_ARRAY_BUFFER, bytes, vertices.data());
        _gpu->sent = vertices;
    }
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
