#include "platform/graphics/offscreen_target.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/html5.h>
#else
#include <EGL/egl.h>
#include <EGL/eglext.h>
#endif
#include <GLES3/gl3.h>

#include <cstdio>
#include <cstring>
#include <string_view>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "platform/graphics/renderer.h"
#include "platform/base/log.h"
#include "platform/runtime/runtime.h"

namespace platform {
namespace {

constexpr int SAMPLES = 4;

#ifndef __EMSCRIPTEN__
bool HasExtension(const char* list, std::string_view name)
{
    if (!list)
        return false;
    for (std::string_view rest(list); !rest.empty();) {
        const std::size_t space = rest.find(' ');
        if (rest.substr(0, space) == name)
            return true;
        if (space == std::string_view::npos)
            break;
        rest.remove_prefix(space + 1);
    }
    return false;
}

std::string EglError(const char* what) { return std::string(what) + " failed (EGL error " + std::to_string(eglGetError()) + ")"; }

#endif

}  // namespace

#ifdef __EMSCRIPTEN__
// The browser's EGL has neither pbuffers nor surfaceless contexts: a picture is drawn with the page's own
// WebGL context, into framebuffers of its own, and read back from there.
struct OffscreenTarget::Egl {
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
};

namespace {
bool MakeContext(OffscreenTarget::Egl& egl, std::string& error)
{
    egl.context = emscripten_webgl_get_current_context();
    if (egl.context == 0) {
        error = "no WebGL context (a picture is drawn with the page's own canvas)";
        return false;
    }
    return true;
}
}  // namespace

OffscreenTarget::~OffscreenTarget()
{
    if (_egl && _egl->context != 0 && emscripten_webgl_get_current_context() == _egl->context) {
        const GLuint framebuffers[2] = {_drawFramebuffer, _resolveFramebuffer};
        glDeleteFramebuffers(2, framebuffers);
        const GLuint buffers[3] = {_colorBuffer, _depthBuffer, _resolveBuffer};
        glDeleteRenderbuffers(3, buffers);
    }
}
#else
struct OffscreenTarget::Egl {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    EGLSurface surface = EGL_NO_SURFACE;
};

namespace {
bool MakeContext(OffscreenTarget::Egl& egl, std::string& error)
{
    // Mesa's surfaceless platform needs neither X nor Wayland nor a render node's display.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (HasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay)
            egl.display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    }
    if (egl.display == EGL_NO_DISPLAY)
        egl.display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    EGLint major = 0, minor = 0;
    if (egl.display == EGL_NO_DISPLAY || !eglInitialize(egl.display, &major, &minor)) {
        error = EglError("eglInitialize");
        egl.display = EGL_NO_DISPLAY;
        return false;
    }
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        error = EglError("eglBindAPI(OpenGL ES)");
        return false;
    }

