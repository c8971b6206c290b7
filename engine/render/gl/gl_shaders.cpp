/*
 * Holds the GLSL text for the world, its shadow map, the sky and the interface, and puts together
 * the source a driver can compile. A table pairs each shader body with its stage and, where one
 * text serves several programs, a list of define blocks. A caller finds an entry by name, picks
 * one of its blocks by index and gets back the version line, the defines and the body joined. Both
 * stages of a program need the block of the same index, because under POINTS the vertex shader
 * writes varyings that the fragment shader reads. The table is read-only once static
 * initialisation has filled it.
 */
#include "engine/render/gl/gl_shaders.h"

#include <stdexcept>

namespace engine::gl {

namespace {

// The world: meshes (placed in world space by the backend) lit by one directional light with a shadow
// map, ambient light from the sky, a fill light, up to four point lights, a procedural pattern in the
// object's own metres, and distance fog. Whatever is the same all over a flat face, or changes linearly
// across it, is worked out at the corners: the pixels only look up the pattern and the shadow.
//
// PATTERN (0 none, 1 checker, 2 stripes, 3 noise), SHADOWS and POINTS are set per program: a software
// rasteriser runs both sides of every branch for every pixel, so what a surface does not need is
// compiled out rather than skipped.
constexpr std::string_view kMeshVert = R"(
#ifndef POINTS
#define POINTS 0
#endif
layout(location = 0) in vec3 aPosition;  // world space: the backend places every part itself
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;     // rgb, and the pattern's tint in alpha
layout(location = 3) in vec3 aPattern;   // u, v, stripe coordinate (metres times the repeat)

uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
uniform vec3 uLightDirection;  // towards the light
uniform vec3 uLightColor;      // times its intensity
uniform vec3 uAmbient;
uniform vec3 uFillDirection;
uniform vec3 uFillColor;
uniform vec3 uCameraPosition;
uniform vec3 uCameraForward;
uniform vec2 uFog;  // start, 1 / (end - start); (0, 0) without fog

out vec4 vPattern;     // u, v, stripe coordinate, and the pattern's tint
out vec3 vShadow;      // the light's orthographic projection (no division), less the bias
out vec3 vUnshadowed;  // the surface's colour in sky and fill light, which no shadow blocks
out vec3 vSun;         // the surface's colour in the sun where nothing shades it
out float vFog;        // the fog's share before clamping: linear in the view depth
#if POINTS
out vec3 vWorld;
out vec3 vNormal;
out vec3 vAlbedo;
#endif

void main() {
    // A part has one colour, so folding it into the light here is exact across its faces.
    vUnshadowed = aColor.rgb * (uAmbient * (0.75 + 0.35 * aNormal.y) + uFillColor * max(dot(aNormal, uFillDirection), 0.0));
    float direct = max(dot(aNormal, uLightDirection), 0.0);
    vSun = aColor.rgb * uLightColor * direct;
    vPattern = vec4(aPattern, aColor.a);
    vShadow = (uLightViewProjection * vec4(aPosition, 1.0)).xyz * 0.5 + 0.5;
    vShadow.z -= 0.0008 + 0.0025 * (1.0 - direct);  // steeper faces need more bias
    vFog = (dot(aPosition - uCameraPosition, uCameraForward) - uFog.x) * uFog.y;
#if POINTS
    vWorld = aPosition;
    vNormal = aNormal;
    vAlbedo = aColor.rgb;
#endif
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// The checker's mod takes the sign of its divisor, so the pattern carries on below zero: u = -0.5,
// v = 0.2 floors to -1 and 0, and mod gives 1, the tint. The shadow fades over the outer twelfth
// of the map: 0.02 from an edge leaves 0.24 of it, and outside it none. A lamp's w over the
// inverse distance is distance / range, so halfway out it gives a quarter of its light; the 1e-8
// keeps a pixel at the lamp itself finite. The shoulder scales all three channels alike, keeping
// the hue: a brightest channel of 1.0 becomes 0.875.
constexpr std::string_view kMeshFrag = R"(
#ifndef PATTERN
#define PATTERN 0
#endif
#ifndef SHADOWS
#define SHADOWS 0
#endif
#ifndef POINTS
#define POINTS 0
#endif
in vec4 vPattern;
in vec3 vShadow;
in vec3 vUnshadowed;
in vec3 vSun;
in float vFog;
#if POINTS
in vec3 vWorld;
in vec3 vNormal;
in vec3 vAlbedo;
uniform int uPointCount;
uniform vec4 uPointPosition[4];  // xyz, 1 / range
uniform vec4 uPointColor[4];     // rgb times intensity
#endif

uniform vec3 uFogColor;
uniform highp sampler2DShadow uShadowMap;
uniform sampler2D uNoise;  // two octaves of value noise made in code at start, repeating every 64 units

layout(location = 0) out vec4 fragColor;

// 1 where the colour shows, the tint where the pattern darkens it.
float pattern() {
#if PATTERN == 1
    vec2 c = floor(vPattern.xy);
    return mod(c.x + c.y, 2.0) < 0.5 ? 1.0 : vPattern.w;
#elif PATTERN == 2
    return fract(vPattern.z) < 0.5 ? 1.0 : vPattern.w;
#elif PATTERN == 3
    return mix(vPattern.w, 1.0, texture(uNoise, vPattern.xy * (1.0 / 64.0)).r);
#else
    return 1.0;
#endif
}

float shadow() {
#if SHADOWS
    // One tap: the linear filter of a depth-compare texture blends the four nearest comparisons. Near
    // the edges of the map the shadow fades out, so that where it ends does not show as a line.
    float lit = texture(uShadowMap, vShadow);
    vec2 edge = min(vShadow.xy, 1.0 - vShadow.xy);
    return mix(1.0, lit, clamp(min(edge.x, edge.y) * 12.0, 0.0, 1.0));
#else
    return 1.0;
#endif
}

void main() {
    vec3 light = vUnshadowed + vSun * shadow();
#if POINTS
    // Flat faces keep their unit normal across them; the round shapes' is near enough not to normalise.
    // Only faces turned towards a lamp take its light: a lamp on a car's roof lights the roof and the
    // road around, not the car's sides and back.
    for (int i = 0; i < 4; ++i) {
        if (i >= uPointCount) break;
        vec3 d = uPointPosition[i].xyz - vWorld;
        float inverse = inversesqrt(max(dot(d, d), 1e-8));
        float fade = clamp(1.0 - uPointPosition[i].w / inverse, 0.0, 1.0);
        light += vAlbedo * uPointColor[i].rgb * (fade * fade * max(dot(vNormal, d) * inverse, 0.0));
    }
#endif
    vec3 color = pattern() * light;
    // A soft shoulder instead of a hard clip where sun and sky add up past white.
    float bright = max(max(color.r, color.g), color.b);
    float over = max(bright - 0.8, 0.0) * 3.0;
    color *= bright > 0.8 ? (0.8 + 0.2 * over / (1.0 + over)) / bright : 1.0;
    fragColor = vec4(mix(color, uFogColor, clamp(vFog, 0.0, 1.0)), 1.0);
}
)";

// The matrix here must be the one mesh.vert gets, since that shader projects the same world
// positions again to find their place and depth in this map. It has to stay orthographic:
// mesh.vert uses the result without dividing by w, which is only right while w is 1. No bias is
// added to the depth here; mesh.vert takes it off the depth it compares.
constexpr std::string_view kShadowVert = R"(
layout(location = 0) in vec3 aPosition;  // world space
uniform mat4 uLightViewProjection;
void main() { gl_Position = uLightViewProjection * vec4(aPosition, 1.0); }
)";

// Depth only: with no output the rasteriser skips shading altogether.
constexpr std::string_view kShadowFrag = R"(
void main() {}
)";

