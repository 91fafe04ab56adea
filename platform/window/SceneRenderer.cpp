#include "platform/window/SceneRenderer.h"

#include <epoxy/gl.h>

#include <chrono>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/DebugDraw.h"
#include "platform/render/DirectionalLight.h"
#include "platform/render/FogSettings.h"

namespace heist {

namespace {

const char* kMeshVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in mat4 iModel;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec2 iUvScale;
layout(location = 9) in mat3 iNormal;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
void main() {
    vec4 w = iModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = iNormal * aNormal;
    vUv = aUv * iUvScale;
    vColor = iColor;
    gl_Position = uViewProj * w;
}
)";

const char* kMeshFs = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform vec4 uFog;  // mode (0 off, 1 linear, 2 exp, 3 exp2), start, end, density
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec4 base = vColor * texture(uTex, vUv);
    vec3 lit = base.rgb * (uAmbient + uLightColor * max(dot(n, -uLightDir), 0.0));
    float d = distance(vWorld, uCameraPos);
    float keep = 1.0;
    if (uFog.x == 1.0) keep = clamp((uFog.z - d) / max(uFog.z - uFog.y, 0.001), 0.0, 1.0);
    else if (uFog.x == 2.0) keep = exp(-uFog.w * d);
    else if (uFog.x == 3.0) keep = exp(-(uFog.w * d) * (uFog.w * d));
    fragColor = vec4(mix(uFogColor, lit, keep), base.a);
}
)";

const char* kLineVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
void main() { vColor = aColor; gl_Position = uViewProj * vec4(aPos, 1.0); }
)";

const char* kLineFs = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// Per instance: model matrix, colour, texture scale, normal matrix (computed once per object
// on the CPU: the software rasteriser runs vertex shaders on the calling thread).
constexpr int kInstanceFloats = 16 + 4 + 2 + 9;

}  // namespace

SceneRenderer::SceneRenderer(GlTextures& textures, ModelCache& models)
    : textures_(textures), models_(models) {
    ready_ = meshShader_.build("mesh", kMeshVs, kMeshFs) &&
             lineShader_.build("debug lines", kLineVs, kLineFs);
    for (int s = 0; s < 5; ++s)
        primitives_[s] = upload(makePrimitive(static_cast<PrimitiveShape>(s)));
    glGenVertexArrays(1, &lineVao_);
    glGenBuffers(1, &lineVbo_);
    glBindVertexArray(lineVao_);
    glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 7 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 7 * sizeof(float),
                          glBufferOffset(3 * sizeof(float)));
    glBindVertexArray(0);
}

SceneRenderer::~SceneRenderer() {
    for (auto& p : primitives_) destroy(p);
    for (auto& [k, m] : modelMeshes_) destroy(m);
    if (lineVbo_) glDeleteBuffers(1, &lineVbo_);
    if (lineVao_) glDeleteVertexArrays(1, &lineVao_);
}

GpuMesh SceneRenderer::upload(const MeshData& m) {
    GpuMesh g;
    g.indexCount = static_cast<int>(m.indices.size());
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
    glGenBuffers(1, &g.instances);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.vertices.size() * sizeof(MeshVertex)),
                 m.vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          glBufferOffset(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          glBufferOffset(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          glBufferOffset(offsetof(MeshVertex, uv)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(m.indices.size() * sizeof(std::uint32_t)),
                 m.indices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, g.instances);
    const GLsizei stride = kInstanceFloats * sizeof(float);
    for (int c = 0; c < 4; ++c) {
        glEnableVertexAttribArray(static_cast<GLuint>(3 + c));
        glVertexAttribPointer(static_cast<GLuint>(3 + c), 4, GL_FLOAT, GL_FALSE, stride,
                              glBufferOffset(static_cast<std::size_t>(c) * 4 * sizeof(float)));
        glVertexAttribDivisor(static_cast<GLuint>(3 + c), 1);
    }
    glEnableVertexAttribArray(7);
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, stride, glBufferOffset(16 * sizeof(float)));
    glVertexAttribDivisor(7, 1);
    glEnableVertexAttribArray(8);
    glVertexAttribPointer(8, 2, GL_FLOAT, GL_FALSE, stride, glBufferOffset(20 * sizeof(float)));
    glVertexAttribDivisor(8, 1);
    for (int c = 0; c < 3; ++c) {
        glEnableVertexAttribArray(static_cast<GLuint>(9 + c));
        glVertexAttribPointer(static_cast<GLuint>(9 + c), 3, GL_FLOAT, GL_FALSE, stride,
                              glBufferOffset(static_cast<std::size_t>(22 + 3 * c) * sizeof(float)));
        glVertexAttribDivisor(static_cast<GLuint>(9 + c), 1);
    }
    glBindVertexArray(0);
    return g;
}

void SceneRenderer::destroy(GpuMesh& g) {
    if (g.vbo) glDeleteBuffers(1, &g.vbo);
    if (g.ibo) glDeleteBuffers(1, &g.ibo);
    if (g.instances) glDeleteBuffers(1, &g.instances);
    if (g.vao) glDeleteVertexArrays(1, &g.vao);
    g = {};
}

const GpuMesh* SceneRenderer::meshFor(const DrawBatch& b) {
    if (!b.model) return &primitives_[static_cast<int>(b.shape)];
    auto key = std::make_pair(b.model, b.part);
    auto it = modelMeshes_.find(key);
    if (it == modelMeshes_.end())
        it =
            modelMeshes_.emplace(key, upload(b.model->parts[static_cast<std::size_t>(b.part)].mesh))
                .first;
    return &it->second;
}

