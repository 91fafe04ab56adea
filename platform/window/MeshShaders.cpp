/*
 * Holds the GLSL of the mesh and shadow depth programs, and builds, caches and feeds those
 * programs. setOptions() picks a set of programs for the quality choices, and get() looks a
 * variant up in that set, putting its source together from a header of defines, the shared uniform
 * block and the stage bodies when it is not there yet. Values that all mesh programs share travel
 * through one uniform buffer: setFrame() fills it and attaches it to binding 0, where get() points
 * each lit program's block. setFrame() therefore has to run before lit drawing, and a GL context
 * must be current throughout.
 */
#include "platform/window/MeshShaders.h"

#include <epoxy/gl.h>

#include <cstring>
#include <glm/gtc/type_ptr.hpp>
#include <string>
#include <tuple>

namespace heist {

namespace {

// The members must keep the order and sizes of FrameUniforms, because the struct is copied into
// the buffer byte for byte. With only mat4 and vec4 members, std140 adds no padding: uSunShadow
// starts at byte 64, uSpotShadow at 128 and uCameraPos at 128 + 4 * 64 = 384. The 64 of the light
// arrays has to equal kMaxFrameLights, or everything after uLightPos would be read from the wrong
// offset.
const char* kFrameBlock = R"(
layout(std140) uniform Frame {
    mat4 uViewProj;
    mat4 uSunShadow;
    mat4 uSpotShadow[4];
    vec4 uCameraPos;
    vec4 uKeyDir;
    vec4 uKeyColor;
    vec4 uAmbientSky;
    vec4 uAmbientGround;
    vec4 uZenith;
    vec4 uHorizon;
    vec4 uSunGlow;
    vec4 uSunDir;
    vec4 uFog;
    vec4 uFogColor;
    vec4 uShadowParams;
    vec4 uShadowFade;
    vec4 uGrid;
    vec4 uGridSize;
    vec4 uLightPos[64];
    vec4 uLightColor[64];
    vec4 uLightDir[64];
    vec4 uLightCone[64];
    vec4 uSpotLights;
    vec4 uSpotPos[4];
    vec4 uSpotColor[4];
    vec4 uSpotDir[4];
    vec4 uSpotCone[4];
    vec4 uOutput;
};
)";

// Meshes drawn one by one: model matrix, colour (linear), texture scale, normal matrix,
// emitted light with the specular strength in w, and eight light indices (-1 for none).
const char* kInstancedVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aTangent;
layout(location = 4) in mat4 iModel;
layout(location = 8) in vec4 iColor;
layout(location = 9) in vec2 iUvScale;
layout(location = 10) in mat3 iNormal;
layout(location = 13) in vec4 iEmissive;
layout(location = 14) in vec4 iLights0;
layout(location = 15) in vec4 iLights1;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vTangent;
out vec2 vUv;
out vec4 vColor;
out vec4 vEmissive;
flat out vec4 vLights0;
flat out vec4 vLights1;
void main() {
    vec4 w = iModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = iNormal * aNormal;
#ifdef BOXMAP
    // Pictures laid on by face, in the object's scaled space (StaticBatches.cpp does the same
    // for merged meshes).
    vec3 scale = vec3(length(iModel[0].xyz), length(iModel[1].xyz), length(iModel[2].xyz));
    vec3 s = aPos * scale;
    vec3 a = abs(aNormal);
    vec4 t;
    if (a.x >= a.y && a.x >= a.z) {
        float sg = aNormal.x >= 0.0 ? 1.0 : -1.0;
        vUv = vec2(-sg * s.z, -s.y) * iUvScale;
        t = vec4(0.0, 0.0, -sg, -1.0);
    } else if (a.z >= a.y) {
        float sg = aNormal.z >= 0.0 ? 1.0 : -1.0;
        vUv = vec2(sg * s.x, -s.y) * iUvScale;
        t = vec4(sg, 0.0, 0.0, -1.0);
    } else {
        vUv = vec2(s.x, s.z) * iUvScale;
        t = vec4(1.0, 0.0, 0.0, aNormal.y >= 0.0 ? -1.0 : 1.0);
    }
    vTangent = vec4(mat3(iModel) * t.xyz, t.w);
#else
    vUv = aUv * iUvScale;
    vTangent = vec4(mat3(iModel) * aTangent.xyz, aTangent.w);
#endif
    vColor = iColor;
    vEmissive = iEmissive;
    vLights0 = iLights0;
    vLights1 = iLights1;
    gl_Position = uViewProj * w;
}
)";

