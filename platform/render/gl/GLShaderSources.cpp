/*
 * Keeps the GLSL text of the built-in shaders as string constants and hands it out as vertex and
 * fragment pairs; compiling and linking are left to the caller. BuiltinShaderSource picks a pair
 * by shader and pass, BuiltinShaderVariantSource diverts only the water to its depth variant, and
 * the sky, lightmapped and marker pairs have functions of their own. Shared pieces are macros,
 * pasted in as adjacent string literals, while the two water fragments are joined at run time from
 * one body. Within a pair the stages meet by name, so an "out" renamed in a vertex source must be
 * renamed in each fragment that reads it.
 */
#include "platform/render/gl/GLShaderSources.h"

#include <string>

namespace {

// Scene geometry: position, normal, uv, colour. Fog by distance from the eye. The lightmap
// vertex shader below is this one with a second uv set, so both take their inputs, outputs and
// transforms from here.
#define GR_SCENE_VERTEX_DECLARATIONS                                                                         \
    "layout(location = 0) in vec3 aPosition;\n"                                                              \
    "layout(location = 1) in vec3 aNormal;\n"                                                                \
    "layout(location = 2) in vec2 aUV;\n"                                                                    \
    "layout(location = 3) in vec4 aColor;\n"                                                                 \
    "uniform mat4 uModel;\n"                                                                                 \
    "uniform mat4 uView;\n"                                                                                  \
    "uniform mat4 uProj;\n"                                                                                  \
    "uniform vec4 uMainTexST;\n"                                                                             \
    "out vec3 vNormal;\n"                                                                                    \
    "out vec2 vUV;\n"                                                                                        \
    "out vec4 vColor;\n"                                                                                     \
    "out float vEyeDistance;\n"

// Goes inside main() after the declarations above, and leaves "world" and "eye" as locals for the
// lines that follow it: kGhostVertex reads "world". vEyeDistance is the straight distance to the
// eye, not the depth along the view axis, so fog on a point does not change when the camera only
// turns. uMainTexST is scale in xy, offset in zw: with (2, 2, 0.5, 0), uv (0.25, 0.5) becomes (1,
// 1).
#define GR_SCENE_VERTEX_BODY                                                                                 \
    "    vec4 world = uModel * vec4(aPosition, 1.0);\n"                                                      \
    "    vec4 eye = uView * world;\n"                                                                        \
    "    vNormal = mat3(uModel) * aNormal;\n"                                                                \
    "    vUV = aUV * uMainTexST.xy + uMainTexST.zw;\n"                                                       \
    "    vColor = aColor;\n"                                                                                 \
    "    vEyeDistance = length(eye.xyz);\n"                                                                  \
    "    gl_Position = uProj * eye;\n"

// The version line must come before any other GLSL, so the macros carry none and each source
// starts with its own. This one stage serves six of the fragments below; a fragment may ignore
// outputs it does not need, but cannot read one that is not written here.
constexpr const char* kSceneVertex =
    "#version 330 core\n" GR_SCENE_VERTEX_DECLARATIONS "void main() {\n" GR_SCENE_VERTEX_BODY "}\n";

// The factor is 1 up to the start distance and 0 from the end on: with start 10 and end 50, a
// point at 20 gives (50 - 20) / 40 = 0.75, three quarters its own colour and one quarter fog. The
// max() avoids dividing by zero when start and end are equal. Only rgb goes through it; callers
// carry alpha past it. The newline after the GLSL comment has to stay, or the comment would
// swallow the function.
#define GR_FOG_GLSL                                                                                          \
    "uniform vec4 uFogColor;\n"                                                                              \
    "uniform vec3 uFog; // start, end, on\n"                                                                 \
    "vec3 ApplyFog(vec3 c, float d) {\n"                                                                     \
    "    if (uFog.z < 0.5) return c;\n"                                                                      \
    "    float f = clamp((uFog.y - d) / max(uFog.y - uFog.x, 1e-4), 0.0, 1.0);\n"                            \
    "    return mix(uFogColor.rgb, c, f);\n"                                                                 \
    "}\n"

// uLightDir points the way the light travels, hence the minus, and is used as it comes, so it has
// to be of unit length. The normal is normalised again because interpolation across a triangle
// shortens it. With ambient 0.2, light 0.8 and a surface turned 60 degrees from the light, the
// factor is 0.2 + 0.8 * 0.5 = 0.6.
constexpr const char* kLitFragment =
    "#version 330 core\n"
    "in vec3 vNormal; in vec2 vUV; in vec4 vColor; in float vEyeDistance;\n"
    "uniform vec4 _Color; uniform sampler2D _MainTex;\n"
    "uniform vec3 uLightDir; uniform vec3 uLightColor; uniform vec3 uAmbient;\n"
    "out vec4 fragColor;\n" GR_FOG_GLSL "void main() {\n"
    "    vec4 albedo = _Color * texture(_MainTex, vUV) * vColor;\n"
    "    vec3 n = normalize(vNormal);\n"
    "    float diffuse = max(dot(n, -uLightDir), 0.0);\n"
    "    vec3 c = albedo.rgb * (uAmbient + uLightColor * diffuse);\n"
    "    fragColor = vec4(ApplyFog(c, vEyeDistance), albedo.a);\n"
    "}\n";

// Lit with baked light: the lightmap, read through the renderer's second uv set, takes the place
// of the realtime sun and ambient. Maps hold light halved, so baked light may reach twice white.
constexpr const char* kLightmapVertex =
    "#version 330 core\n" GR_SCENE_VERTEX_DECLARATIONS "layout(location = 4) in vec2 aUV2;\n"
    "uniform vec4 uLightmapST;\n"
    "out vec2 vUV2;\n"
    "void main() {\n" GR_SCENE_VERTEX_BODY "    vUV2 = aUV2 * uLightmapST.xy + uLightmapST.zw;\n"
    "}\n";

// The 2.0 undoes the halving: a texel of 0.5 leaves the albedo as it is, 1.0 doubles it. Lighting
// does not touch alpha. vUV2 is written only by kLightmapVertex, so this fragment does not link
// with kSceneVertex.
constexpr const char* kLitLightmapFragment =
    "#version 330 core\n"
    "in vec3 vNormal; in vec2 vUV; in vec2 vUV2; in vec4 vColor; in float vEyeDistance;\n"
    "uniform vec4 _Color; uniform sampler2D _MainTex; uniform sampler2D _Lightmap;\n"
    "out vec4 fragColor;\n" GR_FOG_GLSL "void main() {\n"
    "    vec4 albedo = _Color * texture(_MainTex, vUV) * vColor;\n"
    "    vec3 c = albedo.rgb * texture(_Lightmap, vUV2).rgb * 2.0;\n"
    "    fragColor = vec4(ApplyFog(c, vEyeDistance), albedo.a);\n"
    "}\n";

// Vertex colour is left out of the product, unlike in kLitFragment, so colours stored in a mesh
// have no effect here. Fog still applies.
constexpr const char* kUnlitFragment =
    "#version 330 core\n"
    "in vec3 vNormal; in vec2 vUV; in vec4 vColor; in float vEyeDistance;\n"
    "uniform vec4 _Color; uniform sampler2D _MainTex;\n"
    "out vec4 fragColor;\n" GR_FOG_GLSL "void main() {\n"
    "    vec4 c = _Color * texture(_MainTex, vUV);\n"
    "    fragColor = vec4(ApplyFog(c.rgb, vEyeDistance), c.a);\n"
    "}\n";

// Samples no texture, so none has to be bound; the vertex alpha scales the material's alpha as
// well as its colour.
constexpr const char* kVertexColorFragment =
    "#version 330 core\n"
    "in vec3 vNormal; in vec2 vUV; in vec4 vColor; in float vEyeDistance;\n"
    "uniform vec4 _Color;\n"
    "out vec4 fragColor;\n" GR_FOG_GLSL "void main() {\n"
    "    vec4 c = _Color * vColor;\n"
    "    fragColor = vec4(ApplyFog(c.rgb, vEyeDistance), c.a);\n"
    "}\n";

// The ghost car: a see-through tint of the body with a bright rim where the surface turns away
// from the eye, lit a little so its shape still reads. _Color is the body's tint (its alpha the
// body's opacity), _RimColor the rim's (its alpha the rim's opacity), _RimPower how thin the rim is.
constexpr const char* kGhostVertex = "#version 330 core\n" GR_SCENE_VERTEX_DECLARATIONS "out vec3 vWorld;\n"
                                     "void main() {\n" GR_SCENE_VERTEX_BODY "    vWorld = world.xyz;\n"
                                     "}\n";

// abs() gives faces seen from behind the same rim as those seen from the front. The clamp keeps
// rounding from pushing the base of pow() below zero, where its result is undefined, and the
// exponent is held at 0.1 or more. With dot 0.5 and _RimPower 2 the rim is 0.25, so a body alpha
// of 0.3 and a rim alpha of 0.9 mix to 0.45. Light only ranges from 0.75 to 1, and vertex colour
// counts for a quarter: a black vertex still keeps 0.75 of the tint.
constexpr const char* kGhostFragment =
    "#version 330 core\n"
    "in vec3 vNormal; in vec2 vUV; in vec4 vColor; in float vEyeDistance; in vec3 vWorld;\n"
    "uniform vec4 _Color; uniform vec4 _RimColor; uniform float _RimPower;\n"
    "uniform vec3 uLightDir; uniform vec3 uCameraPos;\n"
    "out vec4 fragColor;\n" GR_FOG_GLSL "void main() {\n"
    "    vec3 n = normalize(vNormal);\n"
    "    vec3 v = normalize(uCameraPos - vWorld);\n"
    "    float rim = pow(1.0 - clamp(abs(dot(n, v)), 0.0, 1.0), max(_RimPower, 0.1));\n"
    "    float light = 0.75 + 0.25 * max(dot(n, -uLightDir), 0.0);\n"
    "    vec3 body = _Color.rgb * mix(vec3(1.0), vColor.rgb, 0.25) * light;\n"
    "    vec3 c = mix(body, _RimColor.rgb, rim);\n"
    "    float a = mix(_Color.a, _RimColor.a, rim);\n"
    "    fragColor = vec4(ApplyFog(c, vEyeDistance), a);\n"
    "}\n";

// Sprites and particles: texture times vertex colour, no lighting, no fog.
constexpr const char* kSpriteFragment = R"(#version 330 core
in vec3 vNormal; in vec2 vUV; in vec4 vColor; in float vEyeDistance;
uniform vec4 _Color; uniform sampler2D _MainTex;
uniform float _AlphaClip; // 0 keeps everything; the UI raises it to cut mask shapes
out vec4 fragColor;
void main() {
    vec4 c = _Color * texture(_MainTex, vUV) * vColor;
    if (c.a < _AlphaClip) discard;
    fragColor = c;
}
)";

