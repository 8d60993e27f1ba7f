#include "platform/services/ad_placeholder.h"

#include <GLES3/gl3.h>

#include <cmath>
#include <numbers>
#include <string>

#include "platform/runtime/log.h"
#include "platform/services/local_ad_provider.h"

namespace platform {
namespace {

const char* VERTEX_SHADER = R"(#version 300 es
layout(location = 0) in vec2 position;
layout(location = 1) in vec4 color;
uniform vec2 screen;
out vec4 vColor;
void main() {
    vColor = color;
    gl_Position = vec4(position / screen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* FRAGMENT_SHADER = R"(#version 300 es
precision mediump float;
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// The program and buffers live as long as the process: the placeholder may outlive the GL context at shutdown,
// and deleting then would be a call without a context.
struct Pipeline {
    GLuint program = 0;
    GLuint vao = 0;
    GLuint vbo = 0;
    GLint screen = -1;
    bool failed = false;
};

GLuint Compile(GLenum kind, const char* source)
{
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[512] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        Log::Error(std::string("Ads: the placeholder's shader does not compile: ") + log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

Pipeline& GetPipeline()
{
    static Pipeline p;
    if (p.program || p.failed)
        return p;
    const GLuint vs = Compile(GL_VERTEX_SHADER, VERTEX_SHADER);
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, FRAGMENT_SHADER);
    if (!vs || !fs) {
        p.failed = true;
        return p;
    }
    p.program = glCreateProgram();
    glAttachShader(p.program, vs);
    glAttachShader(p.program, fs);
    glLinkProgram(p.program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    p.screen = glGetUniformLocation(p.program, "screen");
    glGenVertexArrays(1, &p.vao);
    glGenBuffers(1, &p.vbo);
    return p;
}

// Segments a..g of a seven-segment digit, in the usual order (top, top right, bottom right, bottom,
// bottom left, top left, middle).
constexpr unsigned char SEGMENTS[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

}  // namespace

AdPlaceholder::AdPlaceholder(const LocalAdProvider& provider) : _provider(provider) {}

AdPlaceholder::~AdPlaceholder() { RemoveOverlayPainter(*this); }

void AdPlaceholder::Open()
{
    _open = true;
    AddOverlayPainter(*this, OVERLAY_ORDER);
}

void AdPlaceholder::CloseView()
{
    _open = false;
    RemoveOverlayPainter(*this);
}

void AdPlaceholder::Quad(glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec2 d, glm::vec4 color)
{
    for (glm::vec2 p : {a, b, c, a, c, d})
        _vertices.push_back({p, color});
}

void AdPlaceholder::Rect(glm::vec2 min, glm::vec2 max, glm::vec4 color)
{
    Quad(min, {max.x, min.y}, max, {min.x, max.y}, color);
}

void AdPlaceholder::Disc(glm::vec2 center, float radius, glm::vec4 color)
{
    constexpr int SIDES = 32;
    for (int i = 0; i < SIDES; ++i) {
        const float a0 = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / SIDES;
        const float a1 = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i + 1) / SIDES;
        _vertices.push_back({center, color});
        _vertices.push_back({center + radius * glm::vec2(std::cos(a0), std::sin(a0)), color});
        _vertices.push_back({center + radius * glm::vec2(std::cos(a1), std::sin(a1)), color});
    }
}

void AdPlaceholder::Digit(int digit, glm::vec2 o, float h, glm::vec4 color)
{
    const float w = h * 0.55f, t = h * 0.12f, half = h * 0.5f;
    const unsigned char s = SEGMENTS[digit % 10];
    if (s & 0x01) Rect({o.x, o.y + h - t}, {o.x + w, o.y + h}, color);
    if (s & 0x02) Rect({o.x + w - t, o.y + half}, {o.x + w, o.y + h}, color);
    if (s & 0x04) Rect({o.x + w - t, o.y}, {o.x + w, o.y + half}, color);
    if (s & 0x08) Rect({o.x, o.y}, {o.x + w, o.y + t}, color);
    if (s & 0x10) Rect({o.x, o.y}, {o.x + t, o.y + half}, color);
    if (s & 0x20) Rect({o.x, o.y + half}, {o.x + t, o.y + h}, color);
    if (s & 0x40) Rect({o.x, o.y + half - t / 2}, {o.x + w, o.y + half + t / 2}, color);
}

void AdPlaceholder::PaintOverlay(int width, int height)
{
    if (!_open || !_provider.IsShowing())
        return;
    Pipeline& p = GetPipeline();
    if (p.failed)
        return;

    _vertices.clear();
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    const glm::vec4 white(1, 1, 1, 1);
    Rect({0, 0}, {w, h}, {0.05f, 0.06f, 0.09f, 1.0f});

    // The picture: a 16:9 panel whose colour drifts with the time left, so it reads as something playing.
    const float total = std::max(0.001f, _provider.Settings().videoSeconds);
    const float remaining = _provider.RemainingSeconds();
    const float pw = w * 0.86f, ph = pw * 9.0f / 16.0f;
    const glm::vec2 pmin((w - pw) / 2, (h - ph) / 2), pmax = pmin + glm::vec2(pw, ph);
    const float phase = remaining * 1.3f;
    const glm::vec4 tint(0.35f + 0.25f * std::sin(phase), 0.35f + 0.25f * std::sin(phase + 2.1f),
        0.45f + 0.25f * std::sin(phase + 4.2f), 1.0f);
    Rect(pmin, pmax, tint);
    Rect(pmin, {pmax.x, pmin.y + ph * 0.35f}, tint * glm::vec4(0.7f, 0.7f, 0.7f, 1.0f));

    // Seconds left, centred on the picture; a watched video shows 0.
    const int seconds = static_cast<int>(std::ceil(remaining));
    const std::string digits = std::to_string(seconds);
    const float dh = ph * 0.45f, dw = dh * 0.55f, gap = dh * 0.2f;
    const float all = static_cast<float>(digits.size()) * dw + static_cast<float>(digits.size() - 1) * gap;
    float x = (w - all) / 2;
    for (char c : digits) {
        Digit(c - '0', {x, (h - dh) / 2}, dh, white);
        x += dw + gap;
    }

    // The time watched.
    const float watched = 1.0f - remaining / total;
    const glm::vec2 bmin(pmin.x, pmin.y - h * 0.03f), bmax(pmax.x, pmin.y - h * 0.02f);
    Rect(bmin, bmax, {0.25f, 0.25f, 0.28f, 1.0f});
    Rect(bmin, {bmin.x + (bmax.x - bmin.x) * watched, bmax.y},
        watched >= 1.0f ? glm::vec4(0.3f, 0.85f, 0.4f, 1.0f) : white);

    // The close button: a disc with a cross.
    const LocalAdProvider::Rect close = LocalAdProvider::CloseButton(width, height);
    const glm::vec2 c = close.Center();
    const float r = (close.max.x - close.min.x) / 2;
    Disc(c, r, {0.22f, 0.23f, 0.27f, 0.95f});
    const float arm = r * 0.5f, thick = r * 0.09f;
    const glm::vec2 d1 = glm::normalize(glm::vec2(1, 1)), d2 = glm::normalize(glm::vec2(1, -1));
    for (auto [along, across] : {std::pair{d1, d2}, std::pair{d2, d1}})
        Quad(c - along * arm - across * thick, c + along * arm - across * thick, c + along * arm + across * thick,
            c - along * arm + across * thick, white);

    glUseProgram(p.program);
    glUniform2f(p.screen, w, h);
    glBindVertexArray(p.vao);
    glBindBuffer(GL_ARRAY_BUFFER, p.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_vertices.size() * sizeof(Vertex)), _vertices.data(),
        GL_STREAM_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, color)));
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(_vertices.size()));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

}  // namespace platform