// The sky behind the world: drawn last at the far plane, only where nothing else was drawn. The view
// ray from the near to the far plane changes linearly across the screen (the unprojected w is the same
// for every pixel of a plane), so the corners carry it and a pixel only measures how high it points.
constexpr std::string_view kSkyVert = R"(
uniform mat4 uInverseViewProjection;
out vec3 vRay;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vec4 near = uInverseViewProjection * vec4(p, -1.0, 1.0);
    vec4 far = uInverseViewProjection * vec4(p, 1.0, 1.0);
    vRay = far.xyz / far.w - near.xyz / near.w;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// sky.vert needs no vertex buffer: ids 0, 1 and 2 give the corners (-1,-1), (3,-1) and (-1,3), one
// triangle that covers the screen. The ray arrives unnormalised, because only then is it linear
// across the screen, so its length is divided out for each pixel here. What remains is the sine of
// the angle above the horizon: the sky colour is reached at 0.45, about 27 degrees, and is half
// mixed in at 0.225. Both branches give the horizon colour at 0, so no seam shows there.
constexpr std::string_view kSkyFrag = R"(
in vec3 vRay;
uniform vec3 uSky;
uniform vec3 uHorizon;
uniform vec3 uGround;
layout(location = 0) out vec4 fragColor;
void main() {
    float up = vRay.y * inversesqrt(dot(vRay, vRay));
    vec3 color = up > 0.0 ? mix(uHorizon, uSky, smoothstep(0.0, 0.45, up)) : mix(uHorizon, uGround, smoothstep(0.0, 0.2, -up));
    fragColor = vec4(color, 1.0);
}
)";

