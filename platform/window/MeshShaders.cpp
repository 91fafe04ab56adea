#include "platform/window/MeshShaders.h"

#include <epoxy/gl.h>

#include <cstring>
#include <glm/gtc/type_ptr.hpp>
#include <string>
#include <tuple>

namespace heist {

namespace {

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

const char* kDepthInstancedVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 4) in mat4 iModel;
uniform mat4 uDepthViewProj;
void main() { gl_Position = uDepthViewProj * (iModel * vec4(aPos, 1.0)); }
)";

const char* kDepthMergedVs = R"(
layout(location = 0) in vec3 aPos;
uniform mat4 uDepthViewProj;
void main() { gl_Position = uDepthViewProj * vec4(aPos, 1.0); }
)";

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

// Exposure, a filmic curve that rolls off the highlights, and the sRGB encoding.
vec3 toDisplay(vec3 c) {
    c *= uShadowParams.w;
    c = clamp((c * (2.51 * c + 0.03)) / (c * (2.43 * c + 0.59) + 0.14), 0.0, 1.0);
    return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(0.0031308, c));
}
)";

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

float spotShadow(int slot, vec3 p, vec3 n) {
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
    return 0.25 * (texture(uSpotMap, vec3(uv + vec2(-0.5, -0.5) * t, c.z)) +
                   texture(uSpotMap, vec3(uv + vec2(0.5, -0.5) * t, c.z)) +
                   texture(uSpotMap, vec3(uv + vec2(-0.5, 0.5) * t, c.z)) +
                   texture(uSpotMap, vec3(uv + vec2(0.5, 0.5) * t, c.z)));
#else
    return 1.0;
#endif
}

int lightIndex(int k, ivec2 cell) {
#ifdef INSTANCED
    return int(k < 4 ? vLights0[k] : vLights1[k - 4]);
#else
    uvec4 q = texelFetch(uLightGrid, ivec2(cell.x * 2 + k / 4, cell.y), 0);
    uint v = q[k % 4];
    return v == 255u ? -1 : int(v);
#endif
}

void main() {
#ifdef TEXTURED
    vec4 base = vColor * texture(uTex, vUv);
#else
    vec4 base = vColor;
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
        float sh = sunShadow(vWorld, n, dist);
        diffuse += uKeyColor.rgb * (ndl * sh);
        if (shine > 0.0) {
            float nh = max(dot(n, normalize(l + v)), 0.0);
            float p = nh * nh; p *= p; p *= p; p *= p; p *= p;
            spec += uKeyColor.rgb * (p * ndl * sh);
        }
    }

#ifdef INSTANCED
    ivec2 cell = ivec2(0);
#else
    ivec2 cell = ivec2(floor((vWorld.xz - uGrid.xy) * uGrid.z));
    bool inGrid = all(greaterThanEqual(cell, ivec2(0))) && all(lessThan(cell, ivec2(uGridSize.xy)));
    if (inGrid)
#endif
    for (int k = 0; k < MAX_LIGHTS; ++k) {
        int i = lightIndex(k, cell);
        if (i < 0) break;
        vec4 lp = uLightPos[i];
        vec3 d = lp.xyz - vWorld;
        float d2 = dot(d, d);
        float r2 = lp.w * lp.w;
        if (d2 >= r2) continue;
        float inv = inversesqrt(max(d2, 1e-8));
        vec3 dl = d * inv;
        float nd = dot(n, dl);
        if (nd <= 0.0) continue;
        // Inverse-square fall-off, eased to zero at the range.
        float f = d2 / r2;
        float win = clamp(1.0 - f * f, 0.0, 1.0);
        float att = win * win / (d2 + 1.0);
        vec4 ld = uLightDir[i];
        if (ld.w > -1.5) att *= smoothstep(ld.w, uLightCone[i].x, dot(-dl, ld.xyz));
        if (att <= 0.0) continue;
        vec4 lc = uLightColor[i];
        if (lc.w >= 0.0) att *= spotShadow(int(lc.w), vWorld, n);
        diffuse += lc.rgb * (att * nd);
        if (shine > 0.0) {
            float nh = max(dot(n, normalize(dl + v)), 0.0);
            float p = nh * nh; p *= p; p *= p; p *= p; p *= p;
            spec += lc.rgb * (att * p * nd);
        }
    }

    vec3 c = base.rgb * diffuse + spec * shine + vEmissive.rgb;
    float keep = 1.0;
    if (uFog.x == 1.0) keep = clamp((uFog.z - dist) / max(uFog.z - uFog.y, 0.001), 0.0, 1.0);
    else if (uFog.x == 2.0) keep = exp(-uFog.w * dist);
    else if (uFog.x == 3.0) keep = exp(-(uFog.w * dist) * (uFog.w * dist));
    vec3 fogC = uHorizon.w > 0.5 ? skyColor(-v) : uFogColor.rgb;
    c = mix(fogC, c, keep);
    fragColor = vec4(toDisplay(c), base.a);
}
)";

