/*
 * Draws one frame of a scene: shadow maps first, then still geometry, moving batches, sky,
 * see-through things and first-person models. draw() gathers the batches, chunks and lights, fills
 * the uniforms every mesh shader shares, and hands each batch or chunk to a helper that picks a
 * shader and a cached GPU mesh. present() then moves the picture to the output, and drawDebug()
 * adds lines with the camera matrix draw() stored, so draw() must come first. The frame counter
 * ties the caches together: poses, skinned vertices and moving casters are worked out at most once
 * per frame, and still shadow depth is kept until its view or the geometry changes.
 */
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
#include "platform/render/ColorSpace.h"
#include "platform/render/DebugDraw.h"
#include "platform/render/DirectionalLight.h"
#include "platform/render/Environment.h"
#include "platform/render/FogSettings.h"
#include "platform/render/PrimitiveDetail.h"
#include "platform/render/ShadowFit.h"
#include "platform/render/Skinning.h"

namespace heist {

namespace {

// Positions arrive in world space, so the camera matrix is the only transform; the colour passes
// through unchanged.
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

// Per instance: model matrix, colour (linear), texture scale, normal matrix (computed once
// per object on the CPU: the software rasteriser runs vertex shaders on the calling thread),
// emitted light with the specular strength, and eight light indices.
constexpr int kInstanceFloats = 16 + 4 + 2 + 9 + 4 + 8;
// Float offsets within one instance record: 16 + 4 + 2 + 9 = 31 floats come before the emitted
// light, and its 4 put the light indices at 35. With those 8 a record is 43 floats, or 172 bytes.
// packInstances() and the attribute set-up in upload() must both follow any change here.
constexpr int kEmissiveAt = 31;
constexpr int kLightsAt = 35;

// Towards the light, tall things outside the view still throw shadows into it: world units.
constexpr float kCasterReach = 80;
// The sun's map moves in steps of about this many world units as the camera walks, so the
// depth of still things is drawn again only about once a step.
constexpr float kSunSnap = 4;

// Per axis, takes how far the point lies outside the box, or 0 between its faces. For a box from
// -1 to 1 and the point (5,0,0) that gives (4,0,0), a distance of 4; a point inside gives 0.
float distanceToBox(const Vec3& p, const Vec3& lo, const Vec3& hi) {
    return glm::length(glm::max(glm::max(lo - p, p - hi), Vec3(0)));
}

void copyMat(float* dst, const Mat4& m) {
    std::copy(glm::value_ptr(m), glm::value_ptr(m) + 16, dst);
}

void set4(float* dst, const Vec3& v, float w) {
    dst[0] = v.x;
    dst[1] = v.y;
    dst[2] = v.z;
    dst[3] = w;
}

}  // namespace

SceneRenderer::SceneRenderer(GlTextures& textures, ModelCache& models)
    : textures_(textures), models_(models) {
    // In this chain the new build stands on the left of each &&, so every part is tried even after
    // one has failed. If ready_ ends up false, draw() only clears the picture.
    ready_ = lineShader_.build("debug lines", kLineVs, kLineFs);
    // The common variants are built now so that a missing driver feature shows at start-up;
    // the rest on first use.
    ready_ = shaders_.get({MeshPath::Instanced, false, false, false}) && ready_;
    ready_ = shaders_.get({MeshPath::Merged, false, false, false}) && ready_;
    ready_ = sky_.ready() && ready_;
    // The loop number is both the enum value and the array index, so the five shapes must keep the
    // values 0 to 4. Shapes without a coarse mesh leave an empty slot, which coarseMeshFor() never
    // hands out.
    for (int s = 0; s < 5; ++s) {
        auto shape = static_cast<PrimitiveShape>(s);
        primitives_[s] = upload(makePrimitive(shape));
        if (hasCoarseMesh(shape)) coarsePrimitives_[s] = upload(makeCoarsePrimitive(shape));
    }
    glGenVertexArrays(1, &lineVao_);
    glGenBuffers(1, &lineVbo_);
    glBindVertexArray(lineVao_);
    glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
    // A line vertex is seven floats, three of position and four of colour, in the order
    // drawDebug() writes them.
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 7 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 7 * sizeof(float),
                          glBufferOffset(3 * sizeof(float)));
    glBindVertexArray(0);
    glGenTextures(1, &gridTex_);
    glBindTexture(GL_TEXTURE_2D, gridTex_);
    // Integer textures cannot be filtered, and the default minifying filter expects mipmaps;
    // without these two lines the texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
}

SceneRenderer::~SceneRenderer() {
    // The GL names are plain numbers that nothing else frees, so each cache is emptied by hand
    // while the context is still current.
    for (auto& [k, c] : casterMeshes_) destroy(c);
    for (auto& p : primitives_) destroy(p);
    for (auto& p : coarsePrimitives_) destroy(p);
    for (auto& [k, m] : modelMeshes_) destroy(m);
    for (auto& [k, m] : skinnedMeshes_) destroy(m.mesh);
    for (auto& [k, c] : chunkMeshes_) destroy(c);
    if (lineVbo_) glDeleteBuffers(1, &lineVbo_);
    if (lineVao_) glDeleteVertexArrays(1, &lineVao_);
    if (gridTex_) glDeleteTextures(1, &gridTex_);
}

namespace {
/// Frees the vertex and index buffers and the vertex array of `g` and empties it.
template <class G>
void freeGeometry(G& g) {
    // Clearing the struct at the end turns a second call on the same object into a no-op.
    if (g.vbo) glDeleteBuffers(1, &g.vbo);
    if (g.ibo) glDeleteBuffers(1, &g.ibo);
    if (g.vao) glDeleteVertexArrays(1, &g.vao);
    g = {};
}

/// Makes `g`'s vertex array with its vertex and index buffers filled, left bound with the
/// vertex buffer current, ready for the attributes.
template <class G, class V>
void startGeometry(G& g, const std::vector<V>& vertices,
                   const std::vector<std::uint32_t>& indices) {
    // The index buffer binding is stored in the vertex array, so the array has to be bound before
    // it. The vertex buffer binding is not: the attribute calls that follow pick up whichever
    // buffer is current then.
    g.indexCount = static_cast<int>(indices.size());
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(V)),
                 vertices.data(), GL_STATIC_DRAW);
}
}  // namespace