// Distance-field glyphs: 0.5 in the atlas is the outline; the edge stays one pixel wide at any scale.
constexpr const char* kTextFragment = R"(#version 330 core
in vec3 vNormal; in vec2 vUV; in vec4 vColor; in float vEyeDistance;
uniform vec4 _Color; uniform sampler2D _MainTex;
uniform float _Dilate; // moves the outline outwards: bold without a second atlas
out vec4 fragColor;
void main() {
    float d = texture(_MainTex, vUV).a;
    float w = max(fwidth(d) * 0.75, 1e-4);
    float edge = 0.5 - _Dilate;
    float a = smoothstep(edge - w, edge + w, d);
    vec4 c = _Color * vColor;
    fragColor = vec4(c.rgb, c.a * a);
}
)";

// Writes alpha 1 wherever geometry lands, and alpha is the channel kProjectorFragment reads from
// _ShadowTex. Material colour and texture are not consulted, so transparent parts of a texture
// cast as solid.
constexpr const char* kShadowCasterFragment = R"(#version 330 core
out vec4 fragColor;
void main() { fragColor = vec4(0.0, 0.0, 0.0, 1.0); }
)";

// Projects _ShadowTex along the projector's view and darkens what it lands on by its alpha.
constexpr const char* kProjectorVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uView;
uniform mat4 uProj;
uniform mat4 uProjector;
out vec4 vProj;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vProj = uProjector * world;
    gl_Position = uProj * (uView * world);
}
)";

