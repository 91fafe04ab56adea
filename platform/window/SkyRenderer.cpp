/*
 * Paints the background with one screen-covering triangle, turning each pixel back into a view
 * direction and colouring it from the sky, the disks and the stars, or with one flat colour. The
 * constructor joins the shader text here with the frame block and sky functions from MeshShaders,
 * so part of the input comes from uniform block 0, which must be filled and bound before drawing.
 * The rest is set on each call to draw.
 */
#include "platform/window/SkyRenderer.h"

#include <epoxy/gl.h>

#include <glm/gtc/type_ptr.hpp>
#include <string>

#include "platform/window/MeshShaders.h"

namespace heist {

namespace {

// One triangle over the whole screen, on the far plane.
const char* kSkyVs = R"(
out vec2 vNdc;
void main() {
    vec2 p = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The pixel's far-plane point in world space, less the eye, gives the direction. Disk edges are
// cosines: 0.99955 to 0.99972 fades the sun in between about 1.72 and 1.36 degrees from its
// centre. A star cell is lit when its hash passes 0.9955, and squaring k favours dim stars: a hash
// of 0.99775 gives k 0.5 and strength 0.65, against 1.85 at the top.
const char* kSkyFs = R"(
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uEye;
uniform vec4 uFlat;       // rgb, w 1: a flat colour instead of the sky
uniform vec3 uMoonDir;
uniform vec3 uSunDisk;
uniform vec3 uMoonDisk;
uniform float uStars;
out vec4 fragColor;

float hash3(vec3 p) {
    p = fract(p * vec3(0.1031, 0.1030, 0.0973));
    p += dot(p, p.yxz + 33.33);
    return fract((p.x + p.y) * p.z);
}

void main() {
    if (uFlat.w > 0.5) {
        vec3 shown = toDisplay(uFlat.rgb);
        fragColor = vec4(shown, uOutput.x > 0.5 ? dot(shown, vec3(0.299, 0.587, 0.114)) : 1.0);
        return;
    }
    vec4 far = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - uEye);
    vec3 c = skyColor(dir);
    float horizonFade = smoothstep(-0.02, 0.04, dir.y);
    c += uSunDisk * smoothstep(0.99955, 0.99972, dot(dir, uSunDir.xyz)) * horizonFade;
    float md = dot(dir, uMoonDir);
    float moon = smoothstep(0.99958, 0.99974, md) * horizonFade;
    if (uStars > 0.0 && dir.y > 0.0 && moon < 1.0) {
        vec3 p = dir * 300.0;
        vec3 cell = floor(p);
        float h = hash3(cell);
        if (h > 0.9955) {
            float b = 1.0 - smoothstep(0.05, 0.4, length(fract(p) - 0.5));
            float k = (h - 0.9955) / 0.0045;
            c += vec3(0.8, 0.85, 1.0) * (b * (0.25 + 1.6 * k * k) * uStars * smoothstep(0.0, 0.2, dir.y));
        }
    }
    if (moon > 0.0) {
        // Some darker seas on the disk, from where on it the pixel lies.
        vec3 side = normalize(cross(uMoonDir, vec3(0.0, 1.0, 0.0)) + vec3(1e-4));
        vec3 up2 = cross(side, uMoonDir);
        vec2 q = vec2(dot(dir, side), dot(dir, up2)) * 1400.0;
        float seas = 0.82 + 0.18 * sin(q.x * 0.9 + 1.3) * sin(q.y * 1.1 - 0.4);
        c = mix(c, uMoonDisk * seas, moon);
    }
    vec3 shown = toDisplay(c);
    // The edge filter's luma, as the meshes leave it (MeshShaders.cpp).
    fragColor = vec4(shown, uOutput.x > 0.5 ? dot(shown, vec3(0.299, 0.587, 0.114)) : 1.0);
}
)";

}  // namespace

SkyRenderer::SkyRenderer() {
    std::string vs = std::string("#version 330 core\n") + kSkyVs;
    // The version line must come first, and GLSL needs the shared declarations ahead of the code
    // that uses them.
    std::string fs =
        std::string("#version 330 core\n") + meshFrameBlock() + meshSkyFunctions() + kSkyFs;
    ready_ = shader_.build("sky", vs.c_str(), fs.c_str());
    if (ready_) {
        unsigned block = glGetUniformBlockIndex(shader_.id(), "Frame");
        if (block != GL_INVALID_INDEX) glUniformBlockBinding(shader_.id(), block, 0);
    }
    // The core profile needs a vertex array bound to draw, even one without attributes.
    glGenVertexArrays(1, &vao_);
}

SkyRenderer::~SkyRenderer() {
    if (vao_) glDeleteVertexArrays(1, &vao_);
}

int SkyRenderer::draw(const Mat4& viewProj, const Vec3& eye, const SkyState* sky,
                      const Vec3& flatColor) {
    if (!ready_) return 0;
    shader_.use();
    Mat4 inv = glm::inverse(viewProj);
    glUniformMatrix4fv(shader_.uniform("uInvViewProj"), 1, GL_FALSE, glm::value_ptr(inv));
    glUniform3f(shader_.uniform("uEye"), eye.x, eye.y, eye.z);
    // uFlat.w picks the shader's branch. The flat one returns before reading the moon, disk and
    // star uniforms, so they can keep old values.
    if (sky) {
        glUniform4f(shader_.uniform("uFlat"), 0, 0, 0, 0);
        glUniform3f(shader_.uniform("uMoonDir"), sky->moonDirection.x, sky->moonDirection.y,
                    sky->moonDirection.z);
        glUniform3f(shader_.uniform("uSunDisk"), sky->sunDisk.x, sky->sunDisk.y, sky->sunDisk.z);
        glUniform3f(shader_.uniform("uMoonDisk"), sky->moonDisk.x, sky->moonDisk.y,
                    sky->moonDisk.z);
        glUniform1f(shader_.uniform("uStars"), sky->stars);
    } else {
        glUniform4f(shader_.uniform("uFlat"), flatColor.x, flatColor.y, flatColor.z, 1);
    }
    glDepthMask(GL_FALSE);
    glEnable(GL_DEPTH_TEST);
    // The triangle lies at depth 1, the usual cleared value, so GL_LESS would reject it on empty
    // pixels.
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(vao_);
    // Vertex ids 0, 1 and 2 become (-1,-1), (3,-1) and (-1,3), which encloses the whole clip
    // square.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    // glClear obeys the depth mask, so a mask left off would block the next depth clear.
    glDepthMask(GL_TRUE);
    return 1;
}

}  // namespace heist