GpuChunk SceneRenderer::upload(const StaticChunk& c) {
    GpuChunk g;
    startGeometry(g, c.vertices, c.indices);
    // Locations 0 to 5 must agree with the inputs of the merged-mesh shaders. The depth-only pass
    // reuses this same vertex array.
    const GLsizei stride = sizeof(StaticVertex);
    auto attr = [&](GLuint loc, int n, std::size_t offset) {
        glEnableVertexAttribArray(loc);
        glVertexAttribPointer(loc, n, GL_FLOAT, GL_FALSE, stride, glBufferOffset(offset));
    };
    attr(0, 3, offsetof(StaticVertex, position));
    attr(1, 3, offsetof(StaticVertex, normal));
    attr(2, 2, offsetof(StaticVertex, uv));
    attr(3, 4, offsetof(StaticVertex, color));
    attr(4, 4, offsetof(StaticVertex, tangent));
    attr(5, 4, offsetof(StaticVertex, emissive));
    // Unbound so that a later index buffer binding cannot change this mesh's vertex array.
    glBindVertexArray(0);
    return g;
}

void SceneRenderer::destroy(GpuCaster& g) {
    freeGeometry(g);
}

void SceneRenderer::destroy(GpuChunk& g) {
    freeGeometry(g);
}

GpuMesh SceneRenderer::upload(const MeshData& m) {
    GpuMesh g;
    startGeometry(g, m.vertices, m.indices);
    // Each mesh owns an instance buffer, empty for now. drawInstances() refills it under the same
    // name, so the attribute pointers set below stay valid.
    glGenBuffers(1, &g.instances);
    auto vattr = [](GLuint loc, int n, std::size_t offset) {
        glEnableVertexAttribArray(loc);
        glVertexAttribPointer(loc, n, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              glBufferOffset(offset));
    };
    vattr(0, 3, offsetof(MeshVertex, position));
    vattr(1, 3, offsetof(MeshVertex, normal));
    vattr(2, 2, offsetof(MeshVertex, uv));
    vattr(3, 4, offsetof(MeshVertex, tangent));
    // From here the pointers must refer to the instance buffer, because glVertexAttribPointer
    // records the buffer bound at the moment of the call.
    glBindBuffer(GL_ARRAY_BUFFER, g.instances);
    const GLsizei stride = kInstanceFloats * sizeof(float);
    auto iattr = [&](GLuint loc, int n, int atFloat) {
        glEnableVertexAttribArray(loc);
        glVertexAttribPointer(loc, n, GL_FLOAT, GL_FALSE, stride,
                              glBufferOffset(static_cast<std::size_t>(atFloat) * sizeof(float)));
        // A divisor of 1 moves the attribute on once per instance instead of once per vertex.
        glVertexAttribDivisor(loc, 1);
    };
    // A mat4 input takes four locations in a row, one per column: 4 to 7, at floats 0, 4, 8 and
    // 12. The normal matrix likewise takes 10 to 12, at floats 22, 25 and 28. All 16 locations, 0
    // to 15, are then in use, which is the number OpenGL guarantees, so a further attribute would
    // need packing into these.
    for (int c = 0; c < 4; ++c) iattr(static_cast<GLuint>(4 + c), 4, c * 4);
    iattr(8, 4, 16);
    iattr(9, 2, 20);
    for (int c = 0; c < 3; ++c) iattr(static_cast<GLuint>(10 + c), 3, 22 + 3 * c);
    iattr(13, 4, kEmissiveAt);
    iattr(14, 4, kLightsAt);
    iattr(15, 4, kLightsAt + 4);
    glBindVertexArray(0);
    return g;
}

void SceneRenderer::destroy(GpuMesh& g) {
    if (g.instances) glDeleteBuffers(1, &g.instances);
    freeGeometry(g);
}

// Primitives come ready from the constructor, skinned parts have a mesh per skinned object, and
// other model parts are uploaded on first use and shared by every batch with the same model and
// part.
const GpuMesh* SceneRenderer::meshFor(const DrawBatch& b) {
    if (!b.model) return &primitives_[static_cast<int>(b.shape)];
    if (b.skinnedBy) return skinnedMeshFor(b);
    auto key = std::make_pair(b.model, b.part);
    auto it = modelMeshes_.find(key);
    if (it == modelMeshes_.end())
        it =
            modelMeshes_.emplace(key, upload(b.model->parts[static_cast<std::size_t>(b.part)].mesh))
                .first;
    return &it->second;
}

const GpuMesh* SceneRenderer::skinnedMeshFor(const DrawBatch& b) {
    const ModelPart& part = b.model->parts[static_cast<std::size_t>(b.part)];
    // Keyed by the skinned object's serial rather than by the model, since two characters with one
    // model stand in different poses and need separate vertices.
    auto key = std::make_pair(b.skinnedBy->serial(), b.part);
    auto it = skinnedMeshes_.find(key);
    if (it == skinnedMeshes_.end())
        it = skinnedMeshes_.emplace(key, SkinnedMesh{upload(part.mesh)}).first;
    SkinnedMesh& s = it->second;
    // Shadow passes and the view may all ask for this mesh in one frame; only the first request
    // does the skinning.
    if (s.frame != frame_) {
        // Parts of one object that share a skin share its joints too, so the pose is worked out
        // once for all of them.
        Pose& pose = poses_[{b.skinnedBy->serial(), part.skin}];
        if (pose.frame != frame_) {
            poseJoints(*b.model, part.skin, b.skinnedBy->object(), pose.joints);
            pose.frame = frame_;
        }
        skinVertices(part, pose.joints, skinnedVertices_);
        glBindBuffer(GL_ARRAY_BUFFER, s.mesh.vbo);
        // Overwrites the buffer in place, so the skinned vertices must not outnumber those first
        // uploaded from the part.
        glBufferSubData(GL_ARRAY_BUFFER, 0,
                        static_cast<GLsizeiptr>(skinnedVertices_.size() * sizeof(MeshVertex)),
                        skinnedVertices_.data());
        s.frame = frame_;
    }
    return &s.mesh;
}

void SceneRenderer::dropUnusedSkins() {
    // A mesh last used in frame 10 is still there in frame 12 and goes in frame 13, so a short
    // absence does not cost a new upload. The loop steps by hand because erase() returns the next
    // entry.
    for (auto it = skinnedMeshes_.begin(); it != skinnedMeshes_.end();)
        if (it->second.frame + 2 < frame_) {
            destroy(it->second.mesh);
            it = skinnedMeshes_.erase(it);
        } else {
            ++it;
        }
    std::erase_if(poses_, [this](const auto& p) { return p.second.frame + 2 < frame_; });
}

