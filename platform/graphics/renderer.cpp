/*
 * Draws a frame with OpenGL ES 3: a shadow depth pass, opaque instances, transparent ones and
 * particles, recorded lines and quads, then the overlays. SetTarget attaches the renderer to the
 * runtime, which then drives it through RunStage. RenderFrame culls the enabled renderers, sorts
 * them into groups by mesh and shading, and lays all groups out in one instance buffer from which
 * each pass draws ranges. Gpu owns the GL objects and the lists reused between frames. ReleaseGpu
 * has to run while the GL context is current, since the destructor deletes no GL objects.
 */
#include "platform/graphics/renderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/graphics/camera.h"
#include "platform/graphics/gl.h"
#include "platform/graphics/gl_program.h"
#include "platform/graphics/light.h"
#include "platform/graphics/material.h"
#include "platform/graphics/mesh.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/graphics/overlay.h"
#include "platform/graphics/particle_system.h"
#include "platform/graphics/render_settings.h"
#include "platform/graphics/renderer_shaders.h"
#include "platform/graphics/renderer_bodies.h"
#include "platform/input/input.h"
#include "platform/base/log.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/world.h"

namespace platform {
namespace {

// What one drawn copy of a mesh sends to the GPU: three rows of its object-to-world matrix and its colour.
struct InstanceData {
    std::array<float, 12> rows;
    std::array<float, 4> color;
};
// Sixteen floats without padding. DrawInstances places the attributes at steps of 16 bytes and
// SendInstances compares raw bytes, so both depend on this size.
static_assert(sizeof(InstanceData) == 64);

// The matrix rows take 2, 3 and 4 and the colour follows at 5. Buffers and DrawInstances loop over
// these four as one run, so the numbers must stay adjacent.
constexpr GLuint ATTRIBUTE_POSITION = 0, ATTRIBUTE_NORMAL = 1, ATTRIBUTE_ROW0 = 2, ATTRIBUTE_COLOR = 5;
// How far behind the camera's shadow volume casters are still looked for (a tall prop, a low sun).
constexpr float SHADOW_CASTER_REACH = 60.0f;

// Raises each channel to the power 2.2, so 0.5 becomes about 0.218, and drops alpha. Negative
// channels count as 0, because a negative base with a fractional exponent gives NaN.
glm::vec3 ToLinear(Color c)
{
    return {std::pow(std::max(c.r, 0.0f), 2.2f), std::pow(std::max(c.g, 0.0f), 2.2f),
        std::pow(std::max(c.b, 0.0f), 2.2f)};
}

// Distance is signed and positive on the side the normal points to. It measures world units only
// if the normal has length 1, which is why FrustumPlanes divides by the length; SphereInside
// compares it with a radius.
struct Plane {
    glm::vec3 normal;
    float d;
    float Distance(glm::vec3 p) const { return glm::dot(normal, p) + d; }
};

// The six planes of a view-projection matrix, facing inwards.
std::array<Plane, 6> FrustumPlanes(const glm::mat4& m)
{
    // GLM indexes a matrix by column first, so a row has to be collected from the four columns.
    auto row = [&](int i) { return glm::vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    const glm::vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    // In clip space a point is inside when x, y and z each lie between -w and w. The condition -w
    // <= x is the same as (r3 + r0) dotted with the point being at least 0, so that sum is already
    // the plane. The order is left, right, bottom, top, near, far.
    const std::array<glm::vec4, 6> raw = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    std::array<Plane, 6> planes;
    for (std::size_t i = 0; i < 6; ++i) {
        const float length = glm::length(glm::vec3(raw[i]));
        planes[i] = {glm::vec3(raw[i]) / length, raw[i].w / length};
    }
    return planes;
}

// The renderers and transforms of a frame lie all over the heap and are rarely in the cache by the time the
// renderer reads them (the driver's threads have been through it since): each one is asked for this many
// renderers before it is read, so that their loads overlap instead of waiting one after another.
constexpr std::size_t PREFETCH_AHEAD = 8;

// Asks for each 64-byte cache line that the object touches, starting from its address rounded
// down. For 100 bytes at address 4144 those are the lines at 4096, 4160 and 4224. A prefetch is a
// hint and changes no data.
void Prefetch(const void* object, std::size_t bytes)
{
    constexpr std::uintptr_t LINE = 64;
    const auto start = reinterpret_cast<std::uintptr_t>(object);
    for (std::uintptr_t line = start & ~(LINE - 1); line < start + bytes; line += LINE)
        __builtin_prefetch(reinterpret_cast<const void*>(line));
}

// Rejects a sphere only when it lies wholly behind one plane: at distance -1.5 a radius of 2 is
// kept and a radius of 1 is not. A sphere near a corner may pass although it is outside, which
// costs a needless draw but loses nothing visible.
bool SphereInside(const std::array<Plane, 6>& planes, glm::vec3 centre, float radius)
{
    for (const Plane& p : planes)
        if (p.Distance(centre) < -radius)
            return false;
    return true;
}


}  // namespace

struct Renderer::Gpu {
    // A nonzero vao marks the mesh as uploaded; Buffers tests it.
    struct MeshBuffers {
        GLuint vao = 0, vertices = 0, indices = 0;
        GLsizei indexCount = 0;
    };
    // Instances of one mesh and shader. Opaque ones are laid out as [shadow-only | both | visible-only] so
    // that the shadow pass and the main pass each draw one contiguous range.
    struct Group {
        const Mesh* mesh = nullptr;
        bool unlit = false;
        bool transparent = false;
        bool soft = false;  // particles: a round spot fading to its rim
        std::vector<InstanceData> casterOnly, both, visibleOnly;
        std::vector<std::pair<float, InstanceData>> sorted;  // transparent: distance, instance
        std::size_t first = 0;                               // into the instance buffer, after layout
    };