int SceneRenderer::draw(Engine& engine, int width, int height) {
    Camera* cam = Camera::main(engine);
    FogSettings* fog = engine.findComponent<FogSettings>();
    Color bg = cam ? (fog ? fog->color : cam->backgroundColor) : Color{0.05f, 0.05f, 0.07f, 1};
    glViewport(0, 0, width, height);
    glClearColor(bg.r, bg.g, bg.b, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    haveCamera_ = cam != nullptr;
    if (!cam || !ready_) return 0;

    float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.f;
    viewProj_ = cam->projectionMatrix(aspect) * cam->viewMatrix();
    auto t0 = std::chrono::steady_clock::now();
    double gpuCallMs = 0;  // time inside GL calls, left out of prepareMs_
    queue_.build(engine, models_, &viewProj_);

    DirectionalLight* light = engine.findComponent<DirectionalLight>();
    Vec3 dir = light ? light->direction() : glm::normalize(Vec3(-0.4f, -1.f, 0.3f));
    Color lc = light ? light->color : Color{1, 0.96f, 0.88f, 1};
    float li = light ? std::max(light->intensity, 0.f) : 1.f;
    Color amb = light ? light->ambient : Color{0.32f, 0.34f, 0.40f, 1};
    Vec3 camPos = cam->object().position();

    meshShader_.use();
    glUniformMatrix4fv(meshShader_.uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj_));
    glUniform3f(meshShader_.uniform("uLightDir"), dir.x, dir.y, dir.z);
    glUniform3f(meshShader_.uniform("uLightColor"), lc.r * li, lc.g * li, lc.b * li);
    glUniform3f(meshShader_.uniform("uAmbient"), amb.r, amb.g, amb.b);
    glUniform3f(meshShader_.uniform("uCameraPos"), camPos.x, camPos.y, camPos.z);
    if (fog) {
        glUniform3f(meshShader_.uniform("uFogColor"), fog->color.r, fog->color.g, fog->color.b);
        glUniform4f(meshShader_.uniform("uFog"),
                    static_cast<float>(static_cast<int>(fog->mode) + 1), fog->start, fog->end,
                    fog->density);
    } else {
        glUniform4f(meshShader_.uniform("uFog"), 0, 0, 0, 0);
    }
    glUniform1i(meshShader_.uniform("uTex"), 0);
    glActiveTexture(GL_TEXTURE0);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);

    int calls = 0;
    bool blending = false;
    for (const DrawBatch& b : queue_.batches()) {
        if (b.instances.empty()) continue;
        if (b.blended && !blending) {
            // Blended batches come last; they test depth but do not write it.
            blending = true;
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
        }
        const GpuMesh* mesh = meshFor(b);
        const GlTexture* tex = nullptr;
        if (!b.texture.empty())
            tex = textures_.picture(b.texture);
        else if (b.model)
            tex = textures_.modelImage(*b.model,
                                       b.model->parts[static_cast<std::size_t>(b.part)].image);
        glBindTexture(GL_TEXTURE_2D, tex ? tex->id : textures_.white().id);

        instanceData_.resize(b.instances.size() * kInstanceFloats);
        float* out = instanceData_.data();
        for (const DrawInstance& in : b.instances) {
            const float* m = glm::value_ptr(in.model);
            std::copy(m, m + 16, out);
            out[16] = in.color.r;
            out[17] = in.color.g;
            out[18] = in.color.b;
            out[19] = in.color.a;
            out[20] = in.uvScale.x;
            out[21] = in.uvScale.y;
            glm::mat3 n = glm::inverseTranspose(glm::mat3(in.model));
            const float* nm = glm::value_ptr(n);
            std::copy(nm, nm + 9, out + 22);
            out += kInstanceFloats;
        }
        auto g0 = std::chrono::steady_clock::now();
        glBindBuffer(GL_ARRAY_BUFFER, mesh->instances);
        // Orphaning the buffer each frame lets the driver keep drawing last frame's data.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceData_.size() * sizeof(float)),
                     instanceData_.data(), GL_STREAM_DRAW);
        glBindVertexArray(mesh->vao);
        glDrawElementsInstanced(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(b.instances.size()));
        gpuCallMs +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - g0)
                .count();
        ++calls;
    }
    prepareMs_ =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() -
        gpuCallMs;
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    return calls;
}

int SceneRenderer::drawDebug(Engine& engine, int width, int height) {
    if (!haveCamera_ || !ready_) return 0;
    auto frame = engine.time().frame;
    const auto& lines = DebugDraw::lines(frame);
    const auto& spheres = DebugDraw::spheres(frame);
    if (lines.empty() && spheres.empty()) return 0;
    lineData_.clear();
    auto vertex = [&](const Vec3& p, const Color& c) {
        lineData_.insert(lineData_.end(), {p.x, p.y, p.z, c.r, c.g, c.b, c.a});
    };
    for (const auto& l : lines) {
        vertex(l.a, l.color);
        vertex(l.b, l.color);
    }
    static const std::vector<Vec3> circles[3] = {unitCircle(24, 0, 1), unitCircle(24, 1, 2),
                                                 unitCircle(24, 0, 2)};
    for (const auto& s : spheres)
        for (const auto& circle : circles)
            for (std::size_t i = 0; i + 1 < circle.size(); ++i) {
                vertex(s.center + circle[i] * s.radius, s.color);
                vertex(s.center + circle[i + 1] * s.radius, s.color);
            }
    glViewport(0, 0, width, height);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    lineShader_.use();
    glUniformMatrix4fv(lineShader_.uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj_));
    glBindVertexArray(lineVao_);
    glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(lineData_.size() * sizeof(float)),
                 lineData_.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(lineData_.size() / 7));
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    return 1;
}

}  // namespace heist