const GpuChunk& SceneRenderer::chunkMesh(const StaticChunk& c) {
    // Looked up by id alone: a chunk whose contents change must come with a new id, or its old GPU
    // copy would be drawn. draw() removes the copies whose id is gone.
    auto it = chunkMeshes_.find(c.id);
    if (it == chunkMeshes_.end()) it = chunkMeshes_.emplace(c.id, upload(c)).first;
    return it->second;
}

const GlTexture* SceneRenderer::colorFor(const std::string& texture, const ModelData* model,
                                         int image) {
    // A texture named on the object wins over the model's own image. Null is a valid answer: the
    // callers then choose the shader variant without a colour texture.
    if (!texture.empty()) return textures_.colorPicture(texture);
    if (model) return textures_.modelImage(*model, image, true);
    return nullptr;
}

const GlTexture* SceneRenderer::normalFor(const std::string& normalMap, const ModelData* model,
                                          int image) {
    // Returning null here turns normal mapping off everywhere at once, since the callers choose
    // the shader variant by whether a map came back.
    if (!settings_.normalMaps) return nullptr;
    if (!normalMap.empty()) return textures_.picture(normalMap);
    if (model) return textures_.modelImage(*model, image, false);
    return nullptr;
}

void SceneRenderer::uploadLightGrid() {
    glActiveTexture(GL_TEXTURE0 + MeshShaders::kLightGridUnit);
    glBindTexture(GL_TEXTURE_2D, gridTex_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Two texels of four bytes each make eight bytes per grid cell, hence the doubled width. The
    // integer format hands the shader the numbers as they are, not scaled to 0 to 1.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8UI, grid_.width() * 2, grid_.depth(), 0, GL_RGBA_INTEGER,
                 GL_UNSIGNED_BYTE, grid_.cells().data());
    // Later texture binds that rely on unit 0 would otherwise replace the light grid.
    glActiveTexture(GL_TEXTURE0);
}

const GpuMesh* SceneRenderer::coarseMeshFor(const DrawBatch& b) const {
    if (b.model || !hasCoarseMesh(b.shape)) return nullptr;
    return &coarsePrimitives_[static_cast<int>(b.shape)];
}

std::size_t SceneRenderer::packInstances(const DrawBatch& b, bool shadowPass, float night,
                                         int detail) {
    // Sized for the whole batch; skipped instances leave no gap, and the returned count says how
    // many records are filled. The buffer is shared by all batches, so each packing has to be
    // drawn before the next one overwrites it.
    instanceData_.resize(b.instances.size() * kInstanceFloats);
    float* out = instanceData_.data();
    std::size_t n = 0;
    int picked[kMaxLightsPerSurface];
    for (std::size_t k = 0; k < b.instances.size(); ++k) {
        const DrawInstance& in = b.instances[k];
        if (shadowPass && !in.castShadows) continue;
        // A detail of -1 takes every instance, 0 those for the full mesh and 1 those for the
        // coarse one. For 0 and 1, coarse_ must hold the flags drawBatch() has just made for this
        // very batch.
        if (detail >= 0 && coarse_[k] != detail) continue;
        copyMat(out, in.model);
        if (!shadowPass) {
            Vec3 c = linearFromSrgb(in.color);
            set4(out + 16, c, in.color.a);
            out[20] = in.uvScale.x;
            out[21] = in.uvScale.y;
            // The inverse transpose keeps normals upright on surfaces under uneven scale:
            // stretching x by 2 halves the normal's x. The shader reads it as three columns of
            // three floats.
            glm::mat3 nm = glm::inverseTranspose(glm::mat3(in.model));
            const float* p = glm::value_ptr(nm);
            std::copy(p, p + 9, out + 22);
            // Night-only light scales with the night value, so at 0 it is dark by day; other
            // emitted light keeps its full strength.
            float k = in.emissiveNightOnly ? night : 1.f;
            set4(out + kEmissiveAt,
                 Vec3(in.emissive.r, in.emissive.g, in.emissive.b) * std::max(k, 0.f),
                 std::clamp(in.specular, 0.f, 1.f));
            int count = pickLights(lights_, Vec3(in.model[3]), in.radius,
                                   settings_.lightsPerSurface, picked);
            // All eight slots are written, unused ones as -1, because the buffer still holds
            // numbers from earlier batches.
            for (int i = 0; i < kMaxLightsPerSurface; ++i)
                out[kLightsAt + i] = i < count ? static_cast<float>(picked[i]) : -1.f;
        }
        out += kInstanceFloats;
        ++n;
    }
    return n;
}

int SceneRenderer::drawBatch(const DrawBatch& b, float night) {
    // Which textures exist decides the shader variant, so mesh and textures are looked up before
    // any GL state is set. The return value counts draw calls: 0 without a shader, 1 normally, 2
    // when the batch is split by detail.
    const GpuMesh* mesh = meshFor(b);
    const ModelPart* part = b.model ? &b.model->parts[static_cast<std::size_t>(b.part)] : nullptr;
    const GlTexture* tex = colorFor(b.texture, b.model, part ? part->image : -1);
    const GlTexture* nrm = normalFor(b.normalMap, b.model, part ? part->normalImage : -1);
    const GlShader* sh =
        shaders_.get({MeshPath::Instanced, tex != nullptr, nrm != nullptr, b.boxMapped});
    if (!sh) return 0;
    // Round primitives small on screen take the coarse mesh. Not see-through ones: the two
    // draws would break their back-to-front order.
    const GpuMesh* coarse = lodPixelsPerUnit_ > 0 && !b.blended ? coarseMeshFor(b) : nullptr;
    int detail = -1;
    if (coarse) {
        coarse_.resize(b.instances.size());
        bool anyFine = false, anyCoarse = false;
        for (std::size_t k = 0; k < b.instances.size(); ++k) {
            const DrawInstance& in = b.instances[k];
            float d = glm::length(Vec3(in.model[3]) - lodEye_);
            // Judged for each instance by its radius and its distance from the eye, so one batch
            // can hold both kinds.
            coarse_[k] = coarseLooksTheSame(in.radius, d, lodPixelsPerUnit_) ? 1 : 0;
            (coarse_[k] ? anyCoarse : anyFine) = true;
        }
        // Only a mixed batch needs two draws. If all instances are fine the coarse mesh is
        // dropped; if all are coarse it takes the place of the full one. In both cases detail
        // stays -1 and everything is packed at once.
        if (!anyCoarse) coarse = nullptr;
        if (anyCoarse && !anyFine) mesh = coarse, coarse = nullptr;
        if (coarse) detail = 0;
    }
    std::size_t n = packInstances(b, false, night, detail);
    // The clock starts after packing, so packing counts as preparation and only the GL calls go
    // into glMs_.
    auto g0 = std::chrono::steady_clock::now();
    sh->use();
    glUniform1f(sh->uniform("uSeeThrough"), b.blended ? 1.f : 0.f);
    if (tex) {
        glActiveTexture(GL_TEXTURE0 + MeshShaders::kColorUnit);
        glBindTexture(GL_TEXTURE_2D, tex->id);
    }
    if (nrm) {
        glActiveTexture(GL_TEXTURE0 + MeshShaders::kNormalUnit);
        glBindTexture(GL_TEXTURE_2D, nrm->id);
    }
    glMs_ +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - g0).count();
    // This draw has to come before the second packing below, which reuses instanceData_.
    drawInstances(*mesh, n);
    if (!coarse) return 1;
    drawInstances(*coarse, packInstances(b, false, night, 1));
    return 2;
}