// Merged still meshes: world-space vertices; colour already linear.
const char* kMergedVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aTangent;
layout(location = 5) in vec4 aEmissive;
uniform float uEmissiveScale;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vTangent;
out vec2 vUv;
out vec4 vColor;
out vec4 vEmissive;
void main() {
    vWorld = aPos;
    vNormal = aNormal;
    vTangent = aTangent;
    vUv = aUv;
    vColor = aColor;
    vEmissive = vec4(aEmissive.rgb * uEmissiveScale, aEmissive.a);
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// The position and the model matrix sit at the same locations as in kInstancedVs (a mat4 takes
// four, here 4 to 7), so both can read the same vertex layout. The matrix is a plain uniform
// rather than part of the Frame block, so each shadow map can set its own without touching the
// frame's values.
const char* kDepthInstancedVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 4) in mat4 iModel;
uniform mat4 uDepthViewProj;
void main() { gl_Position = uDepthViewProj * (iModel * vec4(aPos, 1.0)); }
)";

// The vertices are already in world space, so no model matrix is applied.
const char* kDepthMergedVs = R"(
layout(location = 0) in vec3 aPos;
uniform mat4 uDepthViewProj;
void main() { gl_Position = uDepthViewProj * vec4(aPos, 1.0); }
)";

// The body is empty because the rasteriser writes the depth by itself and a shadow map needs no
// colour.
const char* kDepthFs = R"(
void main() {}
)";

// The sky's colour in a direction, shared with the fog so far surfaces fade into the sky
// behind them exactly (SkyRenderer.cpp draws the dome with it).
const char* kSkyFunctions = R"(
vec3 skyColor(vec3 dir) {
    float up = dir.y;
    vec3 c;
    if (up >= 0.0) c = mix(uHorizon.rgb, uZenith.rgb, sqrt(up));
    else c = mix(uHorizon.rgb, uHorizon.rgb * 0.35 + uAmbientGround.rgb * 0.5, smoothstep(0.0, 0.25, -up));
    float s = max(dot(dir, uSunDir.xyz), 0.0);
    float s2 = s * s, s4 = s2 * s2;
    c += uSunGlow.rgb * (s4 * s4 * 2.0 + s2 * 0.5);
    return c;
}

// Exposure, then a filmic curve that rolls the highlights off instead of clipping them and
// lands on display values (sRGB-like gamma built in): one rational function per channel, no
// pow(), which the software rasteriser pays dearly for.
vec3 toDisplay(vec3 c) {
    vec3 x = max(c * uShadowParams.w - 0.004, 0.0);
    return (x * (6.2 * x + 0.5)) / (x * (6.2 * x + 1.7) + 0.06);
}
)";

// Sums ambient light, key light, listed lights and shadowed spots into diffuse and spec, then
// applies fog and toDisplay(). The list loop stops at the first negative index, so a list must be
// packed from the front. A light of range 10 at distance 5, met head on, gives f = 25 / 100, win =
// 0.9375 and att = 0.879 / 26, about 0.034. Squaring nh five times makes the highlight its 32nd
// power. Linear fog from 20 to 100 keeps (100 - 60) / 80, half the surface's colour, at distance
// 60.
const char* kMeshFs = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vTangent;
in vec2 vUv;
in vec4 vColor;
in vec4 vEmissive;
#ifdef INSTANCED
flat in vec4 vLights0;
flat in vec4 vLights1;
#else
uniform usampler2D uLightGrid;
#endif
uniform sampler2D uTex;
uniform sampler2D uNormalMap;
uniform sampler2DShadow uSunMap;
uniform sampler2DShadow uSpotMap;
uniform float uSeeThrough;  // 1 while drawing see-through meshes
out vec4 fragColor;

