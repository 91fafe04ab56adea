#pragma once
// GlRenderer: the engine's drawing service in windowed and screenshot runs. In the frame's
// render phase it draws the scene from the main camera; after the GUI phase it draws the debug
// shapes (debug view only), puts the scene on the output (anti-aliased as the quality level
// asks), then the UI canvases and the GUI labels, last of all. Presenting the frame is the
// window loop's business.
//
// Owns GL objects: create it with a current context and destroy it before the context goes.
#include <memory>
#include <string>

#include "platform/core/Services.h"
#include "platform/render/ModelData.h"
#include "platform/render/UiDrawList.h"

namespace heist {

class Engine;
class GlTextures;
class SceneRenderer;
class UiRenderer;

struct RenderStats {
    int drawCalls = 0;       ///< all draw calls of the last frame
    int sceneDrawCalls = 0;  ///< mesh batches
    int debugDrawCalls = 0;
    int uiDrawCalls = 0;
    int passDrawCalls = 0;    ///< shadow maps, sky and post-processing
    int lights = 0;           ///< point and spot lights in reach of the view
    int shadowedLights = 0;   ///< of which with a shadow map
    int instances = 0;        ///< meshes drawn one by one (instanced)
    int mergedMeshes = 0;     ///< still meshes merged into static batches (drawn or culled)
    int staticDrawCalls = 0;  ///< of sceneDrawCalls, the merged static batches
    double prepareMs = 0;     ///< of which batching, culling and instance packing (no GL calls)
    double shadowMs = 0;      ///< of which drawing the shadow maps (GL calls included)
    double cpuMs = 0;         ///< CPU time spent in the renderer in the last frame
};

class GlRenderer {
public:
    GlRenderer(Engine& engine, const std::string& contentDir);
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    /// False when the shaders did not build (logged); nothing is drawn then.
    bool ready() const;
    void renderScene();
    void renderOverlay();
    const RenderStats& stats() const { return stats_; }
    /// Frames with drawing off skip all GL work (screenshot runs draw only the last frame).
    bool drawing = true;

private:
    Engine& engine_;
    ModelCache models_;
    std::unique_ptr<GlTextures> textures_;
    std::unique_ptr<SceneRenderer> scene_;
    std::unique_ptr<UiRenderer> ui_;
    UiDrawList uiList_;
    RenderStats stats_;
    double sceneMs_ = 0;
};

/// The engine service that forwards the frame's render hooks to a GlRenderer while one is
/// attached (the window loop attaches it for as long as its GL context lives).
class GlRenderService final : public EngineService {
public:
    void render() override;
    void afterGui() override;
    GlRenderer* renderer = nullptr;  ///< non-owning

    static GlRenderService& install(Engine& engine);
};

}  // namespace heist