void SceneRenderer::drawInstances(const GpuMesh& mesh, std::size_t n) {
    auto g0 = std::chrono::steady_clock::now();
    glBindBuffer(GL_ARRAY_BUFFER, mesh.instances);
    // Orphaning the buffer each frame lets the driver keep drawing last frame's data.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(n * kInstanceFloats * sizeof(float)),
                 instanceData_.data(), GL_STREAM_DRAW);
    // The vertex array already points at mesh.instances; refilling that buffer keeps its name, so
    // no attribute needs setting again.
    glBindVertexArray(mesh.vao);
    glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(n));
    glMs_ +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - g0).count();
}

int SceneRenderer::drawChunk(const StaticChunk& c, float night) {
    const GlTexture* tex = colorFor(c.texture, c.model, c.image);
    const GlTexture* nrm = normalFor(c.normalMap, c.model, c.normalImage);
    const GlShader* sh = shaders_.get({MeshPath::Merged, tex != nullptr, nrm != nullptr, false});
    if (!sh) return 0;
    auto g0 = std::chrono::steady_clock::now();
    // No model matrix is set, unlike for instances: merged vertices already stand in world space.
    sh->use();
    // One scale serves the whole chunk, because the emitted light is stored in its vertices and
    // cannot follow the night one by one.
    glUniform1f(sh->uniform("uEmissiveScale"), c.emissiveNightOnly ? night : 1.f);
    if (tex) {
        glActiveTexture(GL_TEXTURE0 + MeshShaders::kColorUnit);
        glBindTexture(GL_TEXTURE_2D, tex->id);
    }
    if (nrm) {
        glActiveTexture(GL_TEXTURE0 + MeshShaders::kNormalUnit);
        glBindTexture(GL_TEXTURE_2D, nrm->id);
    }
    const GpuChunk& g = chunkMesh(c);
    glBindVertexArray(g.vao);
    glDrawElements(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr);
    glMs_ +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - g0).count();
    return 1;
}

const SceneRenderer::GpuCaster& SceneRenderer::casterMesh(const StaticCasterChunk& c) {
    // Works like chunkMesh(), with positions only: depth needs nothing else, and less data passes
    // through the vertex stage.
    auto it = casterMeshes_.find(c.id);
    if (it != casterMeshes_.end()) return it->second;
    GpuCaster g;
    startGeometry(g, c.positions, c.indices);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vec3), nullptr);
    glBindVertexArray(0);
    return casterMeshes_.emplace(c.id, g).first->second;
}

int SceneRenderer::drawStillCasters(const Mat4& viewProj, const Vec3* sphereCenter,
                                    float sphereRadius) {
    // The caller must already have bound the shadow map and set its viewport; this only chooses
    // and draws the chunks.
    const GlShader* merged = shaders_.get({MeshPath::MergedDepth, false, false, false});
    if (!merged) return 0;
    int calls = 0;
    ViewVolume volume(viewProj);
    auto g0 = std::chrono::steady_clock::now();
    merged->use();
    glUniformMatrix4fv(merged->uniform("uDepthViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    for (const StaticCasterChunk& c : statics_.casterChunks()) {
        if (c.indices.empty() || volume.outsideBox(c.boundsMin, c.boundsMax)) continue;
        // For a spot light, chunks wholly beyond its range are left out. The sun passes no centre,
        // so only the box test applies to it.
        if (sphereCenter && distanceToBox(*sphereCenter, c.boundsMin, c.boundsMax) > sphereRadius)
            continue;
        const GpuCaster& g = casterMesh(c);
        glBindVertexArray(g.vao);
        glDrawElements(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr);
        ++calls;
    }
    glMs_ +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - g0).count();
    return calls;
}

bool SceneRenderer::collectMovingCasters(const Mat4& viewProj, const Vec3* sphereCenter,
                                         float sphereRadius, Engine& engine,
                                         std::uint32_t excludeLayers) {
    // Every moving caster once a frame, whatever the map; each map then picks its own. Culled
    // by the map's own view, not the camera's: a guard behind the camera still throws his
    // shadow ahead of it.
    if (castersFrame_ != frame_) {
        casters_.build(engine, models_, statics_.dynamic(), nullptr, Vec3(0), 0.f,
                       RenderFilter{kAllLayers & ~excludeLayers});
        castersFrame_ = frame_;
    }
    // Leaves one flag per instance in casterPick_, in batch order. drawMovingCasters() walks the
    // batches in the same order, so it has to run next with the same matrix, before another map's
    // picks replace these.
    ViewVolume volume(viewProj);
    casterPick_.clear();
    bool any = false;
    for (const DrawBatch& b : casters_.batches())
        for (const DrawInstance& in : b.instances) {
            // Only spheres reaching the map count. At range 10, a caster of radius 1 whose centre
            // is 10.5 away still counts, as its near side lies at 9.5.
            Vec3 c(in.model[3]);
            bool inMap = !b.blended && in.castShadows && !volume.outsideSphere(c, in.radius) &&
                         !(sphereCenter && sphereRadius > 0 &&
                           glm::length(c - *sphereCenter) - in.radius > sphereRadius);
            casterPick_.push_back(inMap ? 1 : 0);
            any = any || inMap;
        }
    return any;
}