float sunShadow(vec3 p, vec3 n, float dist) {
#if SUN_TAPS > 0
    if (uKeyDir.w < 0.5 || dist > uShadowFade.y) return 1.0;
    vec4 sc = uSunShadow * vec4(p + n * uShadowParams.y, 1.0);
    vec3 c = sc.xyz * 0.5 + 0.5;
    if (any(lessThan(c, vec3(0.0))) || any(greaterThan(c, vec3(1.0)))) return 1.0;
    float t = uShadowParams.x;
#if SUN_TAPS == 1
    float lit = texture(uSunMap, c);
#elif SUN_TAPS == 4
    // Four filtered taps (each a 2x2 compare) on a rotated square: a soft 3-texel edge.
    float lit = 0.25 * (texture(uSunMap, vec3(c.xy + vec2(-0.4, -1.2) * t, c.z)) +
                        texture(uSunMap, vec3(c.xy + vec2(1.2, -0.4) * t, c.z)) +
                        texture(uSunMap, vec3(c.xy + vec2(0.4, 1.2) * t, c.z)) +
                        texture(uSunMap, vec3(c.xy + vec2(-1.2, 0.4) * t, c.z)));
#else
    float lit = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
            lit += texture(uSunMap, vec3(c.xy + vec2(x, y) * 1.3 * t, c.z));
    lit /= 9.0;
#endif
    return mix(lit, 1.0, smoothstep(uShadowFade.x, uShadowFade.y, dist));
#else
    return 1.0;
#endif
}

float spotShadow(const int slot, vec3 p, vec3 n) {
#ifdef SPOT_SHADOWS
    vec4 sc = uSpotShadow[slot] * vec4(p + n * 0.04, 1.0);
    if (sc.w <= 0.0) return 1.0;
    vec3 c = sc.xyz / sc.w * 0.5 + 0.5;
    if (any(lessThan(c.xy, vec2(0.0))) || any(greaterThan(c.xy, vec2(1.0)))) return 1.0;
    // Tiles of the atlas: slot 0 bottom-left, 1 bottom-right, 2 top-left, 3 top-right. The
    // half-texel inset keeps the filter inside the tile.
    vec2 tile = vec2(float(slot % 2), float(slot / 2)) * 0.5;
    float t = uShadowParams.z;
    vec2 uv = tile + clamp(c.xy * 0.5, vec2(t), vec2(0.5 - t));
#if SPOT_TAPS == 1
    return texture(uSpotMap, vec3(uv, c.z));
#else
    return 0.25 * (texture(uSpotMap, vec3(uv + vec2(-0.5, -0.5) * t, c.z)) +
                   texture(uSpotMap, vec3(uv + vec2(0.5, -0.5) * t, c.z)) +
                   texture(uSpotMap, vec3(uv + vec2(-0.5, 0.5) * t, c.z)) +
                   texture(uSpotMap, vec3(uv + vec2(0.5, 0.5) * t, c.z)));
#endif
#else
    return 1.0;
#endif
}


// How much of a light at lp.xyz with range lp.w, axis ld.xyz and cone cosines ld.w (outer, -2
// for a point light) and cone (inner) reaches a surface at vWorld facing n (0 outside its
// range or cone, or facing away), with the unit direction towards it in dl.
float lightReach(vec4 lp, vec4 ld, float cone, vec3 n, out vec3 dl) {
    vec3 d = lp.xyz - vWorld;
    float d2 = dot(d, d);
    float r2 = lp.w * lp.w;
    dl = d * inversesqrt(max(d2, 1e-8));
    float nd = dot(n, dl);
    if (d2 >= r2 || nd <= 0.0) return 0.0;
    // Inverse-square fall-off, eased to zero at the range.
    float f = d2 / r2;
    float win = clamp(1.0 - f * f, 0.0, 1.0);
    float att = win * win / (d2 + 1.0) * nd;
    if (ld.w > -1.5) att *= smoothstep(ld.w, cone, dot(-dl, ld.xyz));
    return att;
}

void addLight(vec3 light, vec3 n, vec3 dl, vec3 v, float shine, inout vec3 diffuse,
              inout vec3 spec) {
    diffuse += light;
    if (shine > 0.0) {
        float nh = max(dot(n, normalize(dl + v)), 0.0);
        float p = nh * nh; p *= p; p *= p; p *= p; p *= p;
        spec += light * p;
    }
}

