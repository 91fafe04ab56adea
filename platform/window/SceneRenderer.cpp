#include "platform/window/SceneRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <string>
#include <unordered_map>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/DebugDraw.h"
#include "platform/render/DirectionalLight.h"
#include "platform/render/FogSettings.h"

namespace heist {

namespace {

// Light is worked out per vertex: the sun and the ambient term are linear in the normal, and
// the meshes are flat-faced or smooth, so the picture matches per-pixel light while the
// software rasteriser's pixel shader stays a multiply, a texture read and the fog.
const char* kInstancedVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in mat4 iModel;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec2 iUvScale;
layout(location = 9) in mat3 iNormal;
uniform mat4 uViewProj;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
out vec3 vWorld;
out vec2 vUv;
out vec4 vColor;
void main() {
    vec4 w = iModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vec3 n = normalize(iNormal * aNormal);
    vColor = vec4(iColor.rgb * (uAmbient + uLightColor * max(dot(n, -uLightDir), 0.0)), iColor.a);
    vUv = aUv * iUvScale;
    gl_Position = uViewProj * w;
}
)";

// Merged still meshes: world-space vertices with their colour.
const char* kStaticVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
out vec3 vWorld;
out vec2 vUv;
out vec4 vColor;
void main() {
    vWorld = aPos;
    vColor = vec4(aColor.rgb * (uAmbient + uLightColor * max(dot(aNormal, -uLightDir), 0.0)),
                  aColor.a);
    vUv = aUv;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

const char* kMeshFs = R"(
in vec3 vWorld;
in vec2 vUv;
in vec4 vColor;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform vec4 uFog;  // mode (0 off, 1 linear, 2 exp, 3 exp2), start, end, density
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
#ifdef TEXTURED
    vec4 base = vColor * texture(uTex, vUv);
#else
    vec4 base = vColor;
#endif
    float d = distance(vWorld, uCameraPos);
    float keep = 1.0;
    if (uFog.x == 1.0) keep = clamp((uFog.z - d) / max(uFog.z - uFog.y, 0.001), 0.0, 1.0);
    else if (uFog.x == 2.0) keep = exp(-uFog.w * d);
    else if (uFog.x == 3.0) keep = exp(-(uFog.w * d) * (uFog.w * d));
    fragColor = vec4(mix(uFogColor, base.rgb, keep), base.a);
}
)";

std::string withHeader(const char* body, bool textured) {
    return std::string("#version 330 core\n") + (textured ? "#define TEXTURED\n" : "") + body;
}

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
    ready_ = lineShader_.build("debug lines", kLineVs, kLineFs);
    for (int t = 0; t < 2; ++t) {
        const bool textured = t == 1;
        ready_ = instancedShader_[t].build(textured ? "mesh (textured)" : "mesh",
                                           withHeader(kInstancedVs, false).c_str(),
                                           withHeader(kMeshFs, textured).c_str()) &&
                 ready_;
        ready_ = staticShader_[t].build(textured ? "merged mesh (textured)" : "merged mesh",
                                        withHeader(kStaticVs, false).c_str(),
                                        withHeader(kMeshFs, textured).c_str()) &&
                 ready_;
    }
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
    for (auto& [k, c] : chunkMeshes_) destroy(c);
    if (lineVbo_) glDeleteBuffers(1, &lineVbo_);
    if (lineVao_) glDeleteVertexArrays(1, &lineVao_);
}

