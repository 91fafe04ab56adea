#pragma once
// SceneRenderer: draws the frame's meshes from the main camera - still meshes merged per area
// (StaticBatches, culled by view and by the fog's reach, near to far), the rest as one
// instanced draw call per batch; diffuse light from one directional light, distance fog - and
// the debug shapes. Needs a current GL 3.3 context.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/render/RenderQueue.h"
#include "platform/render/StaticBatches.h"
#include "platform/window/GlShader.h"
#include "platform/window/GlTextures.h"

namespace heist {

class Engine;
class Camera;

struct GpuMesh {
    unsigned vao = 0, vbo = 0, ibo = 0, instances = 0;
    int indexCount = 0;
    std::size_t instanceCapacity = 0;
};

struct GpuChunk {
    unsigned vao = 0, vbo = 0, ibo = 0;
    int indexCount = 0;
};

class SceneRenderer {
public:
    SceneRenderer(GlTextures& textures, ModelCache& models);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    bool ready() const { return ready_; }
    /// Clears the target and draws the scene as the main camera sees it (just the clear
    /// colour when there is no main camera). Returns the draw calls issued.
    int draw(Engine& engine, int width, int height);
    /// Debug lines and spheres of the current frame, from the same camera. Returns draw calls.
    int drawDebug(Engine& engine, int width, int height);

    const RenderQueue& queue() const { return queue_; }
    const StaticBatches& statics() const { return statics_; }
    /// Draw calls of merged still meshes in the last draw() (part of its return value).
    int staticDrawCalls() const { return staticDraws_; }
    /// CPU time of the last draw() spent on our side: batching, culling and packing instance
    /// data (milliseconds; the driver's time in the draw calls is not included).
    double prepareMs() const { return prepareMs_; }

private:
    GpuMesh upload(const MeshData& m);
    void destroy(GpuMesh& g);
    GpuChunk upload(const StaticChunk& c);
    void destroy(GpuChunk& g);
    const GpuMesh* meshFor(const DrawBatch& b);
    /// The picture a batch samples: its own, a model part's, or none (drawn untextured).
    const GlTexture* pictureFor(const std::string& texture, const ModelData* model, int image);

    GlTextures& textures_;
    ModelCache& models_;
    // [0] untextured, [1] textured; per instance and for merged still meshes.
    GlShader instancedShader_[2], staticShader_[2];
    GlShader lineShader_;
    StaticBatches statics_;
    std::unordered_map<std::uint64_t, GpuChunk> chunkMeshes_;  // by StaticChunk::id
    std::vector<std::pair<float, int>> opaqueChunks_, blendedChunks_;
    int staticDraws_ = 0;
    bool ready_ = false;
    GpuMesh primitives_[5];
    std::map<std::pair<const ModelData*, int>, GpuMesh> modelMeshes_;
    RenderQueue queue_;
    std::vector<float> instanceData_;
    unsigned lineVao_ = 0, lineVbo_ = 0;
    std::vector<float> lineData_;
    Mat4 viewProj_{1.f};
    bool haveCamera_ = false;
    double prepareMs_ = 0;
};

}  // namespace heist