    const char* displayExtensions = eglQueryString(egl.display, EGL_EXTENSIONS);
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
        EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configs = 0;
    eglChooseConfig(egl.display, configAttributes, &config, 1, &configs);
    if (configs == 0) {
        // The surfaceless platform may offer no config at all; a context without one still draws into FBOs.
        if (!HasExtension(displayExtensions, "EGL_KHR_no_config_context")) {
            error = "no EGL config for OpenGL ES 3 and no EGL_KHR_no_config_context";
            return false;
        }
        config = EGL_NO_CONFIG_KHR;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    egl.context = eglCreateContext(egl.display, config, EGL_NO_CONTEXT, contextAttributes);
    if (egl.context == EGL_NO_CONTEXT) {
        error = EglError("eglCreateContext(OpenGL ES 3.0)");
        return false;
    }
    if (!HasExtension(displayExtensions, "EGL_KHR_surfaceless_context") && config != EGL_NO_CONFIG_KHR) {
        const EGLint pbufferAttributes[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        egl.surface = eglCreatePbufferSurface(egl.display, config, pbufferAttributes);
    }
    if (!eglMakeCurrent(egl.display, egl.surface, egl.surface, egl.context)) {
        error = EglError("eglMakeCurrent");
        return false;
    }

    return true;
}
}  // namespace

OffscreenTarget::~OffscreenTarget()
{
    if (!_egl || _egl->display == EGL_NO_DISPLAY)
        return;
    if (_egl->context != EGL_NO_CONTEXT && eglGetCurrentContext() == _egl->context) {
        const GLuint framebuffers[2] = {_drawFramebuffer, _resolveFramebuffer};
        glDeleteFramebuffers(2, framebuffers);
        const GLuint buffers[3] = {_colorBuffer, _depthBuffer, _resolveBuffer};
        glDeleteRenderbuffers(3, buffers);
    }
    eglMakeCurrent(_egl->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (_egl->surface != EGL_NO_SURFACE)
        eglDestroySurface(_egl->display, _egl->surface);
    if (_egl->context != EGL_NO_CONTEXT)
        eglDestroyContext(_egl->display, _egl->context);
    // The display stays initialised: EGL displays are shared by the process, and terminating one that
    // another target still uses would pull its context away.
}
#endif

#ifdef __EMSCRIPTEN__
bool OffscreenTarget::Release() const { return true; }
bool OffscreenTarget::MakeCurrent() const { return emscripten_webgl_make_context_current(_egl->context) == EMSCRIPTEN_RESULT_SUCCESS; }
#else
bool OffscreenTarget::Release() const
{
    return eglMakeCurrent(_egl->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT) == EGL_TRUE;
}

bool OffscreenTarget::MakeCurrent() const
{
    // The API is chosen per thread: this one may never have chosen OpenGL ES.
    return eglBindAPI(EGL_OPENGL_ES_API) && eglMakeCurrent(_egl->display, _egl->surface, _egl->surface, _egl->context);
}
#endif

std::unique_ptr<OffscreenTarget> OffscreenTarget::Create(int width, int height, std::string& error)
{
    if (width <= 0 || height <= 0) {
        error = "the picture size must be positive";
        return nullptr;
    }
    std::unique_ptr<OffscreenTarget> target(new OffscreenTarget);
    target->_egl = std::make_unique<Egl>();
    Egl& egl = *target->_egl;
    target->_width = width;
    target->_height = height;

    if (!MakeContext(egl, error))
        return nullptr;

    GLuint ids[2];
    glGenFramebuffers(2, ids);
    target->_drawFramebuffer = ids[0];
    target->_resolveFramebuffer = ids[1];
    GLuint buffers[3];
    glGenRenderbuffers(3, buffers);
    target->_colorBuffer = buffers[0];
    target->_depthBuffer = buffers[1];
    target->_resolveBuffer = buffers[2];

    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    const GLsizei samples = std::min(SAMPLES, static_cast<int>(maxSamples));
    glBindRenderbuffer(GL_RENDERBUFFER, target->_colorBuffer);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, target->_depthBuffer);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, target->_drawFramebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, target->_colorBuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, target->_depthBuffer);
    const GLenum drawStatus = glCheckFramebufferStatus(GL_FRAMEBUFFER);

    glBindRenderbuffer(GL_RENDERBUFFER, target->_resolveBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, target->_resolveFramebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, target->_resolveBuffer);
    const GLenum resolveStatus = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (drawStatus != GL_FRAMEBUFFER_COMPLETE || resolveStatus != GL_FRAMEBUFFER_COMPLETE) {
        error = "the offscreen framebuffer is incomplete (" + std::to_string(width) + " x " + std::to_string(height) + ")";
        return nullptr;
    }
    return target;
}