GpuChunk SceneRenderer::upload(const StaticChunk& c) {
    GpuChunk g;
    g.indexCount = static_cast<int>(c.indices.size());
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(c.vertices.size() * sizeof(StaticVertex)),
                 c.vertices.data(), GL_STATIC_DRAW);
    const GLsizei stride = sizeof(StaticVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          glBufferOffset(offsetof(StaticVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          glBufferOffset(offsetof(StaticVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          glBufferOffset(offsetof(StaticVertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride,
                          glBufferOffset(offsetof(StaticVertex, color)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(c.indices.size() * sizeof(std::uint32_t)),
                 c.indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    return g;
}

void SceneRenderer::destroy(GpuChunk& g) {
    if (g.vbo) glDeleteBuffers(1, &g.vbo);
    if (g.ibo) glDeleteBuffers(1, &g.ibo);
    if (g.vao) glDeleteVertexArrays(1, &g.vao);
    g = {};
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

namespace {

/// The six planes of a view (Gribb-Hartmann), each as (normal, distance), inside >= 0.
struct ViewPlanes {
    Vec4 planes[6];
    explicit ViewPlanes(const Mat4& m) {
        glm::mat4 t = glm::transpose(m);
        planes[0] = t[3] + t[0];
        planes[1] = t[3] - t[0];
        planes[2] = t[3] + t[1];
        planes[3] = t[3] - t[1];
        planes[4] = t[3] + t[2];
        planes[5] = t[3] - t[2];
        for (auto& p : planes) p /= glm::length(Vec3(p));
    }
    /// True when the box lies wholly outside one plane.
    bool outside(const Vec3& lo, const Vec3& hi) const {
        for (const auto& p : planes) {
            Vec3 far{p.x >= 0 ? hi.x : lo.x, p.y >= 0 ? hi.y : lo.y, p.z >= 0 ? hi.z : lo.z};
            if (glm::dot(Vec3(p), far) + p.w < 0) return true;
        }
        return false;
    }
};

float distanceToBox(const Vec3& p, const Vec3& lo, const Vec3& hi) {
    return glm::length(glm::max(glm::max(lo - p, p - hi), Vec3(0)));
}

}  // namespace

const GlTexture* SceneRenderer::pictureFor(const std::string& texture, const ModelData* model,
                                           int image) {
    if (!texture.empty()) return textures_.picture(texture);
    if (model) return textures_.modelImage(*model, image);
    return nullptr;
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
    staticDraws_ = 0;
    if (!cam || !ready_) return 0;

    float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.f;
    viewProj_ = cam->projectionMatrix(aspect) * cam->viewMatrix();
    auto t0 = std::chrono::steady_clock::now();
    double gpuCallMs = 0;  // time inside GL calls, left out of prepareMs_
    Vec3 camPos = cam->object().position();
    // Beyond the fog's full extent a surface draws in the background colour: leave it out.
    float reach = std::max(cam->farClip, cam->nearClip);
    if (fog) {
        if (fog->mode == FogMode::Linear)
            reach = std::min(reach, std::max(fog->end, fog->start));
        else if (fog->density > 0)
            reach =
                std::min(reach, (fog->mode == FogMode::Exponential ? 5.6f : 2.4f) / fog->density);
    }
    statics_.update(engine, models_);
    if (statics_.rebuiltCells() > 0) {
        // Chunks that were rebuilt or emptied left their GPU copies behind.
        std::unordered_map<std::uint64_t, bool> live;
        for (const StaticChunk& c : statics_.chunks())
            if (c.id) live[c.id] = true;
        for (auto it = chunkMeshes_.begin(); it != chunkMeshes_.end();) {
            if (!live.count(it->first)) {
                destroy(it->second);
                it = chunkMeshes_.erase(it);
            } else {
                ++it;
            }
        }
    }
    queue_.build(engine, models_, statics_.dynamic(), &viewProj_, camPos, reach);

    ViewPlanes view(viewProj_);
    opaqueChunks_.clear();
    blendedChunks_.clear();
    const auto& chunks = statics_.chunks();
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        const StaticChunk& c = chunks[i];
        if (c.indices.empty() || view.outside(c.boundsMin, c.boundsMax)) continue;
        float d = distanceToBox(camPos, c.boundsMin, c.boundsMax);
        if (d > reach) continue;
        (c.blended ? blendedChunks_ : opaqueChunks_).push_back({d, static_cast<int>(i)});
    }
    // Near to far for the opaque ones (the depth test then spares hidden pixels), far to near
    // for the see-through ones.
    std::sort(opaqueChunks_.begin(), opaqueChunks_.end());
    std::sort(blendedChunks_.begin(), blendedChunks_.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });

    DirectionalLight* light = engine.findComponent<DirectionalLight>();
    Vec3 dir = light ? light->direction() : glm::normalize(Vec3(-0.4f, -1.f, 0.3f));
    Color lc = light ? light->color : Color{1, 0.96f, 0.88f, 1};
    float li = light ? std::max(light->intensity, 0.f) : 1.f;
    Color amb = light ? light->ambient : Color{0.32f, 0.34f, 0.40f, 1};

    GlShader* programs[4] = {&instancedShader_[0], &instancedShader_[1], &staticShader_[0],
                             &staticShader_[1]};
    for (GlShader* sh : programs) {
        sh->use();
        glUniformMatrix4fv(sh->uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj_));
        glUniform3f(sh->uniform("uLightDir"), dir.x, dir.y, dir.z);
        glUniform3f(sh->uniform("uLightColor"), lc.r * li, lc.g * li, lc.b * li);
        glUniform3f(sh->uniform("uAmbient"), amb.r, amb.g, amb.b);
        glUniform3f(sh->uniform("uCameraPos"), camPos.x, camPos.y, camPos.z);
        if (fog) {
            glUniform3f(sh->uniform("uFogColor"), fog->color.r, fog->color.g, fog->color.b);
            glUniform4f(sh->uniform("uFog"), static_cast<float>(static_cast<int>(fog->mode) + 1),
                        fog->start, fog->end, fog->density);
        } else {
            glUniform4f(sh->uniform("uFog"), 0, 0, 0, 0);
        }
        glUniform1i(sh->uniform("uTex"), 0);
    }
    glActiveTexture(GL_TEXTURE0);
    const GlShader* current = nullptr;
    auto useProgram = [&](const GlShader& sh) {
        if (current != &sh) sh.use();
        current = &sh;
    };

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);

    int calls = 0;
    auto drawChunk = [&](int index) {
        const StaticChunk& c = chunks[static_cast<std::size_t>(index)];
        const GlTexture* tex = pictureFor(c.texture, c.model, c.image);
        useProgram(staticShader_[tex ? 1 : 0]);
        if (tex) glBindTexture(GL_TEXTURE_2D, tex->id);
        auto g0 = std::chrono::steady_clock::now();
        auto it = chunkMeshes_.find(c.id);
        if (it == chunkMeshes_.end()) it = chunkMeshes_.emplace(c.id, upload(c)).first;
        glBindVertexArray(it->second.vao);
        glDrawElements(GL_TRIANGLES, it->second.indexCount, GL_UNSIGNED_INT, nullptr);
        gpuCallMs +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - g0)
                .count();
        ++calls;
        ++staticDraws_;
    };
    auto drawBatch = [&](const DrawBatch& b) {
        const GpuMesh* mesh = meshFor(b);
        const GlTexture* tex =
            b.model ? pictureFor(b.texture, b.model,
                                 b.model->parts[static_cast<std::size_t>(b.part)].image)
                    : pictureFor(b.texture, nullptr, -1);
        useProgram(instancedShader_[tex ? 1 : 0]);
        if (tex) glBindTexture(GL_TEXTURE_2D, tex->id);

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
    };

    for (const auto& [d, index] : opaqueChunks_) drawChunk(index);
    for (const DrawBatch& b : queue_.batches())
        if (!b.blended && !b.instances.empty()) drawBatch(b);
    // See-through things come last; they test depth but do not write it.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (const auto& [d, index] : blendedChunks_) drawChunk(index);
    for (const DrawBatch& b : queue_.batches())
        if (b.blended && !b.instances.empty()) drawBatch(b);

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