// The divide by w is done per fragment because the divided position does not vary linearly over a
// triangle under a perspective projector. Anything outside the projector's -1 to 1 box is dropped,
// in depth as well as sideways; otherwise the texture's wrap mode would spread the shadow past its
// edge. Inside, p.x = 0.5 reads the texture at 0.75. Texture alpha 1, strength 0.6 and colour
// alpha 0.5 give an output alpha of 0.3, which darkens only if the pass is alpha blended.
constexpr const char* kProjectorFragment = R"(#version 330 core
in vec4 vProj;
uniform sampler2D _ShadowTex;
uniform vec4 _Color;
uniform float _ShadowStrength;
out vec4 fragColor;
void main() {
    vec3 p = vProj.xyz / vProj.w;
    if (any(greaterThan(abs(p), vec3(1.0)))) discard;
    float s = texture(_ShadowTex, p.xy * 0.5 + 0.5).a * _ShadowStrength;
    // A shadow darkens: black, as strong as the texture's alpha (times the colour's alpha).
    fragColor = vec4(0.0, 0.0, 0.0, s * _Color.a);
}
)";

// Full-screen passes: one triangle covering the viewport, no vertex buffer.
constexpr const char* kFullscreenVertex = R"(#version 330 core
out vec2 vUV;
void main() {
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    vUV = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// For vertices 0, 1 and 2, kFullscreenVertex makes uv (0,0), (2,0) and (0,2) at positions (-1,-1),
// (3,-1) and (-1,3). The parts beyond the viewport are clipped, so the uv read here stays within 0
// to 1 and the copy is one to one when both sizes match.
constexpr const char* kCopyFragment = R"(#version 330 core
in vec2 vUV;
uniform sampler2D _MainTex;
out vec4 fragColor;
void main() { fragColor = texture(_MainTex, vUV); }
)";