std::vector<std::uint8_t> ReadFramebufferPixels(unsigned framebuffer, int width, int height)
{
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> pixels(row * static_cast<std::size_t>(height));
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Turned top row first in place: a second picture-sized buffer would be held at the program's peak.
    std::vector<std::uint8_t> swap(row);
    for (int y = 0; y < height / 2; ++y) {
        std::uint8_t* top = &pixels[static_cast<std::size_t>(y) * row];
        std::uint8_t* bottom = &pixels[static_cast<std::size_t>(height - 1 - y) * row];
        std::memcpy(swap.data(), top, row);
        std::memcpy(top, bottom, row);
        std::memcpy(bottom, swap.data(), row);
    }
    for (std::size_t i = 3; i < pixels.size(); i += 4)
        pixels[i] = 255;
    return pixels;
}

bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& pixels)
{
    if (path.empty() || path.find('\0') != std::string::npos)
        return false;
    // Encoded in memory and written by hand: stb's own file writer ignores a failed write (a full disk, /dev/full)
    // and would report a picture that is not there.
    std::vector<unsigned char> png;
    const auto append = [](void* context, void* data, int size) {
        auto& out = *static_cast<std::vector<unsigned char>*>(context);
        out.insert(out.end(), static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
    };
    if (stbi_write_png_to_func(append, &png, width, height, 4, pixels.data(), width * 4) == 0)
        return false;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
    const bool closed = std::fclose(file) == 0;
    return written && closed;
}

std::vector<std::uint8_t> OffscreenTarget::ReadPixels() const
{
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _drawFramebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, _resolveFramebuffer);
    glBlitFramebuffer(0, 0, _width, _height, 0, 0, _width, _height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    return ReadFramebufferPixels(_resolveFramebuffer, _width, _height);
}

std::vector<std::uint8_t> OffscreenTarget::ReadLastPixels()
{
    // The frame finished first, so that nothing still to be drawn holds the depth buffer.
    glFinish();
    glBindFramebuffer(GL_FRAMEBUFFER, _drawFramebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
    glDeleteRenderbuffers(1, &_depthBuffer);
    _depthBuffer = 0;
    // The driver lets go of a deleted buffer's memory only once the framebuffer it drew into is no longer its
    // own: one drawing call into another (a pixel of the resolve buffer, which the blit overwrites) makes it so.
    GLint box[4];
    glGetIntegerv(GL_SCISSOR_BOX, box);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, _resolveFramebuffer);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glScissor(box[0], box[1], box[2], box[3]);
    if (!scissor)
        glDisable(GL_SCISSOR_TEST);
    glFinish();
    return ReadPixels();
}

bool OffscreenTarget::SavePng(const std::string& path) const { return WritePng(path, _width, _height, ReadPixels()); }

std::vector<std::uint8_t> RenderFrames(Runtime& runtime, OffscreenTarget& target, int frames)
{
    Renderer& renderer = runtime.Service<Renderer>();
    renderer.SetTarget(target.Framebuffer(), target.Width(), target.Height());
    for (int i = 0; i < frames; ++i)
        runtime.Frame(1.0f / 60.0f);
    if (runtime.Headless() || frames <= 0)
        renderer.RenderFrame();
    // The renderer's objects (the shadow map the largest) go before the picture is read, so that the driver can
    // let go of them with the depth buffer.
    renderer.ReleaseGpu();
    std::vector<std::uint8_t> pixels = target.ReadLastPixels();
    return pixels;
}

bool RenderFramesToPng(Runtime& runtime, int frames, const std::string& pngPath, int width, int height)
{
    std::string error;
    std::unique_ptr<OffscreenTarget> target = OffscreenTarget::Create(width, height, error);
    if (!target) {
        Log::Error("Offscreen rendering is not available: " + error);
        return false;
    }
    const std::vector<std::uint8_t> pixels = RenderFrames(runtime, *target, frames);
    // The context's buffers go before the picture is compressed, so that both are not held at once.
    target.reset();
    const bool saved = WritePng(pngPath, width, height, pixels);
    if (!saved)
        Log::Error("Could not write the screenshot " + pngPath);
    return saved;
}

}  // namespace platform