    GLuint litProgram = 0, shadowProgram = 0, lineProgram = 0;
    // The instances go to one of a few buffers in turn, so that a frame never writes into the buffer that the
    // frame before it is still being drawn from (a GPU may still be reading it; a driver would wait or copy).
    static constexpr std::size_t INSTANCE_BUFFERS = 3;
    std::array<GLuint, INSTANCE_BUFFERS> instanceBuffers{};
    // A copy on the CPU side, so that SendInstances can find the changes without reading anything
    // back from the GPU.
    std::array<std::vector<InstanceData>, INSTANCE_BUFFERS> sent;  // what each buffer holds
    std::size_t nextBuffer = 0;
    GLuint instanceBuffer = 0;  // this frame's
    GLuint shadowFramebuffer = 0, shadowTexture = 0;
    int shadowTextureSize = 0;
    GLuint lineVao = 0, lineBuffer = 0;
    // Keyed by the mesh's address and filled by Buffers when a mesh is first needed.
    std::unordered_map<const Mesh*, MeshBuffers> meshes;

    // RenderFrame empties the lists inside the groups but keeps the groups, so their memory is
    // reused and their order stays that of first appearance.
    std::vector<Group> groups;
    // Holds this frame's instances only until SendInstances swaps them into `sent`; later code
    // must take its counts from the groups.
    std::vector<InstanceData> upload;
    std::vector<GL::ColoredVertex> immediate;
    BodyPoses bodies;

    struct LitUniforms {
        // Create fills this by position, so the order here and the order of its initialiser list
        // must change together.
        GLint viewProjection, shadowMatrix, shadowNormalOffset, lightDirection, lightColor, skyColor, groundColor,
            fogColor, fogRange, fogEnabled, cameraPosition, shadowMap, shadowStrength, shadowTexel, unlit, soft;
    } lit{};
    GLint shadowLightViewProjection = -1;
    GLint lineViewProjection = -1;

    // If one program is 0, RenderFrame clears the target and paints just the overlays.
    bool Ready() const { return litProgram && shadowProgram && lineProgram; }

    void Create()
    {
        // The instance inputs are put in front of both the lit and the shadow vertex shader, so
        // the two passes read the same attributes from the same buffer.
        litProgram = BuildGlProgram(std::string(shaders::INSTANCE_INPUTS) + shaders::LIT_VERTEX, shaders::LIT_FRAGMENT, "Renderer");
        shadowProgram = BuildGlProgram(std::string(shaders::INSTANCE_INPUTS) + shaders::SHADOW_VERTEX, shaders::SHADOW_FRAGMENT, "Renderer");
        lineProgram = BuildGlProgram(shaders::LINE_VERTEX, shaders::LINE_FRAGMENT, "Renderer");
        // A name that the linked program does not use gives -1, and GL ignores a glUniform call on
        // location -1, so no test is needed when the values are set.
        auto u = [&](const char* name) { return glGetUniformLocation(litProgram, name); };
        lit = {u("uViewProjection"), u("uShadowMatrix"), u("uShadowNormalOffset"), u("uLightDirection"),
            u("uLightColor"), u("uSkyColor"), u("uGroundColor"), u("uFogColor"), u("uFogRange"), u("uFogEnabled"),
            u("uCameraPosition"), u("uShadowMap"), u("uShadowStrength"), u("uShadowTexel"), u("uUnlit"), u("uSoft")};
        shadowLightViewProjection = glGetUniformLocation(shadowProgram, "uLightViewProjection");
        lineViewProjection = glGetUniformLocation(lineProgram, "uViewProjection");

        glGenBuffers(static_cast<GLsizei>(INSTANCE_BUFFERS), instanceBuffers.data());
        glGenVertexArrays(1, &lineVao);
        glGenBuffers(1, &lineBuffer);
        // The vertex array remembers lineBuffer and this layout, so RenderFrame only has to refill
        // the buffer and bind the array.
        glBindVertexArray(lineVao);
        glBindBuffer(GL_ARRAY_BUFFER, lineBuffer);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(GL::ColoredVertex), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(GL::ColoredVertex),
            reinterpret_cast<const void*>(offsetof(GL::ColoredVertex, color)));
        glBindVertexArray(0);
    }