void main() {
#ifdef TEXTURED
    vec4 texel = texture(uTex, vUv);
    vec4 base = vColor * texel;
    // A picture glows in its own colours (signs).
    vec3 glow = vEmissive.rgb * texel.rgb;
#else
    vec4 base = vColor;
    vec3 glow = vEmissive.rgb;
#endif
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
#ifdef NORMALMAP
    {
        vec3 t = vTangent.xyz - n * dot(n, vTangent.xyz);
        float tl = dot(t, t);
        if (tl > 1e-10) {
            t *= inversesqrt(tl);
            vec3 b = cross(n, t) * vTangent.w;
            vec3 m = texture(uNormalMap, vUv).xyz * 2.0 - 1.0;
            // The pictures' green runs up the picture, which is against v here.
            n = normalize(t * m.x - b * m.y + n * max(m.z, 0.05));
        }
    }
#endif
    vec3 toEye = uCameraPos.xyz - vWorld;
    float dist = length(toEye);
    vec3 v = toEye / max(dist, 1e-4);
    float shine = vEmissive.a;

    // Ambient light: sky from above, ground from below.
    vec3 diffuse = mix(uAmbientGround.rgb, uAmbientSky.rgb, n.y * 0.5 + 0.5);
    vec3 spec = vec3(0.0);
    vec3 l = -uKeyDir.xyz;
    float ndl = dot(n, l);
    if (ndl > 0.0) {
        // A loop rather than a plain call: the software rasteriser skips the map's reads for
        // blocks of pixels that all face away (see the spot lights below).
        float sh = 1.0;
        for (int s = 0; s < (ndl > 0.0 ? 1 : 0); ++s) sh = sunShadow(vWorld, n, dist);
        diffuse += uKeyColor.rgb * (ndl * sh);
        if (shine > 0.0) {
            float nh = max(dot(n, normalize(l + v)), 0.0);
            float p = nh * nh; p *= p; p *= p; p *= p; p *= p;
            spec += uKeyColor.rgb * (p * ndl * sh);
        }
    }

#ifdef INSTANCED
    vec4 list0 = vLights0, list1 = vLights1;
#else
    // The ground grid's cell under this point: two texels of four light indices (255: none).
    vec4 list0 = vec4(-1.0), list1 = vec4(-1.0);
    ivec2 cell = ivec2(floor((vWorld.xz - uGrid.xy) * uGrid.z));
    if (all(greaterThanEqual(cell, ivec2(0))) && all(lessThan(cell, ivec2(uGridSize.xy)))) {
        // Filtered-path reads at texel centres (nearest filtering): the software rasteriser's
        // texelFetch is several times slower.
        vec2 g = (vec2(cell.x * 2, cell.y) + 0.5) / vec2(uGridSize.x * 2.0, uGridSize.y);
        vec4 a = vec4(textureLod(uLightGrid, g, 0.0));
        list0 = mix(a, vec4(-1.0), equal(a, vec4(255.0)));
#if MAX_LIGHTS > 4
        vec4 b = vec4(textureLodOffset(uLightGrid, g, 0.0, ivec2(1, 0)));
        list1 = mix(b, vec4(-1.0), equal(b, vec4(255.0)));
#endif
    }
#endif
    for (int k = 0; k < MAX_LIGHTS; ++k) {
        int i = int(k < 4 ? list0[k] : list1[k - 4]);
        if (i < 0) break;
        vec3 dl;
        float att = lightReach(uLightPos[i], uLightDir[i], uLightCone[i].x, n, dl);
        if (att <= 0.0) continue;
        addLight(uLightColor[i].rgb * att, n, dl, v, shine, diffuse, spec);
    }
#ifdef SPOT_SHADOWS
    // The spots with a shadow map are in no list: each is tried here with its slot known to
    // the compiler, so its values and the map's matrix are read as one value for the whole
    // block of pixels (a light list's index differs from pixel to pixel).
    for (int s = 0; s < SPOT_SHADOWS; ++s) {
        vec3 dl;
        float att = lightReach(uSpotPos[s], uSpotDir[s], uSpotCone[s].x, n, dl);
        // A loop rather than an if: the software rasteriser skips a loop that no pixel of the
        // block enters, while it runs both sides of an if for every pixel.
        for (int once = 0; once < (att > 0.0 ? 1 : 0); ++once) {
            att *= spotShadow(s, vWorld, n);
            addLight(uSpotColor[s].rgb * att, n, dl, v, shine, diffuse, spec);
        }
    }
#endif

    vec3 c = base.rgb * diffuse + spec * shine + glow;
    float keep = 1.0;
    if (uFog.x == 1.0) keep = clamp((uFog.z - dist) / max(uFog.z - uFog.y, 0.001), 0.0, 1.0);
    else if (uFog.x == 2.0) keep = exp(-uFog.w * dist);
    else if (uFog.x == 3.0) keep = exp(-(uFog.w * dist) * (uFog.w * dist));
    vec3 fogC = uHorizon.w > 0.5 ? skyColor(-v) : uFogColor.rgb;
    c = mix(fogC, c, keep);
    vec3 shown = toDisplay(c);
    // For the edge filter, opaque surfaces leave their luma in alpha; see-through ones keep
    // their alpha for blending, which leaves the alpha below them as it was.
    bool luma = uOutput.x > 0.5 && uSeeThrough < 0.5;
    fragColor = vec4(shown, luma ? dot(shown, vec3(0.299, 0.587, 0.114)) : base.a);
}
)";

