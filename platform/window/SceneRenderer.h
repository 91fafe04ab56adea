#pragma once
// SceneRenderer: draws the frame's meshes from the main camera - one instanced draw call per
// batch, per-pixel diffuse light from one directional light, distance fog - and the debug
// shapes. Needs a current GL 3.3 context.
#include <map>
#include <memory>
#include <vector>

#include "platform/render/RenderQueue.h"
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
    /// CPU time of the last draw() spent on our side: batching, culling and packing instance
    /// data (milliseconds; the driver's time in the draw calls is not included).
    double prepareMs() const { return prepareMs_; }

private:
    GpuMesh upload(const MeshData& m);
    void destroy(GpuMesh& g);
    const GpuMesh* meshFor(const DrawBatch& b);

    GlTextures& textures_;
    ModelCache& models_;
    GlShader meshShader_, lineShader_;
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