    // Makes the depth texture and its framebuffer, and does nothing while the size is unchanged.
    // It leaves its own framebuffer bound after making one, so the caller has to bind the one it
    // wants.
    void EnsureShadowMap(int size)
    {
        if (shadowTexture && shadowTextureSize == size)
            return;
        // Storage from glTexStorage2D cannot be resized, so another size needs a new texture, and
        // the framebuffer that refers to the old one goes with it.
        if (shadowTexture) {
            glDeleteTextures(1, &shadowTexture);
            glDeleteFramebuffers(1, &shadowFramebuffer);
        }
        shadowTextureSize = size;
        glGenTextures(1, &shadowTexture);
        glBindTexture(GL_TEXTURE_2D, shadowTexture);
        glTexStorage2D(GL_TEXTURE_2D, 1, GL_DEPTH_COMPONENT24, size, size);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Sampling returns the result of a depth comparison instead of the depth: lit where the
        // reference is at most the stored value. ES 3.0 permits linear filtering of this depth
        // format only in comparison mode, and it then blends neighbouring results into softer
        // edges.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &shadowFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture, 0);
        // The framebuffer has depth alone, so colour output and reading are switched off.
        const GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            Log::Error("Renderer: the shadow map framebuffer is incomplete; shadows are off");
    }

    // Uploads a mesh at its first use and returns the stored handles afterwards. The reference
    // stays valid when further meshes are added, since an unordered_map does not move its
    // elements.
    const MeshBuffers& Buffers(const Mesh& mesh)
    {
        MeshBuffers& b = meshes[&mesh];
        if (b.vao)
            return b;
        glGenVertexArrays(1, &b.vao);
        glGenBuffers(1, &b.vertices);
        glGenBuffers(1, &b.indices);
        glBindVertexArray(b.vao);
        glBindBuffer(GL_ARRAY_BUFFER, b.vertices);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.Vertices().size() * sizeof(Mesh::Vertex)),
            mesh.Vertices().data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(ATTRIBUTE_POSITION);
        glVertexAttribPointer(ATTRIBUTE_POSITION, 3, GL_FLOAT, GL_FALSE, sizeof(Mesh::Vertex), nullptr);
        glEnableVertexAttribArray(ATTRIBUTE_NORMAL);
        glVertexAttribPointer(ATTRIBUTE_NORMAL, 3, GL_FLOAT, GL_FALSE, sizeof(Mesh::Vertex),
            reinterpret_cast<const void*>(offsetof(Mesh::Vertex, normal)));
        // A divisor of 1 moves these attributes on once per instance instead of once per vertex.
        // Their pointers are not set here, because the buffer and the offset change from draw to
        // draw; DrawInstances sets them.
        for (GLuint a = ATTRIBUTE_ROW0; a <= ATTRIBUTE_COLOR; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
        // The index buffer binding is part of the vertex array's state, so it must be made while
        // b.vao is bound.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.indices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
            static_cast<GLsizeiptr>(mesh.Indices().size() * sizeof(std::uint32_t)), mesh.Indices().data(),
            GL_STATIC_DRAW);
        b.indexCount = static_cast<GLsizei>(mesh.Indices().size());
        glBindVertexArray(0);
        return b;
    }

    // Points the instance attributes of a mesh's vertex array at `first` in the instance buffer, then draws.
    void DrawInstances(const MeshBuffers& b, std::size_t first, std::size_t count, int& drawCalls)
    {
        if (count == 0)
            return;
        glBindVertexArray(b.vao);
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
        // ES 3.0 has no draw call that takes a first instance, so the start goes into the
        // attribute pointers. With first = 10 the base is 640 bytes, the rows lie at 640, 656 and
        // 672 and the colour at 688. The pointers also capture the buffer bound now, which differs
        // from the frame before.
        const std::size_t base = first * sizeof(InstanceData);
        for (GLuint i = 0; i < 4; ++i)
            glVertexAttribPointer(ATTRIBUTE_ROW0 + i, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                reinterpret_cast<const void*>(base + i * 16));
        glDrawElementsInstanced(GL_TRIANGLES, b.indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(count));
        ++drawCalls;
    }

    // Brings the next instance buffer to this frame's upload. Most instances are where they were when that
    // buffer was last written (still scenery, a crowd that stands), so only the blocks that differ from what it
    // holds are written; a buffer of another size is given anew.
    void SendInstances()
    {
        const std::size_t slot = nextBuffer;
        nextBuffer = (nextBuffer + 1) % INSTANCE_BUFFERS;
        instanceBuffer = instanceBuffers[slot];
        // This slot was last filled three frames ago, so something that moves once and then rests
        // is written in three frames running, until each buffer has its new place.
        std::vector<InstanceData>& held = sent[slot];
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
        if (upload.size() != held.size()) {
            StreamBufferData(GL_ARRAY_BUFFER, upload.size() * sizeof(InstanceData), upload.data());
        } else {
            constexpr std::size_t BLOCK = 64;  // instances compared at once: 4 KiB
            // Neighbouring changed blocks are joined into one write. With 200 instances and
            // changes in blocks 0, 1 and 3, the run grows to 0..128, is written when block 3
            // starts at 192, and the call after the loop writes 192..200.
            std::size_t runStart = 0, runEnd = 0;  // the changed instances not yet written
            for (std::size_t first = 0; first < upload.size(); first += BLOCK) {
                const std::size_t count = std::min(BLOCK, upload.size() - first);
                if (std::memcmp(&upload[first], &held[first], count * sizeof(InstanceData)) == 0)
                    continue;
                // When the first block is unchanged, the first run to be flushed is the empty one
                // 0..0, which WriteInstances ignores.
                if (first != runEnd) {
                    WriteInstances(runStart, runEnd);
                    runStart = first;
                }
                runEnd = first + count;
            }
            WriteInstances(runStart, runEnd);
        }
        // `held` must now describe what the buffer contains, or the next comparison for this slot
        // would skip real changes. The swap does it without copying, and `upload` gets the old
        // storage to reuse.
        std::swap(upload, held);
    }

