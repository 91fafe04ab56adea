#include "platform/window/PostProcess.h"

#include <epoxy/gl.h>

#include "platform/core/Log.h"

namespace heist {

namespace {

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

// Edge smoothing on the finished picture: where the luma of a pixel's corners differs, blend
// along the edge's direction, at most eight pixels, and keep the wider blend only when it
// stays within the local luma range (so thin lines are not washed out).
const char* kFxaaFs = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uScene;
uniform vec2 uTexel;
out vec4 fragColor;
float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
    vec3 rgbM = texture(uScene, vUv).rgb;
    float lNW = luma(texture(uScene, vUv + vec2(-0.5, -0.5) * uTexel).rgb);
    float lNE = luma(texture(uScene, vUv + vec2(0.5, -0.5) * uTexel).rgb);
    float lSW = luma(texture(uScene, vUv + vec2(-0.5, 0.5) * uTexel).rgb);
    float lSE = luma(texture(uScene, vUv + vec2(0.5, 0.5) * uTexel).rgb);
    float lM = luma(rgbM);
    float lMin = min(lM, min(min(lNW, lNE), min(lSW, lSE)));
    float lMax = max(lM, max(max(lNW, lNE), max(lSW, lSE)));
    if (lMax - lMin < max(0.04, lMax * 0.125)) {
        fragColor = vec4(rgbM, 1.0);
        return;
    }
    vec2 dir = vec2(-((lNW + lNE) - (lSW + lSE)), (lNW + lSW) - (lNE + lSE));
    float reduce = max((lNW + lNE + lSW + lSE) * 0.03125, 1.0 / 128.0);
    float scale = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
    dir = clamp(dir * scale, vec2(-8.0), vec2(8.0)) * uTexel;
    vec3 a = 0.5 * (texture(uScene, vUv + dir * (1.0 / 3.0 - 0.5)).rgb +
                    texture(uScene, vUv + dir * (2.0 / 3.0 - 0.5)).rgb);
    vec3 b = a * 0.5 + 0.25 * (texture(uScene, vUv - dir * 0.5).rgb +
                               texture(uScene, vUv + dir * 0.5).rgb);
    float lB = luma(b);
    fragColor = vec4((lB < lMin || lB > lMax) ? a : b, 1.0);
}
)";

}  // namespace

PostProcess::PostProcess() {
    fxaa_.build("edge smoothing", kFullScreenVs, kFxaaFs);
    copy_.build("scene copy", kFullScreenVs, kCopyFs);
    glGenVertexArrays(1, &vao_);
}

PostProcess::~PostProcess() {
    dropTargets();
    if (vao_) glDeleteVertexArrays(1, &vao_);
}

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
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTex_, 0);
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
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &output_);
    if ((mode == AntiAliasing::PostFilter && !fxaa_.id()) || refused_[static_cast<int>(mode)])
        mode = AntiAliasing::None;
    if (mode != AntiAliasing::None && (mode != made_ || width != w_ || height != h_)) {
        if (!makeTargets(mode, width, height)) {
            Log::warning("anti-aliasing mode " + std::to_string(static_cast<int>(mode)) +
                         " is not available here: the scene is drawn without it");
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

int PostProcess::present() {
    if (active_ == AntiAliasing::None) return 0;
    if (active_ == AntiAliasing::Multisample) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, msFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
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
    if (active_ == AntiAliasing::PostFilter)
        glUniform2f(sh.uniform("uTexel"), 1.f / static_cast<float>(w_),
                    1.f / static_cast<float>(h_));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, colorTex_);
    glBindVertexArray(vao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    return 1;
}

}  // namespace heist
