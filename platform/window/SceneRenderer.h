#pragma once
// SceneRenderer: draws the frame's meshes from the main camera.
//
// Per frame: the lights in reach are gathered (LightList.h) and each surface gets the nearest
// few; the sun's (or moon's) shadow map is fitted round the view and drawn, then the maps of
// the nearest shadow-casting spot lights; then the scene - still meshes merged per area
// (StaticBatches, culled by view and by the fog's reach, near to far), the rest as one
// instanced draw call per batch - the sky dome where nothing was drawn, the see-through meshes
// back to front, and last the first-person view models over a cleared depth buffer. Light is
// added up in linear space and tone mapped (MeshShaders.h). The anti-aliasing of the quality
// level (RenderQuality.h, read from the settings each frame) decides where all this is drawn
// (PostProcess.h); present() puts it on the output. Needs a current GL 3.3 context.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/render/LightList.h"
#include "platform/render/RenderQuality.h"
#include "platform/render/RenderQueue.h"
#include "platform/render/StaticBatches.h"
#include "platform/window/GlShader.h"
#include "platform/window/GlTextures.h"
#include "platform/window/MeshShaders.h"
#include "platform/window/PostProcess.h"
#include "platform/window/ShadowMaps.h"
#include "platform/window/SkyRenderer.h"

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
    /// Draws the scene as the main camera sees it (just the clear colour when there is no main
    /// camera) into the quality level's scene target. Returns the draw calls of meshes in the
    /// view (shadow maps, sky and post-processing are counted in passDrawCalls()).
    int draw(Engine& engine, int width, int height);
    /// Debug lines and spheres of the current frame, from the same camera, into the same
    /// target. Returns draw calls.
    int drawDebug(Engine& engine, int width, int height);
    /// Puts the scene target on the output framebuffer (the one bound when draw() began).
    /// Returns draw calls.
    int present();

    const RenderQueue& queue() const { return queue_; }
    const StaticBatches& statics() const { return statics_; }
    /// Draw calls of merged still meshes in the last draw() (part of its return value).
    int staticDrawCalls() const { return staticDraws_; }
    /// Draw calls of the last frame's shadow maps and sky (and, after present(), the
    /// post-processing pass).
    int passDrawCalls() const { return passDraws_; }
    /// Lights in reach of the view in the last draw(), and how many had a shadow map.
    int lightCount() const { return static_cast<int>(lights_.size()); }
    int shadowedLights() const { return shadowedSpots_; }
    RenderQuality quality() const { return quality_; }
    /// CPU time of the last draw() spent on our side: batching, culling, light lists and
    /// packing instance data (milliseconds; the driver's time in the GL calls is not included).
    double prepareMs() const { return prepareMs_; }
    /// Wall time of the last draw() spent on the shadow maps, GL calls included (ms).
    double shadowMs() const { return shadowMs_; }