    // Writes the half-open range [first, end) of `upload` to the bound instance buffer; an empty
    // range does nothing.
    void WriteInstances(std::size_t first, std::size_t end)
    {
        if (end > first)
            UpdateBufferData(GL_ARRAY_BUFFER, first * sizeof(InstanceData), (end - first) * sizeof(InstanceData),
                &upload[first]);
    }

    // Finds or adds the group by a linear search. The reference lasts only until the next call,
    // since adding a group may move the others.
    Group& GroupFor(const Mesh* mesh, bool unlit, bool transparent, bool soft = false)
    {
        for (Group& g : groups)
            if (g.mesh == mesh && g.unlit == unlit && g.transparent == transparent && g.soft == soft)
                return g;
        Group& g = groups.emplace_back();
        g.mesh = mesh;
        g.unlit = unlit;
        g.transparent = transparent;
        g.soft = soft;
        return g;
    }

    // Needs the current GL context. Resetting the whole struct also empties `sent`, so new buffers
    // are not compared with old contents, and zeroes instanceBuffers[0], which makes the next
    // RenderFrame call Create.
    void Release()
    {
        for (auto& [mesh, b] : meshes) {
            glDeleteVertexArrays(1, &b.vao);
            glDeleteBuffers(1, &b.vertices);
            glDeleteBuffers(1, &b.indices);
        }
        meshes.clear();
        glDeleteProgram(litProgram);
        glDeleteProgram(shadowProgram);
        glDeleteProgram(lineProgram);
        glDeleteBuffers(static_cast<GLsizei>(INSTANCE_BUFFERS), instanceBuffers.data());
        glDeleteBuffers(1, &lineBuffer);
        glDeleteVertexArrays(1, &lineVao);
        if (shadowTexture) {
            glDeleteTextures(1, &shadowTexture);
            glDeleteFramebuffers(1, &shadowFramebuffer);
        }
        *this = Gpu{};
    }
};

// The GL objects are made later, by the first RenderFrame that has a target of nonzero size.
Renderer::Renderer(Runtime& runtime) : _runtime(runtime), _gpu(std::make_unique<Gpu>()) {}

Renderer::~Renderer()
{
    if (_attached) {
        _runtime.Detach(*this);
        GL::SetRecording(false);
    }
    // No GL call here: the context may be gone already (see ReleaseGpu).
}

// May be called again at each resize: attaching happens once, until ReleaseGpu undoes it. A size
// of 0 or less makes RenderFrame draw nothing and leaves Input with the last real size.
void Renderer::SetTarget(unsigned framebuffer, int width, int height)
{
    if (!_attached) {
        // Input: what GL was given in a frame that was not drawn (a headless frame) is dropped then.
        _runtime.Attach(FrameStage::Input, *this);
        _runtime.Attach(FrameStage::Render, *this);
        GL::SetRecording(true);
        _attached = true;
    }
    _framebuffer = framebuffer;
    _width = std::max(width, 0);
    _height = std::max(height, 0);
    if (_width > 0 && _height > 0)
        Input::SetScreenSize(_width, _height);
}

// Takes effect in the next frame with shadows, when EnsureShadowMap sees that the size differs. A
// request for 100 gives 256.
void Renderer::SetShadowMapSize(int pixels) { _shadowMapSize = std::clamp(pixels, 256, 4096); }

// Also detaches from the runtime, so no frame is drawn until SetTarget attaches the renderer
// again.
void Renderer::ReleaseGpu()
{
    if (_gpu->litProgram || _gpu->instanceBuffers[0])
        _gpu->Release();
    ReleaseOverlaysGpu();
    if (_attached) {
        _runtime.Detach(*this);
        GL::SetRecording(false);
        _attached = false;
    }
}

void Renderer::RunStage(FrameStage stage)
{
    if (stage == FrameStage::Input)
        GL::Clear();
    else if (stage == FrameStage::Render)
        RenderFrame();
}