int SceneRenderer::drawMovingCasters(const Mat4& viewProj, ShadowMaps::Map map,
                                     const TexelRect& viewport) {
    const GlShader* inst = shaders_.get({MeshPath::Depth, false, false, false});
    if (!inst) return 0;
    // Only the texels the casters may cover are drawn (and restored from the still map next
    // time).
    TexelRect touched;
    std::size_t k = 0;
    // The first walk only adds up the rectangles the picked casters may cover. The index k moves
    // on for every instance, picked or not, to stay in step with the flags.
    for (const DrawBatch& b : casters_.batches())
        for (const DrawInstance& in : b.instances)
            if (casterPick_[k++])
                touched =
                    unite(touched, sphereRect(viewProj, Vec3(in.model[3]), in.radius, viewport));
    if (touched.empty()) return 0;
    // Noted before drawing, so that the map knows which texels no longer match the still depth.
    shadowMaps_.drewLive(map, touched);
    glEnable(GL_SCISSOR_TEST);
    glScissor(touched.x0, touched.y0, touched.x1 - touched.x0, touched.y1 - touched.y0);
    int calls = 0;
    inst->use();
    glUniformMatrix4fv(inst->uniform("uDepthViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    // Starts again from the first flag, as the second walk goes over the same instances.
    k = 0;
    for (const DrawBatch& b : casters_.batches()) {
        instanceData_.resize(b.instances.size() * kInstanceFloats);
        std::size_t n = 0;
        // Only the matrix is filled, but records keep their full length: the mesh's attributes
        // step by kInstanceFloats whichever shader runs.
        for (const DrawInstance& in : b.instances)
            if (casterPick_[k++]) copyMat(instanceData_.data() + kInstanceFloats * n++, in.model);
        if (n == 0) continue;
        // A round caster's facets are far finer than the map's texels.
        const GpuMesh* mesh = coarseMeshFor(b);
        if (!mesh) mesh = meshFor(b);
        auto g0 = std::chrono::steady_clock::now();
        // A closed shape's depth towards the light is that of its faces turned to the light:
        // the others need not be set up at all.
        if (!b.model && b.shape != PrimitiveShape::Plane) {
            // Culling is set anew for each batch, since closed primitives alternate with models
            // and planes, which may show either side to the light.
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
        } else {
            glDisable(GL_CULL_FACE);
        }
        glMs_ += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - g0)
                     .count();
        drawInstances(*mesh, n);
        ++calls;
    }
    // Must not stay on: glClear obeys the scissor too, and the clear before the view would reach
    // only this rectangle.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    return calls;
}

void SceneRenderer::assignSpotSlots() {
    // The few shadow-casting spots nearest the camera get a map; one that had a map last
    // frame keeps its tile, so its still depth need not be drawn again.
    const int want = std::clamp(settings_.spotShadows, 0, 4);
    // Holds pointers into lights_, so that list must not grow or be reordered while they are in
    // use.
    std::vector<FrameLight*> chosen;
    for (FrameLight& l : lights_)
        if (l.spot && l.castShadows && static_cast<int>(chosen.size()) < want) chosen.push_back(&l);
    // The shader tries slots 0..n-1 only, so a kept tile must lie below the number in use.
    const int n = static_cast<int>(chosen.size());
    bool taken[4] = {false, false, false, false};
    // With two slots, A in 0 and B in 1 last frame, and now C and B chosen: B keeps 1 and C gets 0
    // in the round below. If B alone remains, n is 1, slot 1 is out of bounds, and B moves to 0
    // with its depth drawn again.
    for (FrameLight* l : chosen)
        for (int s = 0; s < n; ++s)
            if (spotCache_[s].valid && spotCache_[s].source == l->source && !taken[s]) {
                l->shadowSlot = s;
                taken[s] = true;
                break;
            }
    // Newcomers fill the free slots. As many slots as lights are open, so each one finds a place.
    for (FrameLight* l : chosen) {
        if (l->shadowSlot >= 0) continue;
        for (int s = 0; s < n; ++s)
            if (!taken[s]) {
                l->shadowSlot = s;
                taken[s] = true;
                break;
            }
    }
    shadowedSpots_ = n;
}

int SceneRenderer::draw(Engine& engine, int width, int height) {
    auto t0 = std::chrono::steady_clock::now();
    // Where the picture goes (the window, or an off-screen target); making maps and targets
    // binds others on the way.
    GLint output = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &output);
    glMs_ = 0;
    // Moving the counter on makes last frame's poses, skinned vertices and caster list out of
    // date; it has to happen before anything is looked up by frame.
    ++frame_;
    dropUnusedSkins();
    staticDraws_ = 0;
    passDraws_ = 0;
    shadowedSpots_ = 0;
    quality_ = storedQuality(engine.settings());
    settings_ = qualitySettings(quality_);

    Camera* cam = Camera::main(engine);
    const Environment* env = Environment::active(engine);
    // The scene's fog; with several running, the first in the scene's order counts.
    FogSettings* fog = nullptr;
    int fogs = 0;
    // Counts only fog of this engine, as the list spans all running ones. The search through the
    // scene is needed only when there is more than one.
    for (FogSettings* f : FogSettings::allRunning())
        if (&f->engine() == &engine && f->running() && ++fogs == 1) fog = f;
    if (fogs > 1) fog = engine.findComponent<FogSettings>();
    haveCamera_ = cam != nullptr && ready_;
    if (!haveCamera_) {
        // Mode None sends the clear straight to the output, and present() then has nothing to do.
        post_.begin(AntiAliasing::None, width, height);
        Color bg = Color{0.05f, 0.05f, 0.07f, 1};
        glViewport(0, 0, width, height);
        glClearColor(bg.r, bg.g, bg.b, 1);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        lights_.clear();
        prepareMs_ = 0;
        return 0;
    }

    float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.f;
    const Mat4 projection = cam->projectionMatrix(aspect);
    viewProj_ = projection * cam->viewMatrix();
    Vec3 camPos = cam->object().position();
    // The level-of-detail choice needs the screen size of one unit at distance 1: with a 60 degree
    // field of view and 1080 rows that is 1.732 * 540, about 935 pixels.
    lodEye_ = camPos;
    lodPixelsPerUnit_ = projection[1][1] * static_cast<float>(height) * 0.5f;
    // Beyond the fog's full extent a surface draws in the fog's colour: leave it out.
    float reach = std::max(cam->farClip, cam->nearClip);
    if (fog) {
        // Linear fog is full at its end. The other modes shorten the view by density: at 0.05
        // exponential fog ends it at 112 units and the remaining mode at 48. A density of 0 leaves
        // the camera's range as it is.
        if (fog->mode == FogMode::Linear)
            reach = std::min(reach, std::max(fog->end, fog->start));
        else if (fog->density > 0)
            reach =
                std::min(reach, (fog->mode == FogMode::Exponential ? 5.6f : 2.4f) / fog->density);
    }
    // The bit of the first-person layer, or 0 if the camera has none. The same bit keeps that
    // layer out of the merged geometry, the main queue and the shadows, and must be set before
    // update() merges anything.
    const std::uint32_t vmBit = cam->viewModelLayer >= 0 ? layerBit(cam->viewModelLayer) : 0u;
    statics_.keepApart = vmBit;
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
        // The map is reused, but chunk ids and caster ids are separate sets and must not mix.
        live.clear();
        for (const StaticCasterChunk& c : statics_.casterChunks())
            if (c.id) live[c.id] = true;
        for (auto it = casterMeshes_.begin(); it != casterMeshes_.end();) {
            if (!live.count(it->first)) {
                destroy(it->second);
                it = casterMeshes_.erase(it);
            } else {
                ++it;
            }
        }
    }
    queue_.build(engine, models_, statics_.dynamic(), &viewProj_, camPos, reach,
                 RenderFilter{kAllLayers & ~vmBit});
    // First-person models share the camera's view but have their own projection. Without such a
    // layer the list is still built, from nothing, so that last frame's models do not linger.
    Mat4 vmViewProj = cam->viewModelProjection(aspect) * cam->viewMatrix();
    if (vmBit)
        viewModels_.build(engine, models_, statics_.dynamic(), &vmViewProj, camPos, 0,
                          RenderFilter{vmBit});
    else
        viewModels_.build(engine, models_, {}, &vmViewProj, camPos, 0, RenderFilter{0});

    ViewVolume view(viewProj_);
    opaqueChunks_.clear();
    const auto& chunks = statics_.chunks();
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        const StaticChunk& c = chunks[i];
        if (c.indices.empty() || view.outsideBox(c.boundsMin, c.boundsMax)) continue;
        // Measured to the nearest point of the box, so a large chunk stays as long as a part of it
        // is within reach.
        float d = distanceToBox(camPos, c.boundsMin, c.boundsMax);
        if (d > reach) continue;
        opaqueChunks_.push_back({d, static_cast<int>(i)});
    }
    // Near to far: the depth test then spares hidden pixels.
    std::sort(opaqueChunks_.begin(), opaqueChunks_.end());

    // ---- Light of the frame ----
    SkyState sky;
    if (env) sky = env->sky();
    Vec3 keyDir, keyColor, ambSky, ambGround;
    bool keyShadows = true;
    // Light comes from the environment if there is one, else from a directional light, else from
    // fixed values, so that a bare scene is still lit.
    if (env) {
        keyDir = sky.keyDirection;
        keyColor = sky.keyColor;
        ambSky = sky.ambientSky;
        ambGround = sky.ambientGround;
        keyShadows = env->castShadows;
    } else {
        DirectionalLight* light = engine.findComponent<DirectionalLight>();
        keyDir = light ? light->direction() : glm::normalize(Vec3(-0.4f, -1.f, 0.3f));
        keyColor = linearFromSrgb(light ? light->color : Color{1, 0.96f, 0.88f, 1}) *
                   (light ? std::max(light->intensity, 0.f) : 1.f) * 2.2f;
        ambSky = linearFromSrgb(light ? light->ambient : Color{0.32f, 0.34f, 0.40f, 1}) * 2.f;
        ambGround = ambSky * 0.6f;
        keyShadows = light ? light->castShadows : true;
    }
    // Without an environment night is 0, so lamps that glow only at night stay dark.
    const float night = env ? sky.night : 0.f;
    // The order matters: slots are written into the gathered lights, and the grid, the instance
    // records and the uniforms all refer to lights by their place in lights_. The list must keep
    // its order from here on.
    gatherLights(engine, view, camPos, reach, night, lights_);
    assignSpotSlots();
    grid_.build(lights_, camPos, reach, settings_.lightsPerSurface);

    // A key light that is practically black throws no visible shadow, so the whole sun pass is
    // skipped.
    const bool sunShadows =
        settings_.sunShadowSize > 0 && keyShadows && keyColor.x + keyColor.y + keyColor.z > 1e-3f;
    shaders_.setOptions({sunShadows ? settings_.sunShadowTaps : 0, shadowedSpots_,
                         settings_.spotShadowTaps,
                         std::clamp(settings_.lightsPerSurface, 1, kMaxLightsPerSurface)});
    // A map that is not needed this frame is asked for at its present size, so it is not made
    // again when the sun or a spot comes back.
    shadowMaps_.ensure(sunShadows ? settings_.sunShadowSize : shadowMaps_.sunSize(),
                       shadowedSpots_ > 0 ? settings_.spotShadowSize : shadowMaps_.spotTileSize());

    // ---- Shadow maps ----
    auto shadowStart = std::chrono::steady_clock::now();
    FrameUniforms fu{};
    float shadowDistance = std::min(settings_.shadowDistance, reach);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depth a little away from the light, more on steep faces, so that lit
    // surfaces do not shadow themselves.
    glPolygonOffset(1.5f, 3.f);
    bool sunMapUsed = false, sunLive = false, spotLive = false;
    // Still geometry changed: every kept map is stale.
    if (statics_.rebuiltCells() > 0 || shadowMaps_.sunSize() != sunCache_.size) {
        sunCache_ = {};
        sunCache_.size = shadowMaps_.sunSize();
    }
    if (statics_.rebuiltCells() > 0 || shadowMaps_.spotTileSize() != spotCacheSize_) {
        for (auto& c : spotCache_) c = {};
        spotCacheSize_ = shadowMaps_.spotTileSize();
    }
    if (sunShadows && shadowMaps_.sunSize() > 0) {
        ShadowCamera sc;
        sc.position = camPos;
        sc.rotation = cam->object().rotation();
        sc.fieldOfView = cam->fieldOfView;
        sc.aspect = aspect;
        sc.nearClip = cam->nearClip;
        SunShadow fit =
            fitSunShadow(sc, shadowDistance, keyDir, shadowMaps_.sunSize(), kCasterReach, kSunSnap);
        // Depth is clamped, not clipped, towards the light: casters beyond the map's near
        // side still throw their shadows.
        glEnable(GL_DEPTH_CLAMP);
        // An exact comparison works because the map moves in steps: within one step the fitted
        // matrix stays the same and the still depth is kept.
        if (!sunCache_.valid || sunCache_.viewProj != fit.viewProj) {
            shadowMaps_.beginStill(ShadowMaps::Map::Sun, true);
            passDraws_ += drawStillCasters(fit.viewProj, nullptr, 0);
            sunCache_.valid = true;
            sunCache_.viewProj = fit.viewProj;
        }
        // With no moving caster in the map nothing is drawn into the live one; sunLive stays false
        // and the shaders read the still map itself.
        if (collectMovingCasters(fit.viewProj, nullptr, 0, engine, vmBit)) {
            shadowMaps_.beginLive(ShadowMaps::Map::Sun);
            passDraws_ += drawMovingCasters(fit.viewProj, ShadowMaps::Map::Sun,
                                            shadowMaps_.mapRect(ShadowMaps::Map::Sun));
            sunLive = true;
        }
        glDisable(GL_DEPTH_CLAMP);
        copyMat(fu.sunShadow, fit.viewProj);
        fu.shadowParams[0] = 1.f / static_cast<float>(shadowMaps_.sunSize());
        fu.shadowParams[1] = fit.texel * 1.5f;
        sunMapUsed = true;
    }
    if (shadowedSpots_ > 0 && shadowMaps_.spotTileSize() > 0) {
        Mat4 mats[4];
        bool stillBound = false;
        for (const FrameLight& l : lights_) {
            if (l.shadowSlot < 0) continue;
            // Clamped because rounding may push the cosine just past 1, where acos gives no
            // number. A cosine of 0.866 is 30 degrees from the axis, so the full cone is 60.
            float cone = glm::degrees(std::acos(std::clamp(l.cosOuter, -1.f, 1.f))) * 2;
            Mat4 m = spotShadowMatrix(l.position, l.direction, cone, l.range);
            mats[l.shadowSlot] = m;
            copyMat(fu.spotShadow[l.shadowSlot], m);
            SpotCache& cache = spotCache_[l.shadowSlot];
            // Compared exactly: a lamp that moves or turns at all gets new still depth in the same
            // frame, while a fixed one costs nothing.
            if (cache.valid && cache.source == l.source && cache.viewProj == m) continue;
            // The spots share one map. It is bound once and cleared tile by tile, so tiles that
            // are still good keep their depth.
            if (!stillBound) shadowMaps_.beginStill(ShadowMaps::Map::Spots, false);
            stillBound = true;
            shadowMaps_.clearSpotTile(l.shadowSlot);
            shadowMaps_.spotViewport(l.shadowSlot);
            passDraws_ += drawStillCasters(m, &l.position, l.range);
            cache = {true, l.source, m};
        }
        bool liveBound = false;
        // A second loop, once every still tile is up to date, so the switch from the still map to
        // the live one happens once instead of once per lamp.
        for (const FrameLight& l : lights_) {
            if (l.shadowSlot < 0) continue;
            if (!collectMovingCasters(mats[l.shadowSlot], &l.position, l.range, engine, vmBit))
                continue;
            if (!liveBound) shadowMaps_.beginLive(ShadowMaps::Map::Spots);
            liveBound = true;
            shadowMaps_.spotViewport(l.shadowSlot);
            passDraws_ += drawMovingCasters(mats[l.shadowSlot], ShadowMaps::Map::Spots,
                                            shadowMaps_.spotTile(l.shadowSlot));
        }
        spotLive = liveBound;
        // The map is two tiles across, so with tiles of 512 one texel is 1/1024 of its width.
        fu.shadowParams[2] = 1.f / static_cast<float>(shadowMaps_.spotTileSize() * 2);
    }
    // Switched off again, or the scene's own depth would be shifted as well.
    glDisable(GL_POLYGON_OFFSET_FILL);
    // The shadow passes left their own framebuffers bound, and post_.begin() takes whatever is
    // bound as the output; without this line the picture would end up in a shadow map.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(output));
    shadowMs_ =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - shadowStart)
            .count();

    // ---- Frame values ----
    copyMat(fu.viewProj, viewProj_);
    set4(fu.cameraPos, camPos, 1);
    // The fourth components carry flags and extras. This one says whether a sun map was drawn, so
    // the shader does not read an old one.
    set4(fu.keyDir, keyDir, sunMapUsed ? 1.f : 0.f);
    set4(fu.keyColor, keyColor, 0);
    set4(fu.ambientSky, ambSky, 0);
    set4(fu.ambientGround, ambGround, 0);
    Vec3 flat = fog ? linearFromSrgb(fog->color) : linearFromSrgb(cam->backgroundColor);
    if (env) {
        set4(fu.zenith, sky.zenith, 0);
        // A 1 in the last place marks a sky with its own colours; the other branch writes 0 with a
        // single flat colour.
        set4(fu.horizon, sky.horizon, 1);
        set4(fu.sunGlow, sky.sunGlow, 0);
        set4(fu.sunDir, sky.sunDirection, 0);
    } else {
        set4(fu.horizon, flat, 0);
    }
    set4(fu.fogColor, flat, 0);
    if (fog) {
        // Modes are shifted up by one so that 0, the value fu starts with, can mean no fog.
        fu.fog[0] = static_cast<float>(static_cast<int>(fog->mode) + 1);
        fu.fog[1] = fog->start;
        fu.fog[2] = fog->end;
        fu.fog[3] = fog->density;
    }
    fu.shadowParams[3] = env ? sky.exposure : 1.f;
    fu.output[0] = post_.lumaInAlpha(settings_.antiAliasing) ? 1.f : 0.f;
    // Shadows fade over the last fifth of their distance instead of stopping at a line: for 50
    // units, between 40 and 50.
    fu.shadowFade[0] = shadowDistance * 0.8f;
    fu.shadowFade[1] = shadowDistance;
    fu.grid[0] = grid_.origin().x;
    fu.grid[1] = grid_.origin().y;
    // Sent as an inverse so that the shader multiplies; the lower bound of 0.5 keeps it from
    // dividing by zero.
    fu.grid[2] = 1.f / std::max(grid_.cellSize, 0.5f);
    fu.gridSize[0] = static_cast<float>(grid_.width());
    fu.gridSize[1] = static_cast<float>(grid_.depth());
    for (std::size_t i = 0; i < lights_.size(); ++i) {
        const FrameLight& l = lights_[i];
        set4(fu.lightPos[i], l.position, l.range);
        // Lights without a map carry slot -1 here.
        set4(fu.lightColor[i], l.color, static_cast<float>(l.shadowSlot));
        // No cosine lies below -1, so -2 marks a light that shines all round: any direction falls
        // within its cone.
        set4(fu.lightDir[i], l.direction, l.spot ? l.cosOuter : -2.f);
        fu.lightCone[i][0] = l.cosInner;
        // Shadowed spots are copied once more, ordered by slot, so that the shader can run through
        // slots 0 to n-1. This must follow the four writes above, which it copies from.
        if (l.shadowSlot >= 0) {
            const int s = l.shadowSlot;
            fu.spotLights[s] = static_cast<float>(i);
            std::copy(fu.lightPos[i], fu.lightPos[i] + 4, fu.spotPos[s]);
            std::copy(fu.lightColor[i], fu.lightColor[i] + 4, fu.spotColor[s]);
            std::copy(fu.lightDir[i], fu.lightDir[i] + 4, fu.spotDir[s]);
            std::copy(fu.lightCone[i], fu.lightCone[i] + 4, fu.spotCone[s]);
        }
    }
    shaders_.setFrame(fu);
    uploadLightGrid();
    glActiveTexture(GL_TEXTURE0 + MeshShaders::kSunShadowUnit);
    // Takes the live map only if a moving caster was drawn into it this frame; otherwise the still
    // map already holds all the depth.
    glBindTexture(GL_TEXTURE_2D, shadowMaps_.texture(ShadowMaps::Map::Sun, sunLive));
    glActiveTexture(GL_TEXTURE0 + MeshShaders::kSpotShadowUnit);
    glBindTexture(GL_TEXTURE_2D, shadowMaps_.texture(ShadowMaps::Map::Spots, spotLive));
    glActiveTexture(GL_TEXTURE0);

    // ---- The view ----
    post_.begin(settings_.antiAliasing, width, height);
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 1);
    // The clear below obeys the depth mask, so depth writing must be on first.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    // Equal depth has to pass, because several passes can lay the same surface at the same depth.
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);

    int calls = 0;
    // The still geometry's depth first, colour untouched: the software rasteriser then shades
    // each pixel the merged batches cover about once, instead of once for every surface drawn
    // over it (the ground under a whole street, a facade behind a shop). Pushed back a little,
    // so the shading pass's own depth always passes on the surface in front.
    if (const GlShader* depth = shaders_.get({MeshPath::MergedDepth, false, false, false});
        depth && !opaqueChunks_.empty()) {
        auto g0 = std::chrono::steady_clock::now();
        // Colour writes are masked and put back after the loop, since nothing later in the frame
        // sets the mask again.
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.f, 2.f);
        depth->use();
        glUniformMatrix4fv(depth->uniform("uDepthViewProj"), 1, GL_FALSE,
                           glm::value_ptr(viewProj_));
        for (const auto& [d, index] : opaqueChunks_) {
            const StaticChunk& c = chunks[static_cast<std::size_t>(index)];
            const GpuChunk& g = chunkMesh(c);
            glBindVertexArray(g.vao);
            glDrawElements(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr);
            ++calls;
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glMs_ += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - g0)
                     .count();
    }
    for (const auto& [d, index] : opaqueChunks_) {
        int n = drawChunk(chunks[static_cast<std::size_t>(index)], night);
        calls += n;
        staticDraws_ += n;
    }
    // Moving things come after the still ones, so those behind a building fail the depth test
    // before they are shaded.
    for (const DrawBatch& b : queue_.batches())
        if (!b.blended && !b.instances.empty()) calls += drawBatch(b, night);
    passDraws_ += sky_.draw(viewProj_, camPos, env ? &sky : nullptr, flat);
    // Set again after the sky, so that the see-through batches do not depend on the state its pass
    // leaves behind.
    glEnable(GL_CULL_FACE);
    glDepthFunc(GL_LEQUAL);
    // See-through things come last, back to front; they test depth but do not write it.
    glEnable(GL_BLEND);
    // The alpha below stays: it may carry the luma the edge filter reads.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    glDepthMask(GL_FALSE);
    for (const DrawBatch& b : queue_.batches())
        if (b.blended && !b.instances.empty()) calls += drawBatch(b, night);
    // Back on before the first-person models, whose depth clear would otherwise have no effect.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);

    // First-person view models: over everything, with their own depth.
    if (!viewModels_.batches().empty()) {
        lodPixelsPerUnit_ = 0;  // held close to the eye: always the full meshes
        // With the scene's depth gone, a hand or tool close to the eye cannot be cut off by a wall
        // it reaches into.
        glClear(GL_DEPTH_BUFFER_BIT);
        // Replaces only the camera matrix; lights, fog and shadows stay as set for the frame. The
        // scene's matrix is put back at the end of the block.
        shaders_.setViewProj(vmViewProj);
        for (const DrawBatch& b : viewModels_.batches())
            if (!b.blended && !b.instances.empty()) calls += drawBatch(b, night);
        glEnable(GL_BLEND);
        glDepthMask(GL_FALSE);
        for (const DrawBatch& b : viewModels_.batches())
            if (b.blended && !b.instances.empty()) calls += drawBatch(b, night);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        shaders_.setViewProj(viewProj_);
    }

    // Preparation is all the time since the start less what the GL sections measured, so GL work
    // outside those sections counts as preparation.
    prepareMs_ =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() -
        glMs_;
    glBindVertexArray(0);
    glDisable(GL_CULL_FACE);
    return calls;
}

