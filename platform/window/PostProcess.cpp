/*
 * Gives the scene a framebuffer to draw into, then puts the finished picture on the framebuffer
 * that was bound before. begin() remembers that output, settles on a mode and binds the target;
 * once the scene is drawn, present() resolves the samples if needed and covers the output with one
 * full-screen triangle. The two share the active mode, the output and the target size, so begin()
 * must run first in each frame. Targets stay alive between frames and are remade when the mode or
 * the size changes. An OpenGL context must be current from construction to destruction.
 */
#include "platform/window/PostProcess.h"

#include <epoxy/gl.h>

#include <string>

#include "platform/core/Log.h"

namespace heist {

namespace {

// One oversized triangle made from gl_VertexID alone, with no vertex buffer. Vertices 0, 1 and 2
// land at (-1,-1), (3,-1) and (-1,3), which covers the whole clip square; vUv reaches 2 at the far
// corners but runs from 0 to 1 over the visible part.
const char* kFullScreenVs = R"(#version 330 core
out vec2 vUv;
void main() {
    vec2 p = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);
    vUv = p * 0.5 + 0.5;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

const char* kCopyFs = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uScene;
out vec4 fragColor;
void main() { fragColor = vec4(texture(uScene, vUv).rgb, 1.0); }
)";

// Edge smoothing on the finished picture: where a pixel's luma differs from its four
// neighbours', it is blended towards the neighbour across the edge, the more the stronger the
// pixel stands out (one filtered read at the right distance does the blend). Texture reads are
// what the software rasteriser pays most for: five reads at texel centres (its texelFetch is
// several times slower than this), and the blend only on edges.
// Each pixel's luma, when the scene leaves it in the alpha channel (lumaInAlpha()): two
// gathers then read the four neighbours' and the pixel's own, for the price of about two reads.
const char* kFxaaGatherHead = R"(#version 330 core
#extension GL_ARB_gpu_shader5 : require
#define LUMA_IN_ALPHA
)";

// Has no #version line: the constructor puts one of two heads before it. The edge threshold also
// keeps the division by range away from zero. A lone white pixel on black gives sub = 1 and reads
// 0.75 of a texel away, so a quarter of it stays. A black pixel with one white neighbour gives
// 0.25, then about 0.156 after the smooth curve, and reads only about 0.018 of a texel away.
const char* kFxaaFs = R"(
in vec2 vUv;
uniform sampler2D uScene;
uniform vec2 uTexel;
out vec4 fragColor;
float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    vec2 uv = (vec2(p) + 0.5) * uTexel;
    vec3 rgbM = textureLod(uScene, uv, 0.0).rgb;
#ifdef LUMA_IN_ALPHA
    // At the pixel's lower-left corner: west, itself, south; at its upper-right: north, east.
    vec4 lower = textureGather(uScene, vec2(p) * uTexel, 3);
    vec4 upper = textureGather(uScene, (vec2(p) + 1.0) * uTexel, 3);
    float lM = lower.y, lW = lower.x, lS = lower.z, lN = upper.x, lE = upper.z;
#else
    float lM = luma(rgbM);
    float lN = luma(textureLodOffset(uScene, uv, 0.0, ivec2(0, 1)).rgb);
    float lS = luma(textureLodOffset(uScene, uv, 0.0, ivec2(0, -1)).rgb);
    float lE = luma(textureLodOffset(uScene, uv, 0.0, ivec2(1, 0)).rgb);
    float lW = luma(textureLodOffset(uScene, uv, 0.0, ivec2(-1, 0)).rgb);
#endif
    float lMin = min(lM, min(min(lN, lS), min(lE, lW)));
    float lMax = max(lM, max(max(lN, lS), max(lE, lW)));
    float range = lMax - lMin;
    vec3 c = rgbM;
    // A loop rather than an if: blocks without an edge skip it.
    for (int once = 0; once < (range > max(0.05, lMax * 0.12) ? 1 : 0); ++once) {
        bool horizontal = abs(lN + lS - 2.0 * lM) >= abs(lE + lW - 2.0 * lM);
        float lA = horizontal ? lS : lW;
        float lB = horizontal ? lN : lE;
        vec2 dir = horizontal ? vec2(0.0, uTexel.y) : vec2(uTexel.x, 0.0);
        if (abs(lA - lM) > abs(lB - lM)) dir = -dir;
        float sub = clamp(abs((lN + lS + lE + lW) * 0.25 - lM) / range, 0.0, 1.0);
        sub = sub * sub * (3.0 - 2.0 * sub);
        c = texture(uScene, (vec2(p) + 0.5) * uTexel + dir * (sub * sub * 0.75)).rgb;
    }
    fragColor = vec4(c, 1.0);
}
)";

}  // namespace

PostProcess::PostProcess() {
    // The extension alone is not enough: the flag is set only if the gather variant also builds,
    // because it tells the scene shaders to write luma into alpha.
    if (epoxy_has_gl_extension("GL_ARB_gpu_shader5"))
        lumaInAlpha_ = fxaa_.build("edge smoothing", kFullScreenVs,
                                   (std::string(kFxaaGatherHead) + kFxaaFs).c_str());
    // The plain head leaves LUMA_IN_ALPHA undefined, so this variant works luma out from colour
    // and needs nothing in alpha.
    if (!lumaInAlpha_)
        fxaa_.build("edge smoothing", kFullScreenVs,
                    (std::string("#version 330 core\n") + kFxaaFs).c_str());
    copy_.build("scene copy", kFullScreenVs, kCopyFs);
    // Holds no attributes, but a core profile refuses to draw without a vertex array bound.
    glGenVertexArrays(1, &vao_);
}