// The order inside matters: culling needs the matrices, the upload needs the finished groups, the
// scene pass samples the shadow map, and blended things need the opaque depth.
void Renderer::RenderFrame()
{
    Gpu& gpu = *_gpu;
    // Reset before the early returns, so a frame that draws nothing reports zeros.
    _stats = {};
    if (_width <= 0 || _height <= 0) {
        GL::Clear();
        return;  // minimised
    }
    // The overlays first: the UI makes its texture there, and its CPU copy is gone before the renderer's own
    // buffers (the shadow map) are made.
    PrepareOverlays();
    // The buffer name, not a program, tells whether Create has run, so shaders that failed to
    // build are not built again in each frame.
    if (!gpu.instanceBuffers[0])
        gpu.Create();

    Camera* camera = Camera::Main();
    if (!camera && !Camera::AllEnabled().empty())
        camera = Camera::AllEnabled().front();

    glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
    glViewport(0, 0, _width, _height);
    // glClear obeys the depth mask, the colour mask and the scissor test, so whatever earlier
    // drawing left set would keep parts of the target from being cleared.
    glDepthMask(GL_TRUE);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (!camera || !gpu.Ready()) {
        // A scene without a camera (a menu of only UI) still gets its overlays.
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // There is no view to draw the recorded lines and quads with, so they are dropped rather
        // than left for the next frame.
        GL::Clear();
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        _stats.overlayDrawCalls = PaintOverlays(_width, _height);
        _stats.drawCalls += _stats.overlayDrawCalls;
        return;
    }

    const float aspect = static_cast<float>(_width) / static_cast<float>(_height);
    const glm::mat4 view = camera->ViewMatrix();
    const glm::mat4 projection = camera->ProjectionMatrix(aspect);
    const glm::mat4 viewProjection = projection * view;
    const glm::vec3 cameraPosition = camera->GetTransform().Position();
    const glm::vec3 cameraForward = camera->GetTransform().Forward();
    // Taken from the combined matrix, so the planes are in world space and world positions can be
    // tested directly.
    const auto frustum = FrustumPlanes(viewProjection);

    // The light's view: an orthographic box about the bounding sphere of the part of the camera's view that
    // shadows reach, moved in whole texels so that shadow edges do not crawl as the camera moves.
    Light* light = Light::Main();
    // Whenever this is true, `light` is not null; the code below relies on that.
    const bool shadows = light && light->Shadows && light->ShadowStrength > 0.0f && light->ShadowDistance > 0.0f;
    glm::mat4 lightViewProjection(1.0f);
    glm::mat4 lightView(1.0f);
    float shadowRadius = 1.0f;
    if (shadows) {
        const glm::vec3 direction = glm::normalize(light->GetTransform().Forward());
        const float nearPlane = std::max(camera->Near, 1e-3f);
        // The far end is the shadow distance, but not beyond the camera's own far plane: a
        // distance of 50 with Far at 20 gives 20. The upper bound is kept at nearPlane + 0.1 or
        // more, because std::clamp is undefined when its bounds cross.
        const float farPlane = std::clamp(light->ShadowDistance, nearPlane + 0.1f, std::max(camera->Far, nearPlane + 0.1f));
        const glm::mat4 slice = glm::perspectiveLH_NO(glm::radians(std::clamp(camera->FieldOfView, 0.01f, 179.0f)),
            aspect, nearPlane, farPlane);
        const glm::mat4 toWorld = glm::inverse(slice * view);
        glm::vec3 corners[8];
        glm::vec3 centre(0.0f);
        for (int i = 0; i < 8; ++i) {
            // The bits of i choose the signs: i = 5 gives (1, -1, 1), the lower right corner of
            // the far end. Undoing a perspective projection needs the division by w.
            const glm::vec4 c = toWorld * glm::vec4(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1, 1);
            corners[i] = glm::vec3(c) / c.w;
            centre += corners[i] / 8.0f;
        }
        for (const glm::vec3& c : corners)
            shadowRadius = std::max(shadowRadius, glm::length(c - centre));
        // A sphere keeps its size when the camera turns, where a tight box would not. Rounding up
        // hides the small numeric noise in the radius; otherwise the texel size would vary and the
        // snapping below would not hold the edges still.
        shadowRadius = std::ceil(shadowRadius);
        // lookAt needs an up vector that is not parallel to the direction, so a nearly vertical
        // light uses the z axis.
        const glm::vec3 up = std::abs(direction.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
        const glm::mat4 turn = glm::lookAtLH(glm::vec3(0.0f), direction, up);
        glm::vec3 lightCentre = glm::vec3(turn * glm::vec4(centre, 1.0f));
        // With a radius of 32 and a map of 1024 pixels, a texel is 0.0625 units wide, and a centre
        // at x = 1.30 moves to 1.25. Snapping is done in the light's axes because the texel grid
        // lies along them.
        const float texel = 2.0f * shadowRadius / static_cast<float>(_shadowMapSize);
        lightCentre.x = std::floor(lightCentre.x / texel) * texel;
        lightCentre.y = std::floor(lightCentre.y / texel) * texel;
        // The box begins this far before the centre. With a radius of 32 that is 92, the sphere
        // fills depths 60 to 124, and the first 60 units are left for casters outside it.
        const float back = shadowRadius + SHADOW_CASTER_REACH;
        lightView = glm::translate(glm::mat4(1.0f), -glm::vec3(lightCentre.x, lightCentre.y, lightCentre.z - back)) * turn;
        lightViewProjection = glm::orthoLH_NO(-shadowRadius, shadowRadius, -shadowRadius, shadowRadius, 0.0f,
                                  back + shadowRadius) * lightView;
    }
    // Without shadows this comes from the identity matrix and is not consulted, since `caster`
    // tests `shadows` first.
    const auto shadowBox = FrustumPlanes(lightViewProjection);

    const auto buildStart = std::chrono::steady_clock::now();
    // Gather: every enabled renderer whose bounds meet the view or, for casters, the shadow box.
    for (Gpu::Group& g : gpu.groups) {
        g.casterOnly.clear();
        g.both.clear();
        g.visibleOnly.clear();
        g.sorted.clear();
    }
    gpu.bodies.BeginFrame(_runtime.InterpolationFraction());
    const std::vector<MeshRenderer*>& renderers = MeshRenderer::AllEnabled();
    // Read with the same index as `renderers`, so the two lists have to stay in step.
    const std::vector<const Transform*>& transforms = MeshRenderer::AllEnabledTransforms();
    for (std::size_t i = 0; i < renderers.size(); ++i) {
        if (i + PREFETCH_AHEAD < renderers.size()) {
            Prefetch(renderers[i + PREFETCH_AHEAD], sizeof(MeshRenderer));
            Prefetch(transforms[i + PREFETCH_AHEAD], sizeof(Transform));
        }
        MeshRenderer* r = renderers[i];
        const Mesh* mesh = r->GetMesh();
        if (!mesh)
            continue;
        const Material& material = r->SharedMaterial();
        const Shader::Kind kind = material.GetShader().GetKind();
        glm::mat4 world = transforms[i]->LocalToWorldMatrix();
        gpu.bodies.Apply(*r, world);
        // Taken after Apply has had the matrix, so that culling and drawing agree on where the
        // object is.
        const glm::vec3 centre(world[3]);
        // The longest column is the largest axis scale, so the sphere still encloses an unevenly
        // scaled mesh: a radius of 0.5 with scales 1, 3 and 2 becomes 1.5.
        const float scale = std::max({glm::length(glm::vec3(world[0])), glm::length(glm::vec3(world[1])),
            glm::length(glm::vec3(world[2]))});
        const float radius = mesh->BoundingRadius() * scale;
        const bool visible = SphereInside(frustum, centre, radius);
        const bool transparent = material.IsTransparent();
        // Independent of `visible`: an object out of view can still throw its shadow into it.
        // Transparent ones are left out of the shadow pass.
        const bool caster = shadows && r->CastShadows && !transparent && SphereInside(shadowBox, centre, radius);
        if (!visible && !caster)
            continue;
        InstanceData data;
        // Turns GLM's columns into rows and leaves out the fourth, which is 0, 0, 0, 1 for such a
        // matrix. The translation ends up in elements 3, 7 and 11.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 4; ++j)
                data.rows[static_cast<std::size_t>(i * 4 + j)] = world[j][i];
        const Color c = material.GetColor();
        data.color = {c.r, c.g, c.b, c.a};
        Gpu::Group& group = gpu.GroupFor(mesh, kind == Shader::Kind::Unlit, transparent);
        // The sort key is the depth along the view direction, not the straight-line distance from
        // the camera.
        if (transparent)
            group.sorted.emplace_back(glm::dot(centre - cameraPosition, cameraForward), data);
        else
            (visible && caster ? group.both : visible ? group.visibleOnly : group.casterOnly).push_back(data);
    }

    // Particles: camera-facing quads of their colour, unlit and blended, drawn as soft round spots.
    const Mesh* quad = Mesh::Find("quad");
    // Its columns are the camera's axes in world space, so quads built from them stay parallel to
    // the screen.
    const glm::mat3 facing = glm::mat3_cast(camera->GetTransform().Rotation());
    for (ParticleSystem* system : ParticleSystem::AllEnabled()) {
        if (!system->IsActiveAndEnabled() || system->Particles().empty())
            continue;
        // Particle systems share this one group, so their particles are sorted together and not
        // system by system.
        Gpu::Group& group = gpu.GroupFor(quad, true, true, true);
        for (const Particle& p : system->Particles()) {
            // Half the diagonal of a unit square is about 0.7071, so Size * 0.71 encloses a square
            // of side Size.
            if (!SphereInside(frustum, p.Position, p.Size * 0.71f))
                continue;
            InstanceData data;
            for (int i = 0; i < 3; ++i) {
                for (int j = 0; j < 3; ++j)
                    data.rows[static_cast<std::size_t>(i * 4 + j)] = facing[j][i] * p.Size;
                data.rows[static_cast<std::size_t>(i * 4 + 3)] = p.Position[i];
            }
            data.color = {p.Colour.r, p.Colour.g, p.Colour.b, p.Colour.a};
            group.sorted.emplace_back(glm::dot(p.Position - cameraPosition, cameraForward), data);
        }
    }

    // Lay the instances out in one buffer and send it.
    gpu.upload.clear();
    for (Gpu::Group& g : gpu.groups) {
        g.first = gpu.upload.size();
        if (g.transparent) {
            // Farthest first, since blending mixes each instance with what is already drawn behind
            // it. The order holds within a group; the groups themselves follow one another as they
            // were made.
            std::sort(g.sorted.begin(), g.sorted.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
            for (const auto& [distance, data] : g.sorted)
                gpu.upload.push_back(data);
        } else {
            // With first = 10 and 2, 5 and 3 instances in the three lists, the shadow pass draws 7
            // from index 10 and the main pass 8 from index 12. The 5 in the middle serve both and
            // are stored once.
            gpu.upload.insert(gpu.upload.end(), g.casterOnly.begin(), g.casterOnly.end());
            gpu.upload.insert(gpu.upload.end(), g.both.begin(), g.both.end());
            gpu.upload.insert(gpu.upload.end(), g.visibleOnly.begin(), g.visibleOnly.end());
        }
    }
    // Covers gathering, sorting and laying out, but neither the upload nor the drawing.
    _stats.buildMilliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - buildStart).count();
    gpu.SendInstances();

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // The meshes wind counter-clockwise about their outward normals; seen through a left-handed view that
    // shows on screen as clockwise.
    glFrontFace(GL_CW);

    if (shadows) {
        gpu.EnsureShadowMap(_shadowMapSize);
        glBindFramebuffer(GL_FRAMEBUFFER, gpu.shadowFramebuffer);
        glViewport(0, 0, _shadowMapSize, _shadowMapSize);
        glClear(GL_DEPTH_BUFFER_BIT);
        // Pushes the stored depths slightly away from the light, more so on steep faces, so that a
        // surface does not shadow itself through rounding.
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.5f, 3.0f);
        glUseProgram(gpu.shadowProgram);
        glUniformMatrix4fv(gpu.shadowLightViewProjection, 1, GL_FALSE, glm::value_ptr(lightViewProjection));
        for (const Gpu::Group& g : gpu.groups) {
            if (g.transparent)
                continue;
            // Groups persist, so one may be empty this frame; DrawInstances then returns without
            // counting a draw call.
            const std::size_t count = g.casterOnly.size() + g.both.size();
            gpu.DrawInstances(gpu.Buffers(*g.mesh), g.first, count, _stats.drawCalls);
            _stats.shadowCasters += static_cast<int>(count);
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
    }

    // The scene.
    glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
    // The shadow pass may have left the viewport at the size of its map.
    glViewport(0, 0, _width, _height);
    const Color clear = camera->ClearColor;
    glClearColor(clear.r, clear.g, clear.b, clear.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    const Environment environment = RenderSettings::Current();
    glUseProgram(gpu.litProgram);
    const Gpu::LitUniforms& u = gpu.lit;
    glUniformMatrix4fv(u.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    // Maps clip coordinates from -1..1 to 0..1, so -1 becomes 0 and 0 becomes 0.5. This suits the
    // texture coordinates and also the depth, which is compared with stored values in 0..1.
    static const glm::mat4 TO_TEXTURE = glm::translate(glm::mat4(1.0f), glm::vec3(0.5f)) *
        glm::scale(glm::mat4(1.0f), glm::vec3(0.5f));
    const glm::mat4 shadowMatrix = TO_TEXTURE * lightViewProjection;
    glUniformMatrix4fv(u.shadowMatrix, 1, GL_FALSE, glm::value_ptr(shadowMatrix));
    // The width of a shadow texel in the world: 0.0625 for a radius of 32 and a map of 1024, which
    // makes the offset 0.09375. It grows with the texel, as the depth error does.
    const float texelWorld = 2.0f * shadowRadius / static_cast<float>(_shadowMapSize);
    glUniform1f(u.shadowNormalOffset, texelWorld * 1.5f);
    // The light shines along its forward axis and the shader gets the opposite direction. Without
    // a light the vector is merely a valid one, as the light colour is then 0.
    const glm::vec3 towardLight = light ? -glm::normalize(light->GetTransform().Forward()) : glm::vec3(0, 1, 0);
    glUniform3fv(u.lightDirection, 1, glm::value_ptr(towardLight));
    const glm::vec3 lightColor = light ? ToLinear(light->LightColor) * std::max(light->Intensity, 0.0f) : glm::vec3(0.0f);
    glUniform3fv(u.lightColor, 1, glm::value_ptr(lightColor));
    const glm::vec3 sky = ToLinear(environment.skyColor) * environment.ambientIntensity;
    const glm::vec3 ground = ToLinear(environment.groundColor) * environment.ambientIntensity;
    glUniform3fv(u.skyColor, 1, glm::value_ptr(sky));
    glUniform3fv(u.groundColor, 1, glm::value_ptr(ground));
    const glm::vec3 fogColor = ToLinear(environment.fogColor);
    glUniform3fv(u.fogColor, 1, glm::value_ptr(fogColor));
    glUniform2f(u.fogRange, environment.fogStart, environment.fogEnd);
    glUniform1f(u.fogEnabled, environment.fog ? 1.0f : 0.0f);
    glUniform3fv(u.cameraPosition, 1, glm::value_ptr(cameraPosition));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, shadows ? gpu.shadowTexture : 0);
    glUniform1i(u.shadowMap, 0);
    // `light` may be null here, so it is read only when `shadows` holds; otherwise a strength of 0
    // goes with the unbound texture.
    glUniform1f(u.shadowStrength, shadows ? std::clamp(light->ShadowStrength, 0.0f, 1.0f) : 0.0f);
    glUniform1f(u.shadowTexel, 1.0f / static_cast<float>(_shadowMapSize));

    for (const Gpu::Group& g : gpu.groups) {
        if (g.transparent)
            continue;
        glUniform1f(u.unlit, g.unlit ? 1.0f : 0.0f);
        glUniform1f(u.soft, 0.0f);
        const std::size_t count = g.both.size() + g.visibleOnly.size();
        // Skips the shadow-only instances at the front of the group's range.
        gpu.DrawInstances(gpu.Buffers(*g.mesh), g.first + g.casterOnly.size(), count, _stats.drawCalls);
        _stats.instancesDrawn += static_cast<int>(count);
    }
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Blended surfaces are still tested against the opaque depth but write none, so one does not
    // hide another drawn after it. The recorded lines and quads below are drawn under the same
    // setting.
    glDepthMask(GL_FALSE);
    for (const Gpu::Group& g : gpu.groups) {
        if (!g.transparent)
            continue;
        glUniform1f(u.unlit, g.unlit ? 1.0f : 0.0f);
        glUniform1f(u.soft, g.soft ? 1.0f : 0.0f);
        gpu.DrawInstances(gpu.Buffers(*g.mesh), g.first, g.sorted.size(), _stats.drawCalls);
        _stats.instancesDrawn += static_cast<int>(g.sorted.size());
    }

    // Hooks on the camera's object draw now, then everything given to GL this frame.
    for (const auto& component : camera->Owner().Components())
        if (auto* hook = dynamic_cast<CameraPostRender*>(component.get())) {
            // A hook that is no Behaviour has no enabled state to ask for and is run regardless.
            // The hooks come before the batches are read, so what they record is drawn in this
            // frame.
            auto* behaviour = dynamic_cast<Behaviour*>(component.get());
            if (!behaviour || behaviour->IsActiveAndEnabled())
                hook->OnPostRender(*camera);
        }

    gpu.immediate.clear();
    struct Range {
        GLenum mode;
        bool depthTest;
        GLint first;
        GLsizei count;
    };
    // One entry per batch, in recorded order, because mode and depth test can change between
    // batches while the vertices share one upload.
    std::vector<Range> ranges;
    const auto& source = GL::Vertices();
    for (const GL::Batch& b : GL::Batches()) {
        const GLint first = static_cast<GLint>(gpu.immediate.size());
        if (b.mode == GL::LINES) {
            gpu.immediate.insert(gpu.immediate.end(), source.begin() + b.first, source.begin() + b.first + b.count);
        } else {
            // ES has no quads, so corners 0 1 2 3 become the triangles 0 1 2 and 0 2 3. A batch of
            // 10 vertices gives two quads, hence 12 vertices, and the 2 left over are ignored.
            for (std::uint32_t q = b.first; q + 3 < b.first + b.count + 0u; q += 4)
                for (std::uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u})
                    gpu.immediate.push_back(source[q + k]);
        }
        ranges.push_back({b.mode == GL::LINES ? GLenum(GL_LINES) : GLenum(GL_TRIANGLES), b.depthTest, first,
            static_cast<GLsizei>(gpu.immediate.size()) - first});
    }
    // Only now, because `source` refers to the recorded vertices themselves and they have just
    // been copied.
    GL::Clear();
    if (!ranges.empty()) {
        glUseProgram(gpu.lineProgram);
        glUniformMatrix4fv(gpu.lineViewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
        glBindVertexArray(gpu.lineVao);
        glBindBuffer(GL_ARRAY_BUFFER, gpu.lineBuffer);
        StreamBufferData(GL_ARRAY_BUFFER, gpu.immediate.size() * sizeof(GL::ColoredVertex), gpu.immediate.data());
        // Recorded quads may wind either way, so both sides are drawn.
        glDisable(GL_CULL_FACE);
        for (const Range& r : ranges) {
            if (r.depthTest) {
                glEnable(GL_DEPTH_TEST);
                // Less-or-equal lets a line that lies at exactly the depth of a surface show on
                // it.
                glDepthFunc(GL_LEQUAL);
            } else {
                glDisable(GL_DEPTH_TEST);
            }
            glDrawArrays(r.mode, r.first, r.count);
            ++_stats.drawCalls;
        }
        _stats.immediateVertices = static_cast<int>(gpu.immediate.size());
    }

    glBindVertexArray(0);
    glUseProgram(0);
    // From here on the state is set for the overlays: blended, without depth test or culling, and
    // with GL's default winding. The depth mask has to be given back after the blended passes.
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    _stats.overlayDrawCalls = PaintOverlays(_width, _height);
    // Overlay calls appear both on their own and in the total.
    _stats.drawCalls += _stats.overlayDrawCalls;
}

}  // namespace platform