int SceneRenderer::present() {
    // The pass count grows here, after draw() has returned, so it is complete only once present()
    // has run.
    int n = post_.present();
    passDraws_ += n;
    return n;
}

int SceneRenderer::drawDebug(Engine& engine, int width, int height) {
    // Without a camera draw() stored no matrix for this frame, and the one in viewProj_ would be
    // old.
    if (!haveCamera_ || !ready_) return 0;
    auto frame = engine.time().frame;
    const auto& lines = DebugDraw::lines(frame);
    const auto& spheres = DebugDraw::spheres(frame);
    if (lines.empty() && spheres.empty()) return 0;
    lineData_.clear();
    // Everything becomes one list of line ends, so all debug shapes together cost a single draw
    // call.
    auto vertex = [&](const Vec3& p, const Color& c) {
        lineData_.insert(lineData_.end(), {p.x, p.y, p.z, c.r, c.g, c.b, c.a});
    };
    for (const auto& l : lines) {
        vertex(l.a, l.color);
        vertex(l.b, l.color);
    }
    // Made on the first call and kept. A sphere is drawn as three circles, one in each pair of
    // axes, scaled and moved into place.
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
    // Seven floats make a vertex: one debug line adds 14 floats and so counts as two vertices.
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(lineData_.size() / 7));
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    return 1;
}

}  // namespace heist