// Downsample: four bilinear taps around each output pixel.
constexpr const char* kBlurDownFragment = R"(#version 330 core
in vec2 vUV;
uniform sampler2D _MainTex;
uniform vec4 _MainTex_TexelSize;
uniform float _DownSampleValue;
out vec4 fragColor;
void main() {
    vec2 o = _MainTex_TexelSize.xy * 0.5 * max(_DownSampleValue, 1.0);
    fragColor = 0.25 * (texture(_MainTex, vUV + vec2(o.x, o.y)) + texture(_MainTex, vUV + vec2(-o.x, o.y)) +
                        texture(_MainTex, vUV + vec2(o.x, -o.y)) + texture(_MainTex, vUV + vec2(-o.x, -o.y)));
}
)";

// dirExpr must be a string literal, since it is pasted between others. Seven taps: the centre and
// three on each side, spaced by _DownSampleValue texels, so a value of 2 reads 2, 4 and 6 texels
// away. The weights add up to 0.324 + 2 * 0.338 = 1; the division keeps brightness steady if they
// are retuned. At 0 all taps fall on the same spot and the image passes through unblurred.
#define GR_GAUSS_GLSL(dirExpr)                                                                               \
    "#version 330 core\n"                                                                                    \
    "in vec2 vUV;\n"                                                                                         \
    "uniform sampler2D _MainTex;\n"                                                                          \
    "uniform vec4 _MainTex_TexelSize;\n"                                                                     \
    "uniform float _DownSampleValue;\n"                                                                      \
    "out vec4 fragColor;\n"                                                                                  \
    "const float w[4] = float[](0.324, 0.232, 0.0855, 0.0205);\n"                                            \
    "void main() {\n"                                                                                        \
    "    vec2 step = " dirExpr " * _MainTex_TexelSize.xy * max(_DownSampleValue, 0.0);\n"                    \
    "    vec4 c = texture(_MainTex, vUV) * w[0];\n"                                                          \
    "    for (int i = 1; i < 4; ++i)\n"                                                                      \
    "        c += (texture(_MainTex, vUV + step * float(i)) + texture(_MainTex, vUV - step * float(i))) * "  \
    "w[i];\n"                                                                                                \
    "    fragColor = c / (w[0] + 2.0 * (w[1] + w[2] + w[3]));\n"                                             \
    "}\n"

// Pass 1 of RapidBlur. The kernel splits by axis, so this pass and the horizontal one, the second
// reading the first's result, give a 7 by 7 blur for 14 taps instead of 49.
constexpr const char* kBlurVerticalFragment = GR_GAUSS_GLSL("vec2(0.0, 1.0)");
// Pass 2 of RapidBlur, the same kernel along x.
constexpr const char* kBlurHorizontalFragment = GR_GAUSS_GLSL("vec2(1.0, 0.0)");

// The order matters: saturation first, then contrast about mid grey, then tint, and the clamp last
// so that earlier steps may overshoot. Contrast 1.5 moves 0.8 to 0.95 and 0.2 to 0.05. Saturation
// 1, contrast 1 and a white tint leave the image unchanged. Grade() in kFxaaGradeFragment repeats
// this arithmetic, so change both together or the separate and combined passes will differ.
constexpr const char* kGradeFragment = R"(#version 330 core
in vec2 vUV;
uniform sampler2D _MainTex;
uniform float _Saturation;
uniform float _Contrast;
uniform vec4 _Tint;
out vec4 fragColor;
void main() {
    vec4 c = texture(_MainTex, vUV);
    float l = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    vec3 g = mix(vec3(l), c.rgb, _Saturation);
    g = (g - 0.5) * _Contrast + 0.5;
    fragColor = vec4(clamp(g * _Tint.rgb, 0.0, 1.0), c.a);
}
)";