std::string header(const MeshVariant& v, const MeshShaderOptions& o, bool fragment) {
    std::string h = "#version 330 core\n";
    if (v.path == MeshPath::Instanced) h += "#define INSTANCED\n";
    if (v.textured) h += "#define TEXTURED\n";
    if (v.normalMapped) h += "#define NORMALMAP\n";
    if (v.boxMapped && !fragment) h += "#define BOXMAP\n";
    h += "#define SUN_TAPS " + std::to_string(o.sunShadowTaps) + "\n";
    if (o.spotShadows) h += "#define SPOT_SHADOWS\n";
    h += "#define MAX_LIGHTS " + std::to_string(o.lightsPerSurface) + "\n";
    return h;
}

}  // namespace

const char* meshSkyFunctions() {
    return kSkyFunctions;
}
const char* meshFrameBlock() {
    return kFrameBlock;
}

bool MeshVariant::operator<(const MeshVariant& o) const {
    return std::tie(path, textured, normalMapped, boxMapped) <
           std::tie(o.path, o.textured, o.normalMapped, o.boxMapped);
}

MeshShaders::MeshShaders() {
    glGenBuffers(1, &ubo_);
    glBindBuffer(GL_UNIFORM_BUFFER, ubo_);
    glBufferData(GL_UNIFORM_BUFFER, sizeof(FrameUniforms), nullptr, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
}

MeshShaders::~MeshShaders() {
    programs_.clear();
    if (ubo_) glDeleteBuffers(1, &ubo_);
}

void MeshShaders::setOptions(const MeshShaderOptions& o) {
    if (o == options_ && !programs_.empty()) return;
    if (!(o == options_)) {
        programs_.clear();
        failed_.clear();
    }
    options_ = o;
}

const GlShader* MeshShaders::get(const MeshVariant& v) {
    auto it = programs_.find(v);
    if (it != programs_.end()) return it->second.get();
    if (failed_.count(v)) return nullptr;
    const bool depth = v.path == MeshPath::Depth || v.path == MeshPath::MergedDepth;
    std::string vs, fs;
    if (depth) {
        vs = "#version 330 core\n" +
             std::string(v.path == MeshPath::Depth ? kDepthInstancedVs : kDepthMergedVs);
        fs = std::string("#version 330 core\n") + kDepthFs;
    } else {
        vs = header(v, options_, false) + kFrameBlock +
             (v.path == MeshPath::Instanced ? kInstancedVs : kMergedVs);
        fs = header(v, options_, true) + kFrameBlock + kSkyFunctions + kMeshFs;
    }
    auto sh = std::make_unique<GlShader>();
    std::string name =
        std::string(depth ? "shadow depth" : "mesh") +
        (v.path == MeshPath::Merged || v.path == MeshPath::MergedDepth ? " (merged)" : "") +
        (v.textured ? " textured" : "") + (v.normalMapped ? " bumped" : "") +
        (v.boxMapped ? " tiled" : "");
    if (!sh->build(name.c_str(), vs.c_str(), fs.c_str())) {
        failed_[v] = true;
        return nullptr;
    }
    sh->use();
    if (!depth) {
        unsigned block = glGetUniformBlockIndex(sh->id(), "Frame");
        if (block != GL_INVALID_INDEX) glUniformBlockBinding(sh->id(), block, 0);
        glUniform1i(sh->uniform("uTex"), kColorUnit);
        glUniform1i(sh->uniform("uNormalMap"), kNormalUnit);
        glUniform1i(sh->uniform("uSunMap"), kSunShadowUnit);
        glUniform1i(sh->uniform("uSpotMap"), kSpotShadowUnit);
        glUniform1i(sh->uniform("uLightGrid"), kLightGridUnit);
        glUniform1f(sh->uniform("uEmissiveScale"), 1.f);
    }
    return (programs_[v] = std::move(sh)).get();
}

void MeshShaders::setFrame(const FrameUniforms& f) {
    glBindBuffer(GL_UNIFORM_BUFFER, ubo_);
    glBufferData(GL_UNIFORM_BUFFER, sizeof(FrameUniforms), &f, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, ubo_);
}

void MeshShaders::setViewProj(const Mat4& m) {
    glBindBuffer(GL_UNIFORM_BUFFER, ubo_);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, 64, glm::value_ptr(m));
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
}

}  // namespace heist
