#pragma once

// The GLSL ES 3.00 sources of the UI painter's shader; the painter includes this (and the start-up benchmark,
// which compiles the same shaders in a bare program for its baseline).

namespace platform::ui_shaders {

inline constexpr const char* VERTEX_SHADER = R"(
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
inline constexpr const char* FRAGMENT_SHADER = R"(
precision mediump float;
uniform sampler2D uAtlas;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() {
    fragColor = texture(uAtlas, vUv) * vColor;
}
)";

}  // namespace platform::ui_shaders