private:
    GpuMesh upload(const MeshData& m);
    void destroy(GpuMesh& g);
    GpuChunk upload(const StaticChunk& c);
    void destroy(GpuChunk& g);
    const GpuMesh* meshFor(const DrawBatch& b);
    const GpuMesh* skinnedMeshFor(const DrawBatch& b);
    /// Frees the deformed meshes of renderers not drawn in the last few frames.
    void dropUnusedSkins();
    const GpuChunk& chunkMesh(const StaticChunk& c);
    /// The colour and normal pictures of a batch or chunk (null for none).
    const GlTexture* colorFor(const std::string& texture, const ModelData* model, int image);
    const GlTexture* normalFor(const std::string& normalMap, const ModelData* model, int image);
    void uploadLightGrid();
    /// Fills instanceData_ for a batch; `shadowPass` packs only the casters' matrices. With
    /// `detail` 0 or 1 only the instances whose coarse_ flag equals it.
    std::size_t packInstances(const DrawBatch& b, bool shadowPass, float night, int detail = -1);
    /// The coarse mesh of a batch of round primitives (PrimitiveDetail.h), else null.
    const GpuMesh* coarseMeshFor(const DrawBatch& b) const;
    int drawBatch(const DrawBatch& b, float night);
    /// Uploads the first `n` instances of instanceData_ for `mesh` and draws them.
    void drawInstances(const GpuMesh& mesh, std::size_t n);
    int drawChunk(const StaticChunk& c, float night);
    struct GpuCaster {
        unsigned vao = 0, vbo = 0, ibo = 0;
        int indexCount = 0;
    };
    struct SunCache {
        bool valid = false;
        int size = 0;
        Mat4 viewProj{1.f};
    };
    struct SpotCache {
        bool valid = false;
        const void* source = nullptr;
        Mat4 viewProj{1.f};
    };
    const GpuCaster& casterMesh(const StaticCasterChunk& c);
    void destroy(GpuCaster& g);
    /// Depth of the still casters in a map's view (within the sphere, when given). Returns
    /// draw calls.
    int drawStillCasters(const Mat4& viewProj, const Vec3* sphereCenter, float sphereRadius);
    /// Picks the moving casters of a map's view (casterPick_, over casters_, which is gathered
    /// once a frame); true when any casts.
    bool collectMovingCasters(const Mat4& viewProj, const Vec3* sphereCenter, float sphereRadius,
                              Engine& engine, std::uint32_t excludeLayers);
    /// Draws the picked casters into the bound live map within `viewport` (the map or a tile).
    int drawMovingCasters(const Mat4& viewProj, ShadowMaps::Map map, const TexelRect& viewport);
    /// Gives the shadow-casting spots of lights_ their map tiles.
    void assignSpotSlots();

    GlTextures& textures_;
    ModelCache& models_;
    MeshShaders shaders_;
    SkyRenderer sky_;
    ShadowMaps shadowMaps_;
    PostProcess post_;
    GlShader lineShader_;
    StaticBatches statics_;
    std::unordered_map<std::uint64_t, GpuChunk> chunkMeshes_;    // by StaticChunk::id
    std::unordered_map<std::uint64_t, GpuCaster> casterMeshes_;  // by StaticCasterChunk::id
    SunCache sunCache_;
    SpotCache spotCache_[4];
    int spotCacheSize_ = 0;
    std::vector<std::pair<float, int>> opaqueChunks_;
    int staticDraws_ = 0;
    int passDraws_ = 0;
    bool ready_ = false;
    GpuMesh primitives_[5];
    GpuMesh coarsePrimitives_[5];  // round shapes only
    std::vector<char> coarse_;     // per instance of the batch being drawn: 1 takes the coarse
    Vec3 lodEye_{0, 0, 0};
    float lodPixelsPerUnit_ = 0;  // 0: no coarse meshes in the view
    std::map<std::pair<const ModelData*, int>, GpuMesh> modelMeshes_;
    /// Deformed meshes of skinned model parts, by renderer serial and part; each is posed at
    /// most once a frame (the shadow and scene passes share it) and freed once unused.
    struct SkinnedMesh {
        GpuMesh mesh;
        std::uint64_t frame = 0;  // the draw() it was last posed in
    };
    std::map<std::pair<std::uint64_t, int>, SkinnedMesh> skinnedMeshes_;
    std::uint64_t frame_ = 0;
    /// Joint matrices by renderer serial and skin, worked out once a frame for all its parts.
    struct Pose {
        std::vector<Mat4> joints;
        std::uint64_t frame = 0;
    };
    std::map<std::pair<std::uint64_t, int>, Pose> poses_;
    std::vector<MeshVertex> skinnedVertices_;
    RenderQueue queue_, viewModels_, casters_;
    std::uint64_t castersFrame_ = 0;  // the draw() casters_ was gathered in
    std::vector<char> casterPick_;    // per instance of casters_: in the current map
    std::vector<float> instanceData_;
    std::vector<FrameLight> lights_;
    LightGrid grid_;
    unsigned gridTex_ = 0;
    int shadowedSpots_ = 0;
    QualitySettings settings_;
    RenderQuality quality_ = RenderQuality::Default;
    unsigned lineVao_ = 0, lineVbo_ = 0;
    std::vector<float> lineData_;
    Mat4 viewProj_{1.f};
    bool haveCamera_ = false;
    double prepareMs_ = 0;
    double shadowMs_ = 0;
    double glMs_ = 0;  // time inside GL calls during draw(), left out of prepareMs_
};

}  // namespace heist