// FXAA in the spirit of the console version: blend along the local edge where luma contrast is high.
constexpr const char* kFxaaFragment = R"(#version 330 core
in vec2 vUV;
uniform sampler2D _MainTex;
uniform vec4 _MainTex_TexelSize;
out vec4 fragColor;
float Luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
    vec2 t = _MainTex_TexelSize.xy;
    vec4 centre = texture(_MainTex, vUV);
    float lM = Luma(centre.rgb);
    float lNW = Luma(texture(_MainTex, vUV + vec2(-t.x, t.y)).rgb);
    float lNE = Luma(texture(_MainTex, vUV + vec2(t.x, t.y)).rgb);
    float lSW = Luma(texture(_MainTex, vUV + vec2(-t.x, -t.y)).rgb);
    float lSE = Luma(texture(_MainTex, vUV + vec2(t.x, -t.y)).rgb);
    float lMin = min(lM, min(min(lNW, lNE), min(lSW, lSE)));
    float lMax = max(lM, max(max(lNW, lNE), max(lSW, lSE)));
    if (lMax - lMin < max(0.0312, lMax * 0.125)) { fragColor = centre; return; }
    vec2 dir = vec2(-((lNW + lNE) - (lSW + lSE)), (lNW + lSW) - (lNE + lSE));
    float reduce = max((lNW + lNE + lSW + lSE) * 0.25 * 0.125, 1.0 / 128.0);
    float rcpMin = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
    dir = clamp(dir * rcpMin, vec2(-8.0), vec2(8.0)) * t;
    vec3 a = 0.5 * (texture(_MainTex, vUV + dir * (1.0 / 3.0 - 0.5)).rgb +
                    texture(_MainTex, vUV + dir * (2.0 / 3.0 - 0.5)).rgb);
    vec3 b = a * 0.5 + 0.25 * (texture(_MainTex, vUV - dir * 0.5).rgb + texture(_MainTex, vUV + dir * 0.5).rgb);
    float lB = Luma(b);
    fragColor = vec4((lB < lMin || lB > lMax) ? a : b, centre.a);
}
)";

// Both in one pass: FXAA finds and blends the edges, then the result is graded once. The four
// diagonal neighbours sit on texel centres, read without filtering.
constexpr const char* kFxaaGradeFragment = R"(#version 330 core
in vec2 vUV;
uniform sampler2D _MainTex;
uniform vec4 _MainTex_TexelSize;
uniform float _Saturation;
uniform float _Contrast;
uniform vec4 _Tint;
out vec4 fragColor;
float Luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
vec3 Grade(vec3 c) {
    vec3 g = (mix(vec3(Luma(c)), c, _Saturation) - 0.5) * _Contrast + 0.5;
    return clamp(g * _Tint.rgb, 0.0, 1.0);
}
void main() {
    vec2 t = _MainTex_TexelSize.xy;
    ivec2 hi = textureSize(_MainTex, 0) - 1;
    ivec2 p = clamp(ivec2(vUV * _MainTex_TexelSize.zw), ivec2(0), hi);
    vec4 centre = texelFetch(_MainTex, p, 0);
    float lM = Luma(centre.rgb);
    float lNW = Luma(texelFetch(_MainTex, clamp(p + ivec2(-1, 1), ivec2(0), hi), 0).rgb);
    float lNE = Luma(texelFetch(_MainTex, clamp(p + ivec2(1, 1), ivec2(0), hi), 0).rgb);
    float lSW = Luma(texelFetch(_MainTex, clamp(p + ivec2(-1, -1), ivec2(0), hi), 0).rgb);
    float lSE = Luma(texelFetch(_MainTex, clamp(p + ivec2(1, -1), ivec2(0), hi), 0).rgb);
    float lMin = min(lM, min(min(lNW, lNE), min(lSW, lSE)));
    float lMax = max(lM, max(max(lNW, lNE), max(lSW, lSE)));
    if (lMax - lMin < max(0.0312, lMax * 0.125)) { fragColor = vec4(Grade(centre.rgb), centre.a); return; }
    vec2 dir = vec2(-((lNW + lNE) - (lSW + lSE)), (lNW + lSW) - (lNE + lSE));
    float reduce = max((lNW + lNE + lSW + lSE) * 0.25 * 0.125, 1.0 / 128.0);
    float rcpMin = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
    dir = clamp(dir * rcpMin, vec2(-8.0), vec2(8.0)) * t;
    vec3 a = 0.5 * (texture(_MainTex, vUV + dir * (1.0 / 3.0 - 0.5)).rgb +
                    texture(_MainTex, vUV + dir * (2.0 / 3.0 - 0.5)).rgb);
    vec3 b = a * 0.5 + 0.25 * (texture(_MainTex, vUV - dir * 0.5).rgb + texture(_MainTex, vUV + dir * 0.5).rgb);
    float lB = Luma(b);
    fragColor = vec4(Grade((lB < lMin || lB > lMax) ? a : b), centre.a);
}
)";

