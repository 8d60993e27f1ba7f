/*
 * Holds shader text in pieces that must be joined before compiling: none of the strings has a
 * #version line, which has to come first. The lit and shadow vertex shaders also need
 * INSTANCE_INPUTS ahead of them, because they call its WorldPosition(). The line shaders stand
 * apart and declare their own attributes.
 */
#pragma once

// The GLSL ES 3.00 sources of the built-in shaders; only the renderer includes this.
//
// Instances carry the first three rows of their object-to-world matrix and their material colour. Normals
// go through the cofactor of that matrix, which is right for any scale (uniform or not) without an inverse.
// Colours arrive in sRGB; lighting and fog are worked out in linear light and written back as sRGB.

namespace platform::shaders {

// The matrix's fourth row is left out because it is 0, 0, 0, 1 for an affine transform; each dot
// product gives one world coordinate. The locations must match the renderer's vertex attribute
// setup.
inline constexpr const char* INSTANCE_INPUTS = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aRow0;
layout(location = 3) in vec4 aRow1;
layout(location = 4) in vec4 aRow2;
layout(location = 5) in vec4 aColor;
vec3 WorldPosition() {
    vec4 p = vec4(aPosition, 1.0);
    return vec3(dot(aRow0, p), dot(aRow1, p), dot(aRow2, p));
}
)";

// Rebuilds the matrix columns from the rows, since the cofactor is made of their cross products.
// Scale (2, 1, 1) turns the normal (1, 1, 0) into (1, 2, 0) before normalizing, which stays
// perpendicular to the stretched surface. The shadow lookup starts a little off the surface along
// the normal, so that a face does not shadow itself.
inline constexpr const char* LIT_VERTEX = R"(
uniform mat4 uViewProjection;
uniform mat4 uShadowMatrix;
uniform float uShadowNormalOffset;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec4 vShadow;
out vec2 vLocal;
void main() {
    vec3 world = WorldPosition();
    vLocal = aPosition.xy;
    vec3 c0 = vec3(aRow0.x, aRow1.x, aRow2.x);
    vec3 c1 = vec3(aRow0.y, aRow1.y, aRow2.y);
    vec3 c2 = vec3(aRow0.z, aRow1.z, aRow2.z);
    vec3 c12 = cross(c1, c2);
    vec3 n = mat3(c12, cross(c2, c0), cross(c0, c1)) * aNormal;
    // A mirroring scale turns the cofactor's normal inside out.
    n *= dot(c0, c12) < 0.0 ? -1.0 : 1.0;
    n = normalize(n);
    vWorld = world;
    vNormal = n;
    vColor = aColor;
    vShadow = uShadowMatrix * vec4(world + n * uShadowNormalOffset, 1.0);
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// Lit() averages nine depth comparisons, and points outside the shadow map count as lit. Shadow
// applies only where the surface faces the light; the wrapped part of the diffuse term fades to 0
// at facing -0.25. The shoulder works per channel: 1.2 becomes 0.8 + 0.4 / (1 + 0.4 * 2.5) = 1.0.
// Fog also covers unlit surfaces, and its 0.001 floor avoids a division by zero when the range is
// empty. The soft spot reaches zero at 0.5 from the quad's centre, so it expects corners at 0.5.
inline constexpr const char* LIT_FRAGMENT = R"(
precision highp float;
precision highp sampler2DShadow;
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec4 vShadow;
in vec2 vLocal;
uniform vec3 uLightDirection;  // towards the light
uniform vec3 uLightColor;      // linear, times the intensity
uniform vec3 uSkyColor;        // linear
uniform vec3 uGroundColor;     // linear
uniform vec3 uFogColor;        // linear
uniform vec2 uFogRange;
uniform float uFogEnabled;
uniform vec3 uCameraPosition;
uniform sampler2DShadow uShadowMap;
uniform float uShadowStrength;  // 0 when the light casts no shadow
uniform float uShadowTexel;
uniform float uUnlit;
uniform float uSoft;  // a particle's quad: a round spot, densest at its centre
out vec4 fragColor;

vec3 ToLinear(vec3 c) { return pow(max(c, vec3(0.0)), vec3(2.2)); }

float Lit() {
    vec3 p = vShadow.xyz / vShadow.w;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0)
        return 1.0;
    float lit = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
            lit += texture(uShadowMap, vec3(p.xy + vec2(float(x), float(y)) * uShadowTexel, p.z));
    return lit / 9.0;
}

void main() {
    vec3 albedo = ToLinear(vColor.rgb);
    vec3 color = albedo;
    if (uUnlit < 0.5) {
        vec3 n = normalize(vNormal);
        float facing = dot(n, uLightDirection);
        // Wrapped a little past the terminator: the soft light of an overcast snowy day.
        float diffuse = clamp(facing * 0.8 + 0.2, 0.0, 1.0);
        float shade = 1.0;
        if (uShadowStrength > 0.0 && facing > 0.0)
            shade = mix(1.0, Lit(), uShadowStrength);
        vec3 ambient = mix(uGroundColor, uSkyColor, n.y * 0.5 + 0.5);
        color = albedo * (ambient + uLightColor * diffuse * shade);
        // Keeps white snow from clipping flat: a gentle shoulder above 0.8.
        color = mix(color, vec3(0.8) + (color - vec3(0.8)) / (vec3(1.0) + (color - vec3(0.8)) * 2.5),
                    step(vec3(0.8), color));
    }
    if (uFogEnabled > 0.5) {
        float f = clamp((length(vWorld - uCameraPosition) - uFogRange.x) / max(uFogRange.y - uFogRange.x, 0.001),
                        0.0, 1.0);
        color = mix(color, uFogColor, f);
    }
    float alpha = vColor.a;
    if (uSoft > 0.5) {
        float r = length(vLocal) * 2.0;
        if (r >= 1.0)
            discard;
        float edge = 1.0 - r * r;
        alpha *= edge * edge * (0.6 + 0.4 * edge) * 1.35;
    }
    fragColor = vec4(pow(color, vec3(1.0 / 2.2)), min(alpha, 1.0));
}
)";

// Uses the same WorldPosition() as the lit pass, so that the depths in the map belong to the
// surfaces drawn later.
inline constexpr const char* SHADOW_VERTEX = R"(
uniform mat4 uLightViewProjection;
void main() {
    gl_Position = uLightViewProjection * vec4(WorldPosition(), 1.0);
}
)";

// Writes no colour: the depth of each fragment is stored without any shader output.
inline constexpr const char* SHADOW_FRAGMENT = R"(
precision mediump float;
void main() {}
)";

// Vertices are already in world space. Location 1 is the colour here but the normal in
// INSTANCE_INPUTS, so the two vertex layouts cannot be swapped.
inline constexpr const char* LINE_VERTEX = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProjection;
out vec4 vColor;
void main() {
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// Passes the colour through as given, with no conversion to linear light, shading or fog.
inline constexpr const char* LINE_FRAGMENT = R"(
precision mediump float;
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

}  // namespace platform::shaders