// Turns the variant and the options into defines, so that each choice is settled when the program
// is compiled rather than per pixel. The version line has to stay first, since GLSL accepts
// nothing but comments and white space before it.
std::string header(const MeshVariant& v, const MeshShaderOptions& o, bool fragment) {
    std::string h = "#version 330 core\n";
    if (v.path == MeshPath::Instanced) h += "#define INSTANCED\n";
    if (v.textured) h += "#define TEXTURED\n";
    if (v.normalMapped) h += "#define NORMALMAP\n";
    // Only the vertex stage tests BOXMAP; the fragment stage just receives the finished vUv and
    // vTangent.
    if (v.boxMapped && !fragment) h += "#define BOXMAP\n";
    // The shader compares this by value, so it is defined even when 0, which reduces sunShadow()
    // to a constant 1. Values other than 0, 1 and 4 select the nine-tap loop.
    h += "#define SUN_TAPS " + std::to_string(o.sunShadowTaps) + "\n";
    // The shader asks with #ifdef whether this exists, so a define of 0 would still switch the
    // spot shadow code on; it has to be left out instead.
    if (o.spotShadows > 0) h += "#define SPOT_SHADOWS " + std::to_string(o.spotShadows) + "\n";
    h += "#define SPOT_TAPS " + std::to_string(o.spotShadowTaps) + "\n";
    // Bounds the light loop. Above 4, merged meshes also read the second texel of their grid cell.
    // The two lists hold four indices each, so 8 is the largest value they can serve.
    h += "#define MAX_LIGHTS " + std::to_string(o.lightsPerSurface) + "\n";
    return h;
}

}  // namespace

// The text reads uniforms of the Frame block, so a program has to place meshFrameBlock() ahead of
// it. skyColor() expects a unit direction: at up = 0.25 it is sqrt(0.25), halfway from horizon to
// zenith, before the sun's glow is added. toDisplay() maps a linear 1.0 at exposure 1 to about
// 0.84, which leaves room above it for brighter light.
const char* meshSkyFunctions() {
    return kSkyFunctions;
}
const char* meshFrameBlock() {
    return kFrameBlock;
}

// Orders the keys of both maps in a program set. Every field that alters the source has to take
// part: without boxMapped, for example, a tiled and an untiled variant would count as the same key
// and share whichever program was built first.
bool MeshVariant::operator<(const MeshVariant& o) const {
    return std::tie(path, textured, normalMapped, boxMapped) <
           std::tie(o.path, o.textured, o.normalMapped, o.boxMapped);
}