// Blends by height on the screen, not by view direction, so tilting the camera does not move the
// gradient. The full-screen triangle sits at clip depth 0, the middle of the range, so draw order
// or depth state has to put the sky behind the scene.
constexpr const char* kSkyFragment = R"(#version 330 core
in vec2 vUV;
uniform vec4 uSkyTop;
uniform vec4 uSkyBottom;
out vec4 fragColor;
void main() { fragColor = mix(uSkyBottom, uSkyTop, vUV.y); }
)";

} // namespace

// Only RapidBlur and PostProcess look at the pass; the other shaders return the same pair for any
// value.
GLShaderSource BuiltinShaderSource(BuiltinShader shader, int pass) {
    switch (shader) {
    case BuiltinShader::Lit:
        return {kSceneVertex, kLitFragment};
    case BuiltinShader::Unlit:
        return {kSceneVertex, kUnlitFragment};
    case BuiltinShader::VertexColor:
        return {kSceneVertex, kVertexColorFragment};
    // Both share a source. _AlphaClip is compared with the combined alpha, not the texture's
    // alone: texture 0.8 times vertex 0.5 is 0.4, which a clip of 0.5 cuts away.
    case BuiltinShader::Sprite:
    case BuiltinShader::Particle:
        return {kSceneVertex, kSpriteFragment};
    // The text fragment reads only the atlas's alpha. With _Dilate 0 a distance of 0.5 gives half
    // coverage; with 0.1 that point moves out to 0.4. The ramp's width follows the distance's
    // change per screen pixel, so it adapts to the drawn size.
    case BuiltinShader::Text:
        return {kSceneVertex, kTextFragment};
    case BuiltinShader::ShadowCaster:
        return {kSceneVertex, kShadowCasterFragment};
    case BuiltinShader::ProjectorShadow:
        return {kProjectorVertex, kProjectorFragment};
    // Pass 1 is vertical, 2 horizontal, and any other value, including a negative one, gives the
    // downsample. That one offsets its four taps by half a texel times _DownSampleValue, taken as
    // at least 1: a value of 2 reads one full texel to each side.
    case BuiltinShader::RapidBlur:
        return {kFullscreenVertex, pass == 1 ? kBlurVerticalFragment
                                             : (pass == 2 ? kBlurHorizontalFragment : kBlurDownFragment)};
    // Pass 0, or any unlisted value, only grades; pass 1 only smooths edges; pass 2 does both.
    // Edges count from a luma contrast of an eighth of the brightest sample, with a floor of
    // 0.0312: at 0.8 the limit is 0.1, so a contrast of 0.05 skips the blend, though pass 2 still
    // grades that pixel. The wider of the two blends is dropped for the narrower when its luma
    // leaves the range of the five samples, a sign that it reached across another edge.
    case BuiltinShader::PostProcess:
        return {kFullscreenVertex,
                pass == 2 ? kFxaaGradeFragment : (pass == 1 ? kFxaaFragment : kGradeFragment)};
    // Always the variant without depth, so this shader can be drawn when no camera depth texture
    // exists. The other one comes through BuiltinShaderVariantSource.
    case BuiltinShader::Water:
        return WaterShaderSource(false);
    case BuiltinShader::Ghost:
        return {kGhostVertex, kGhostFragment};
    // Both leave the switch for the copy pair below, as does a value that matches no case, so the
    // caller never receives null sources.
    case BuiltinShader::BlitCopy:
    case BuiltinShader::Count:
        break;
    }
    return {kFullscreenVertex, kCopyFragment};
}

// These two belong together: the fragment needs the vUV2 that only this vertex stage writes. The
// mesh must supply its second uv set at attribute location 4.
GLShaderSource LitLightmapShaderSource() {
    return {kLightmapVertex, kLitLightmapFragment};
}

// Draw it as three vertices. The positions come from gl_VertexID, so no attributes are read, but a
// core profile context still needs a vertex array object bound.
GLShaderSource SkyShaderSource() {
    return {kFullscreenVertex, kSkyFragment};
}

namespace {
// Editor markers: a solid sphere seen from anywhere is a disc, so each instance is a square of
// four corners (from gl_VertexID) facing the camera, cut round in the fragment stage. At least
// uMinPixelRadius pixels across its radius, so a marker never vanishes between pixels when the
// view is zoomed out.
constexpr const char* kGizmoSphereVertex = R"(#version 330 core
layout(location = 5) in vec4 aSphere; // centre, radius
layout(location = 6) in vec4 aInstanceColor;
uniform mat4 uView;
uniform mat4 uProj;
uniform float uViewportHeight;
uniform float uMinPixelRadius;
out vec2 vCorner;
out vec4 vColor;
void main() {
    vec2 corner = vec2((gl_VertexID & 1) != 0 ? 1.0 : -1.0, (gl_VertexID & 2) != 0 ? 1.0 : -1.0);
    vec4 eye = uView * vec4(aSphere.xyz, 1.0);
    float pixel = 2.0 * abs((uProj * eye).w) / (abs(uProj[1][1]) * max(uViewportHeight, 1.0));
    eye.xy += corner * max(aSphere.w, uMinPixelRadius * pixel);
    vCorner = corner;
    vColor = aInstanceColor;
    gl_Position = uProj * eye;
}
)";