// The interface: one quad per shape or text, in pixels; shapes and icons drawn from distance
// functions so that they stay sharp at every size.
constexpr std::string_view kUiVert = R"(
layout(location = 0) in vec2 aPixel;   // top-left origin
layout(location = 1) in vec2 aLocal;   // pixels from the quad's centre, +y up
layout(location = 2) in vec2 aUv;      // 0 … 1 from the top left
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aShape;   // half width, half height, corner radius, fill
layout(location = 5) in vec2 aKind;    // shape, mode (0 shape, 1 text)
uniform vec2 uScreen;
out vec2 vLocal;
out vec2 vUv;
out vec4 vColor;
flat out vec4 vShape;
flat out ivec2 vKind;
void main() {
    vLocal = aLocal;
    vUv = aUv;
    vColor = aColor;
    vShape = aShape;
    vKind = ivec2(aKind + 0.5);
    gl_Position = vec4(aPixel.x / uScreen.x * 2.0 - 1.0, 1.0 - aPixel.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// UI_MODE 0: plain shapes (rectangles, rounded, circles); 1: icons; 2: text from a texture. One
// program each, for the reason the world's are split.
constexpr std::string_view kUiFrag = R"(
#ifndef UI_MODE
#define UI_MODE 0
#endif
in vec2 vLocal;
in vec2 vUv;
in vec4 vColor;
flat in vec4 vShape;  // half size in pixels, corner radius, fill
flat in ivec2 vKind;  // UiShape, mode (0 shape, 1 text)
uniform sampler2D uTexture;
layout(location = 0) out vec4 fragColor;

float box(vec2 p, vec2 b) {
    vec2 d = abs(p) - b;
    return length(max(d, 0.0)) + min(max(d.x, d.y), 0.0);
}
#if UI_MODE == 1
float segment(vec2 p, vec2 a, vec2 b, float w) {
    vec2 pa = p - a, ba = b - a;
    return length(pa - ba * clamp(dot(pa, ba) / dot(ba, ba), 0.0, 1.0)) - w;
}
float triangle(vec2 p, vec2 p0, vec2 p1, vec2 p2) {
    vec2 e0 = p1 - p0, e1 = p2 - p1, e2 = p0 - p2;
    vec2 v0 = p - p0, v1 = p - p1, v2 = p - p2;
    vec2 pq0 = v0 - e0 * clamp(dot(v0, e0) / dot(e0, e0), 0.0, 1.0);
    vec2 pq1 = v1 - e1 * clamp(dot(v1, e1) / dot(e1, e1), 0.0, 1.0);
    vec2 pq2 = v2 - e2 * clamp(dot(v2, e2) / dot(e2, e2), 0.0, 1.0);
    float s = sign(e0.x * e2.y - e0.y * e2.x);
    vec2 d = min(min(vec2(dot(pq0, pq0), s * (v0.x * e0.y - v0.y * e0.x)), vec2(dot(pq1, pq1), s * (v1.x * e1.y - v1.y * e1.x))),
                 vec2(dot(pq2, pq2), s * (v2.x * e2.y - v2.y * e2.x)));
    return -sqrt(d.x) * sign(d.y);
}
float ring(vec2 p, float r, float w) { return abs(length(p) - r) - w; }
float star(vec2 p, float r, float inner) {
    float a = atan(p.x, p.y);
    float seg = 6.2831853 / 5.0;
    float k = mod(a + seg * 0.5, seg) - seg * 0.5;
    vec2 q = length(p) * vec2(cos(k), abs(sin(k)));
    vec2 tip = vec2(r, 0.0);
    vec2 valley = inner * vec2(cos(seg * 0.5), sin(seg * 0.5));
    vec2 e = valley - tip;
    vec2 w = q - tip;
    float h = clamp(dot(w, e) / dot(e, e), 0.0, 1.0);
    float d = length(w - e * h);
    return (w.x * e.y - w.y * e.x) > 0.0 ? -d : d;
}

// Icons in a space where the shorter side runs from -1 to 1.
float icon(int s, vec2 q) {
    if (s == 3) return min(box(q - vec2(-0.3, 0.0), vec2(0.14, 0.55)), box(q - vec2(0.3, 0.0), vec2(0.14, 0.55)));
    if (s == 4) return triangle(q, vec2(-0.4, -0.55), vec2(0.6, 0.0), vec2(-0.4, 0.55));
    if (s == 5) return min(triangle(q, vec2(-0.7, 0.0), vec2(-0.1, -0.55), vec2(-0.1, 0.55)), box(q - vec2(0.25, 0.0), vec2(0.38, 0.15)));
    if (s == 6) {
        float arc = max(ring(q, 0.48, 0.11), -(q.x > 0.0 && q.y > 0.0 ? 1.0 : -1.0));
        return min(arc, triangle(q, vec2(0.22, 0.1), vec2(0.78, 0.1), vec2(0.5, -0.3)));
    }
    if (s == 7) return min(triangle(q, vec2(-0.7, 0.02), vec2(0.7, 0.02), vec2(0.0, 0.65)), box(q - vec2(0.0, -0.3), vec2(0.45, 0.33)));
    if (s == 8) {
        float a = atan(q.y, q.x);
        float teeth = 0.45 + 0.16 * clamp(cos(a * 8.0) * 3.0, 0.0, 1.0);
        return max(length(q) - teeth, -(length(q) - 0.18));
    }
    if (s == 9) {
        float shackle = max(ring(q - vec2(0.0, 0.15), 0.3, 0.09), -(q.y - 0.05));
        return min(box(q - vec2(0.0, -0.25), vec2(0.48, 0.36)) - 0.04, shackle);
    }
    if (s == 10) return star(q, 0.75, 0.34);
    if (s == 11) return min(segment(q, vec2(-0.5, -0.5), vec2(0.5, 0.5), 0.13), segment(q, vec2(-0.5, 0.5), vec2(0.5, -0.5), 0.13));
    if (s == 12) return min(segment(q, vec2(-0.55, 0.0), vec2(-0.15, -0.4), 0.12), segment(q, vec2(-0.15, -0.4), vec2(0.6, 0.45), 0.12));
    if (s == 13) {
        float speaker = min(box(q - vec2(-0.5, 0.0), vec2(0.14, 0.2)), triangle(q, vec2(-0.45, 0.0), vec2(0.0, 0.5), vec2(0.0, -0.5)));
        float waves = max(min(ring(q - vec2(0.05, 0.0), 0.3, 0.06), ring(q - vec2(0.05, 0.0), 0.55, 0.06)), -(q.x - 0.15));
        return min(speaker, max(waves, abs(q.y) - 0.5));
    }
    if (s == 14) {
        float head = length(q - vec2(-0.22, -0.42)) - 0.22;
        float stem = box(q - vec2(-0.02, 0.08), vec2(0.06, 0.5));
        return min(min(head, stem), segment(q, vec2(-0.02, 0.56), vec2(0.42, 0.24), 0.07));
    }
    if (s == 15) {
        float rim = ring(q, 0.58, 0.11);
        float hub = length(q) - 0.14;
        float spokes = min(segment(q, vec2(0.0), vec2(0.0, -0.55), 0.07), segment(q, vec2(-0.5, 0.15), vec2(0.5, 0.15), 0.07));
        return min(min(rim, hub), spokes);
    }
    if (s == 16) return min(triangle(q, vec2(0.0, 0.7), vec2(-0.55, 0.05), vec2(0.55, 0.05)), box(q - vec2(0.0, -0.3), vec2(0.16, 0.38)));
    if (s == 17) return triangle(q, vec2(0.4, -0.6), vec2(-0.6, 0.0), vec2(0.4, 0.6)) - 0.04;
    if (s == 18) return triangle(q, vec2(-0.4, -0.6), vec2(0.6, 0.0), vec2(-0.4, 0.6)) - 0.04;
    return box(q, vec2(0.5));
}

#endif

void main() {
    if (vUv.x > vShape.w) discard;
#if UI_MODE == 2
    vec4 t = texture(uTexture, vUv);
    fragColor = vec4(vColor.rgb * t.rgb, vColor.a * t.a);
#else
    vec2 halfSize = vShape.xy;
    int shape = vKind.x;
    float d;  // pixels, negative inside
#if UI_MODE == 0
    if (shape == 2) d = length(vLocal) - min(halfSize.x, halfSize.y);
    else {
        float radius = shape == 1 ? vShape.z : 0.0;
        d = box(vLocal, halfSize - vec2(radius)) - radius;
    }
#else
    float unit = min(halfSize.x, halfSize.y);
    d = icon(shape, vLocal / unit) * unit;
#endif
    float alpha = clamp(0.5 - d, 0.0, 1.0);
    if (alpha <= 0.0) discard;
#if UI_MODE == 0
    // Pictures get a soft top light so flat panels read as buttons.
    float shade = mix(0.88, 1.06, vUv.y < 0.5 ? 1.0 - vUv.y * 0.4 : 0.8 - (vUv.y - 0.5) * 0.3);
#else
    float shade = 1.0;
#endif
    fragColor = vec4(vColor.rgb * shade, vColor.a * alpha);
#endif
}
)";

// The programs the backend builds from one text: the defines of each. The world's are numbered as
// the backend numbers them: pattern + 4 × shadows + 8 × point lights.
std::vector<std::string_view> worldVariants() {
    // The strings are static because the function hands out views into them, and the table keeps
    // those views for the whole run; a plain local would leave them dangling. The lambda runs on
    // the first call only, so mesh.vert and mesh.frag share one set of strings.
    static const std::vector<std::string> defines = [] {
        std::vector<std::string> out;
        // The index is taken apart the way MeshVariant::program() puts it together: 13 gives
        // pattern 1, shadows 13 / 4 % 2 = 1 and points 13 / 8 = 1, and 1 + 4 + 8 is 13 again. A
        // change to either side needs the same change in the other, or surfaces are drawn with
        // another variant's shader. Each define ends its own line, as the preprocessor requires.
        for (int i = 0; i < 16; ++i)
            out.push_back("#define PATTERN " + std::to_string(i % 4) + "\n#define SHADOWS " +
                          std::to_string(i / 4 % 2) + "\n#define POINTS " + std::to_string(i / 8) + "\n");
        return out;
    }();
    // An iterator does not convert to a string_view, so the braces choose the range constructor
    // and make one view per string. The vector is complete by now and never grows again, so the
    // views stay valid.
    return {defines.begin(), defines.end()};
}
// The index is UiRun's mode. It must stand above kShaders, which copies it: variables of one file
// are initialised from top to bottom. In modes 0 and 1 coverage is 0.5 - d, so a pixel centre on
// the outline is half covered and one half a pixel further in is solid. Icons are scaled by the
// shorter half side: in a quad of half size 30 by 20, one icon unit is 20 pixels. In all modes a
// fill of 0.25 keeps only the left quarter of the quad.
const std::vector<std::string_view> kUiVariants = {"#define UI_MODE 0\n", "#define UI_MODE 1\n",
                                                   "#define UI_MODE 2\n"};

// The names are the keys shaderNamed looks for, so they must stay unique: the first match wins.
// The two stages of a program take the same variant list even where one ignores the defines, as
// ui.vert does, so that one index serves both. The table is filled during static initialisation
// and must not be used from another file's static initialisers, whose order against this one is
// not fixed.
const std::vector<ShaderText> kShaders = {
    {"mesh.vert", Stage::Vertex, kMeshVert, worldVariants()},
    {"mesh.frag", Stage::Fragment, kMeshFrag, worldVariants()},
    {"shadow.vert", Stage::Vertex, kShadowVert},
    {"shadow.frag", Stage::Fragment, kShadowFrag},
    {"sky.vert", Stage::Vertex, kSkyVert},
    {"sky.frag", Stage::Fragment, kSkyFrag},
    {"ui.vert", Stage::Vertex, kUiVert, kUiVariants},
    {"ui.frag", Stage::Fragment, kUiFrag, kUiVariants},
};

}  // namespace