// Reserves the buffer at its full size with undefined contents; setFrame() has to fill it before a
// lit program draws.
MeshShaders::MeshShaders() {
    glGenBuffers(1, &ubo_);
    glBindBuffer(GL_UNIFORM_BUFFER, ubo_);
    glBufferData(GL_UNIFORM_BUFFER, sizeof(FrameUniforms), nullptr, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
}

// The GL context must still be current here, because the buffer is deleted through it.
MeshShaders::~MeshShaders() {
    sets_.clear();
    if (ubo_) glDeleteBuffers(1, &ubo_);
}

// Costs nothing when the options are unchanged, and otherwise looks for a set made earlier before
// adding an empty one. No program is compiled here; that waits for get(). Sets are not dropped
// before the destructor, so going from two spot shadows to three and back to two finds the first
// programs again.
void MeshShaders::setOptions(const MeshShaderOptions& o) {
    if (current_ < sets_.size() && sets_[current_].options == o) return;
    for (std::size_t i = 0; i < sets_.size(); ++i)
        if (sets_[i].options == o) {
            current_ = i;
            return;
        }
    sets_.push_back(ProgramSet{o, {}, {}});
    current_ = sets_.size() - 1;
}

// Looks in the current set first, then among its recorded failures, and compiles only when the
// variant is in neither. The set keeps ownership of the program, so the pointer stays valid across
// later setOptions() calls, until this object is destroyed.
const GlShader* MeshShaders::get(const MeshVariant& v) {
    // Called before any setOptions(), this adds a set with the default options, so that the index
    // below has an element to refer to. It must come before the reference is taken, since adding a
    // set can move the others.
    if (sets_.empty()) setOptions(MeshShaderOptions{});
    ProgramSet& set = sets_[current_];
    const MeshShaderOptions& options = set.options;
    auto it = set.programs.find(v);
    if (it != set.programs.end()) return it->second.get();
    // A variant that failed is not compiled again on each draw. The record belongs to one set, so
    // other options still get their own attempt.
    if (set.failed.count(v)) return nullptr;
    // The two shadow map paths use neither the options nor the Frame block, so they skip the
    // header here and the uniform setup further down.
    const bool depth = v.path == MeshPath::Depth || v.path == MeshPath::MergedDepth;
    std::string vs, fs;
    if (depth) {
        vs = "#version 330 core\n" +
             std::string(v.path == MeshPath::Depth ? kDepthInstancedVs : kDepthMergedVs);
        fs = std::string("#version 330 core\n") + kDepthFs;
    } else {
        // GLSL needs names declared before use, which fixes the order: defines, the uniform block,
        // the sky functions that read it, then the stage body that calls them.
        vs = header(v, options, false) + kFrameBlock +
             (v.path == MeshPath::Instanced ? kInstancedVs : kMergedVs);
        fs = header(v, options, true) + kFrameBlock + kSkyFunctions + kMeshFs;
    }
    auto sh = std::make_unique<GlShader>();
    // Merged, textured and normal mapped together, for example, give "mesh (merged) textured
    // bumped".
    std::string name =
        std::string(depth ? "shadow depth" : "mesh") +
        (v.path == MeshPath::Merged || v.path == MeshPath::MergedDepth ? " (merged)" : "") +
        (v.textured ? " textured" : "") + (v.normalMapped ? " bumped" : "") +
        (v.boxMapped ? " tiled" : "");
    if (!sh->build(name.c_str(), vs.c_str(), fs.c_str())) {
        set.failed[v] = true;
        return nullptr;
    }
    // glUniform calls act on the current program, so it has to be in use before the values below
    // are set. A cached program returns earlier without this step, so callers must bind the result
    // themselves.
    sh->use();
    if (!depth) {
        // Binding 0 is where setFrame() attaches the buffer. The index is invalid when the linked
        // program has no active Frame block.
        unsigned block = glGetUniformBlockIndex(sh->id(), "Frame");
        if (block != GL_INVALID_INDEX) glUniformBlockBinding(sh->id(), block, 0);
        // Sampler units are stored in the program, so setting them once is enough. They must
        // differ: left at the default 0, samplers of different types would share a unit, and GL
        // rejects such a draw.
        glUniform1i(sh->uniform("uTex"), kColorUnit);
        glUniform1i(sh->uniform("uNormalMap"), kNormalUnit);
        glUniform1i(sh->uniform("uSunMap"), kSunShadowUnit);
        glUniform1i(sh->uniform("uSpotMap"), kSpotShadowUnit);
        // Read by merged meshes only. With the grid's origin at x = -10 and uGrid.z = 0.5, a point
        // at x = 3 falls in cell floor(13 * 0.5) = 6, whose light indices lie in texels 12 and 13
        // of the row.
        glUniform1i(sh->uniform("uLightGrid"), kLightGridUnit);
        // A uniform starts at 0, which would leave merged meshes without their emitted light until
        // someone set a scale.
        glUniform1f(sh->uniform("uEmissiveScale"), 1.f);
    }
    return (set.programs[v] = std::move(sh)).get();
}

void MeshShaders::setFrame(const FrameUniforms& f) {
    glBindBuffer(GL_UNIFORM_BUFFER, ubo_);
    // Specifying the whole store again, rather than writing into it, lets the driver give the
    // buffer fresh memory while draws already queued still read the old values.
    glBufferData(GL_UNIFORM_BUFFER, sizeof(FrameUniforms), &f, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, ubo_);
}

// uViewProj is the first member of the block, so its 16 floats are the 64 bytes at offset 0. The
// rest of the frame, the camera position and shadow matrices included, stays as setFrame() left
// it. The new matrix holds for later draws until the next call of either method, so the scene's
// own has to be put back before drawing more of the scene.
void MeshShaders::setViewProj(const Mat4& m) {
    glBindBuffer(GL_UNIFORM_BUFFER, ubo_);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, 64, glm::value_ptr(m));
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
}

}  // namespace heist