// vCorner runs from -1 to 1 across the square, so a squared length above 1 lies outside the disc;
// the corners themselves reach 2. The colour is flat: no light or fog is applied.
constexpr const char* kGizmoSphereFragment = R"(#version 330 core
in vec2 vCorner;
in vec4 vColor;
uniform vec4 _Color;
out vec4 fragColor;
void main() {
    if (dot(vCorner, vCorner) > 1.0) discard;
    fragColor = _Color * vColor;
}
)";
} // namespace

// The vertex stage works out how large one pixel is at the marker's depth: with w = 10,
// uProj[1][1] = 1 and a 1000 pixel high viewport it is 2 * 10 / 1000 = 0.02 units, so a minimum of
// 3 pixels holds the radius at 0.06 or more. Under an orthographic projection w is 1 and the pixel
// size is the same at every depth. Corners are added in eye space, which is what keeps the square
// facing the camera.
GLShaderSource GizmoSphereShaderSource() {
    return {kGizmoSphereVertex, kGizmoSphereFragment};
}

// ---- Water ----------------------------------------------------------------------------------
// Kept apart from the scene shaders above. Two variants of one source: without "DEPTH_ON" a
// translucent surface with moving ripples, sky reflection and sun glints; with it the same surface
// also reads the camera's depth texture, works out how much water lies under each pixel and turns
// clear and foamy towards the shore, deep and opaque away from it.
namespace {

// Swell in the vertex stage (seen on meshes with enough vertices), world position for the ripples.
constexpr const char* kWaterVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uView;
uniform mat4 uProj;
uniform float uTime;
uniform float _WaveHeight;
out vec3 vWorld;
out vec4 vColor;
out float vEyeDistance;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    world.y += _WaveHeight * (0.6 * sin(world.z * 0.35 + uTime * 1.1) + 0.4 * sin(world.x * 0.8 - uTime * 1.7));
    vec4 eye = uView * world;
    vWorld = world.xyz;
    vColor = aColor;
    vEyeDistance = length(eye.xyz);
    gl_Position = uProj * eye;
}
)";