// Gives out the table itself, not a copy; references into it hold until the program ends.
const std::vector<ShaderText>& shaderTexts() {
    return kShaders;
}

// The defines come before the body, whose #ifndef fallbacks apply only to what is not yet set:
// with an empty block mesh.frag compiles with no pattern, shadows or point lights.
std::string shaderSource(const ShaderText& shader, Dialect dialect, std::string_view defines) {
    // GLSL wants #version ahead of everything but comments and white space, which is why the
    // bodies leave it out. ES has no default float precision in fragment shaders, so it is set
    // here; it has none for sampler2DShadow either, and mesh.frag states that one itself. Desktop
    // GLSL accepts such qualifiers without effect, so one body serves both dialects.
    std::string head =
        dialect == Dialect::Glsl330
            ? "#version 330 core\n"
            : "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2D;\n";
    return head + std::string(defines) + std::string(shader.body);
}

// A linear search, comparing the whole name with its stage suffix, as in "sky.frag".
const ShaderText& shaderNamed(std::string_view name) {
    for (auto& s : kShaders)
        if (s.name == name) return s;
    // The result is a reference, so there is no empty value to return for an unknown name. The
    // view is copied into a string to be joined to the message.
    throw std::out_of_range("no shader named " + std::string(name));
}

}  // namespace engine::gl
