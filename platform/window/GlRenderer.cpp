/*
 * Draws each frame in two halves, called by the service's render and afterGui hooks. renderScene
 * clears the statistics and draws the scene; renderOverlay then adds the debug shapes, presents
 * the scene and draws the UI over it. The order matters, because the second half adds its counts
 * and time to what the first half stored in stats_ and sceneMs_.
 */
#include "platform/window/GlRenderer.h"

#include <chrono>

#include "platform/core/Engine.h"
#include "platform/input/UiNavigator.h"
#include "platform/input/UiPointer.h"
#include "platform/ui/Gui.h"
#include "platform/window/GlTextures.h"
#include "platform/window/SceneRenderer.h"
#include "platform/window/UiRenderer.h"

namespace heist {

namespace {
double msSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}
}  // namespace

// The scene and UI renderers are handed the texture and model caches, so those members are
// declared first: they are built earlier and destroyed later.
GlRenderer::GlRenderer(Engine& engine, const std::string& contentDir)
    : engine_(engine),
      models_(contentDir),
      textures_(std::make_unique<GlTextures>(contentDir)),
      scene_(std::make_unique<SceneRenderer>(*textures_, models_)),
      ui_(std::make_unique<UiRenderer>(*textures_)) {
    uiList_.fadeOutHidden = true;  // hidden panels fade out on screen
}

// Defined here, where the types behind the unique_ptr members are complete; the header only
// declares them.
GlRenderer::~GlRenderer() = default;

bool GlRenderer::ready() const {
    return scene_->ready();
}

void GlRenderer::renderScene() {
    if (!drawing) return;
    auto t0 = std::chrono::steady_clock::now();
    const Screen& s = engine_.screen();
    // Clearing everything also leaves the debug count at 0 in frames where the debug view is off.
    stats_ = {};
    stats_.sceneDrawCalls = scene_->draw(engine_, s.width, s.height);
    stats_.instances = scene_->queue().instanceCount();
    stats_.mergedMeshes = scene_->statics().staticCount();
    stats_.staticDrawCalls = scene_->staticDrawCalls();
    stats_.prepareMs = scene_->prepareMs();
    stats_.lights = scene_->lightCount();
    stats_.shadowMs = scene_->shadowMs();
    stats_.shadowedLights = scene_->shadowedLights();
    sceneMs_ = msSince(t0);
}

void GlRenderer::renderOverlay() {
    if (!drawing) return;
    auto t0 = std::chrono::steady_clock::now();
    const Screen& s = engine_.screen();
    if (engine_.debugView) stats_.debugDrawCalls = scene_->drawDebug(engine_, s.width, s.height);
    scene_->present();
    stats_.passDrawCalls = scene_->passDrawCalls();
    UiPointer* pointer = engine_.service<UiPointer>();
    UiNavigator* nav = engine_.service<UiNavigator>();
    // An engine without a pointer or navigator service simply has no hovered, pressed or focused
    // element.
    uiList_.build(engine_, pointer ? pointer->hovered() : nullptr,
                  pointer ? pointer->pressed() : nullptr, nav ? nav->focused() : nullptr);
    stats_.uiDrawCalls = ui_->draw(uiList_, Gui::labels(), s.width, s.height);
    // The static batches are already part of sceneDrawCalls, so staticDrawCalls is not added
    // again.
    stats_.drawCalls =
        stats_.sceneDrawCalls + stats_.debugDrawCalls + stats_.uiDrawCalls + stats_.passDrawCalls;
    // Sums the two halves only; time spent between them, such as in the GUI phase, is not counted.
    stats_.cpuMs = sceneMs_ + msSince(t0);
}

void GlRenderService::render() {
    if (renderer) renderer->renderScene();
}

void GlRenderService::afterGui() {
    if (renderer) renderer->renderOverlay();
}

GlRenderService& GlRenderService::install(Engine& engine) {
    // One service per engine: a repeated install returns the existing one with its renderer still
    // attached.
    if (auto* s = engine.service<GlRenderService>()) return *s;
    return engine.addService<GlRenderService>(std::make_unique<GlRenderService>());
}

}  // namespace heist