// Everything after the version line; each variant puts its own lines before it.
constexpr const char* kWaterFragmentBody = R"(in vec3 vWorld;
in vec4 vColor;
in float vEyeDistance;
uniform vec4 _Color;        // deep water; its alpha is how opaque deep water is
uniform vec4 _ShallowColor; // water over the shore
uniform vec4 _FoamColor;
uniform float _FoamDepth;   // metres of water under which the shore foams
uniform float _DepthFade;   // metres of water at which the deep colour is reached
uniform float _RippleScale; // ripples per metre
uniform float _Reflection;  // how much of the sky the surface mirrors
uniform float uTime;
uniform vec3 uCameraPos;
uniform mat4 uView;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec4 uSkyTop;
uniform vec4 uSkyBottom;
out vec4 fragColor;
)" GR_FOG_GLSL R"(
// Height of the ripples and its slope, from a few waves crossing at different angles.
vec2 RippleSlope(vec2 p, float t) {
    vec2 slope = vec2(0.0);
    const vec3 waves[4] = vec3[](vec3(1.0, 0.3, 1.3), vec3(-0.6, 1.0, 1.7), vec3(0.2, -1.0, 2.3), vec3(0.9, 0.8, 3.1));
    for (int i = 0; i < 4; ++i) {
        vec2 dir = normalize(waves[i].xy);
        float k = waves[i].z * _RippleScale;
        float a = 0.09 / waves[i].z;
        slope += dir * (a * k * cos(dot(dir, p) * k + t * (1.2 + 0.35 * float(i))));
    }
    return slope;
}
#ifdef DEPTH_ON
uniform sampler2D _CameraDepthTexture;
uniform vec4 uDepthParams; // near, far, 1 when orthographic
float EyeDepth(float d) {
    float n = uDepthParams.x, f = uDepthParams.y;
    if (uDepthParams.z > 0.5) return mix(n, f, d);
    return 2.0 * n * f / (f + n - (d * 2.0 - 1.0) * (f - n));
}
// Metres of water straight below this point of the surface, down to what the camera drew behind it.
float WaterBelow() {
    float scene = EyeDepth(texelFetch(_CameraDepthTexture, ivec2(gl_FragCoord.xy), 0).r);
    float surface = EyeDepth(gl_FragCoord.z);
    vec3 behind;
    if (uDepthParams.z > 0.5) {
        vec3 forward = -vec3(uView[0][2], uView[1][2], uView[2][2]);
        behind = forward * (scene - surface);
    } else {
        behind = (vWorld - uCameraPos) * (scene / max(surface, 1e-4) - 1.0);
    }
    return max(-behind.y, 0.0);
}
#endif
void main() {
    vec2 slope = RippleSlope(vWorld.xz, uTime);
    vec3 n = normalize(vec3(-slope.x, 1.0, -slope.y));
    vec3 toEye = normalize(uCameraPos - vWorld);
    float facing = max(dot(n, toEye), 0.0);
    float fresnel = 0.04 + 0.96 * pow(1.0 - facing, 5.0);
    vec3 r = reflect(-toEye, n);
    vec3 sky = mix(uSkyBottom.rgb, uSkyTop.rgb, clamp(r.y * 2.5, 0.0, 1.0));
    vec4 water = _Color;
#ifdef DEPTH_ON
    float below = WaterBelow();
    float deep = smoothstep(0.0, max(_DepthFade, 1e-3), below);
    water = mix(_ShallowColor, _Color, deep);
    // The very edge fades into the shore, so the surface meets it without a hard line.
    water.a *= smoothstep(0.0, 0.06, below);
#endif
    vec3 lit = water.rgb * (uAmbient + uLightColor * max(dot(n, -uLightDir), 0.0));
    vec3 c = mix(lit, sky, fresnel * _Reflection);
    float glint = pow(max(dot(reflect(uLightDir, n), toEye), 0.0), 90.0);
    c += uLightColor * glint * 0.8;
    float a = max(water.a, fresnel * _Reflection);
#ifdef DEPTH_ON
    // Foam: a line where the water meets the shore and a softer band that runs in towards it.
    float shore = 1.0 - clamp(below / max(_FoamDepth, 1e-3), 0.0, 1.0);
    float band = 0.5 + 0.5 * sin(shore * 10.0 - uTime * 1.6 + (slope.x + slope.y) * 6.0);
    float foam = clamp(smoothstep(0.72, 0.86, shore) + smoothstep(0.55, 0.85, band) * shore * shore, 0.0, 1.0);
    foam *= _FoamColor.a * smoothstep(0.0, 0.03, below);
    c = mix(c, _FoamColor.rgb, foam);
    a = max(a, foam);
#endif
    fragColor = vec4(ApplyFog(c, vEyeDistance), clamp(a + glint, 0.0, 1.0));
}
)";

} // namespace

// The pass is ignored for water, which has a single pair per variant.
GLShaderSource BuiltinShaderVariantSource(BuiltinShader shader, int pass) {
    return shader == BuiltinShader::Water ? WaterShaderSource(true) : BuiltinShaderSource(shader, pass);
}

// With depth, the shader finds the water under a pixel by extending the ray from the eye past the
// surface and taking its vertical part. Surface at eye depth 20, scene at 25 and the camera 10
// above the water give 10 * (25 / 20 - 1) = 2.5 metres. The depth texture is read by pixel
// position, so it must match the render target's size, and it must be filled before the water is
// drawn and without the water in it, or the depth below comes out as zero.
GLShaderSource WaterShaderSource(bool depth) {
    // Static because the returned struct holds bare pointers: a plain local string would be gone
    // by the time the caller read it. Both strings are built on the first call, whichever variant
    // is asked for, and not changed afterwards.
    static const std::string plain = std::string("#version 330 core\n") + kWaterFragmentBody;
    // The define has to stand after the version line and before the body, whose #ifdef blocks test
    // it. They check only that the name exists, so defining it as 0 would still turn depth on; the
    // plain variant leaves it out altogether.
    static const std::string withDepth =
        std::string("#version 330 core\n#define DEPTH_ON 1\n") + kWaterFragmentBody;
    // Both variants share the vertex stage, so the swell is identical; its two sines weigh 0.6 and
    // 0.4, which keeps it within _WaveHeight either way. In the fragment each ripple's amplitude
    // is divided by its frequency, so all four add the same peak slope, 0.09 * _RippleScale. For
    // the shore, _DepthFade 4 with 1 metre of water gives about 0.16 of the deep colour, and
    // _FoamDepth 0.5 with 0.1 metres gives shore = 0.8, about 0.61 foam from the shoreline term
    // alone.
    return {kWaterVertex, depth ? withDepth.c_str() : plain.c_str()};
}