PostProcess::~PostProcess() {
    dropTargets();
    if (vao_) glDeleteVertexArrays(1, &vao_);
}

// Zeroing the names, the size and made_ along with the deletes lets this run twice in a row, and
// makes the next begin() with a mode other than None build new targets.
void PostProcess::dropTargets() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (colorTex_) glDeleteTextures(1, &colorTex_);
    if (depthRb_) glDeleteRenderbuffers(1, &depthRb_);
    if (msFbo_) glDeleteFramebuffers(1, &msFbo_);
    if (msColor_) glDeleteRenderbuffers(1, &msColor_);
    if (msDepth_) glDeleteRenderbuffers(1, &msDepth_);
    fbo_ = colorTex_ = depthRb_ = msFbo_ = msColor_ = msDepth_ = 0;
    w_ = h_ = 0;
    made_ = AntiAliasing::None;
}

bool PostProcess::makeTargets(AntiAliasing mode, int w, int h) {
    dropTargets();
    glGenTextures(1, &colorTex_);
    glBindTexture(GL_TEXTURE_2D, colorTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // Linear filtering does the blending in the edge filter, which reads between texel centres. It
    // also has to be a filter without mipmaps, as only level 0 exists.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // At the picture's border the filter reads neighbours outside it; clamping repeats the edge
    // pixel instead of wrapping to the opposite side.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTex_, 0);
    // Only here is the scene drawn straight into fbo_, so only here does it need depth. With
    // Multisample it just receives the resolved colour.
    if (mode == AntiAliasing::PostFilter) {
        glGenRenderbuffers(1, &depthRb_);
        glBindRenderbuffer(GL_RENDERBUFFER, depthRb_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRb_);
    }
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (ok && mode == AntiAliasing::Multisample) {
        glGenRenderbuffers(1, &msColor_);
        glBindRenderbuffer(GL_RENDERBUFFER, msColor_);
        // Size and colour format match colorTex_, as resolving from four samples to one requires.
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, 4, GL_RGBA8, w, h);
        glGenRenderbuffers(1, &msDepth_);
        glBindRenderbuffer(GL_RENDERBUFFER, msDepth_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, 4, GL_DEPTH_COMPONENT24, w, h);
        glGenFramebuffers(1, &msFbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, msFbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msDepth_);
        ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    if (!ok) {
        dropTargets();
        return false;
    }
    w_ = w;
    h_ = h;
    made_ = mode;
    return true;
}

void PostProcess::begin(AntiAliasing mode, int width, int height) {
    // Read on each call, before anything else is bound, since the caller may switch between the
    // window and an off-screen target.
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &output_);
    if ((mode == AntiAliasing::PostFilter && !fxaa_.id()) || refused_[static_cast<int>(mode)])
        mode = AntiAliasing::None;
    // None leaves existing targets alone, so switching to None and back at the same size allocates
    // nothing.
    if (mode != AntiAliasing::None && (mode != made_ || width != w_ || height != h_)) {
        if (!makeTargets(mode, width, height)) {
            Log::warning("anti-aliasing mode " + std::to_string(static_cast<int>(mode)) +
                         " is not available here: the scene is drawn without it");
            // Remembered for the life of this object: the mode is not tried again, even at another
            // size, so the warning does not repeat each frame.
            refused_[static_cast<int>(mode)] = true;
            mode = AntiAliasing::None;
        }
    }
    active_ = mode;
    switch (mode) {
        case AntiAliasing::None:
            glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(output_));
            break;
        case AntiAliasing::PostFilter:
            glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
            break;
        case AntiAliasing::Multisample:
            glBindFramebuffer(GL_FRAMEBUFFER, msFbo_);
            break;
    }
    glViewport(0, 0, width, height);
}

bool PostProcess::lumaInAlpha(AntiAliasing mode) const {
    return mode == AntiAliasing::PostFilter && lumaInAlpha_ && fxaa_.id() &&
           !refused_[static_cast<int>(mode)];
}

int PostProcess::present() {
    if (active_ == AntiAliasing::None) return 0;
    if (active_ == AntiAliasing::Multisample) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, msFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
        // A multisample resolve needs source and destination rectangles of equal size; any scaling
        // here would be a GL error.
        glBlitFramebuffer(0, 0, w_, h_, 0, 0, w_, h_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(output_));
    glViewport(0, 0, w_, h_);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    const GlShader& sh = active_ == AntiAliasing::PostFilter ? fxaa_ : copy_;
    sh.use();
    glUniform1i(sh.uniform("uScene"), 0);
    // Turns pixel steps into texture coordinates: at 1920 by 1080 one step right is 1/1920 and one
    // step up 1/1080.
    if (active_ == AntiAliasing::PostFilter)
        glUniform2f(sh.uniform("uTexel"), 1.f / static_cast<float>(w_),
                    1.f / static_cast<float>(h_));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, colorTex_);
    glBindVertexArray(vao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    // Depth writes go back on because glClear obeys the depth mask: left off, the next depth clear
    // would do nothing.
    glDepthMask(GL_TRUE);
    return 1;
}

}  // namespace heist
