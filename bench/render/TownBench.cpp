// Frame cost of the real town (content/templates/town/town.yaml, with its physics) in the
// window at 1280x720 under the machine's OpenGL (Mesa llvmpipe on CI), from eye-height
// viewpoints: a square, a street corner, Harbor Street, downtown and the foot of the hill.
//
// Counters per viewpoint: frame_ms = the main thread's whole frame (engine step with physics
// and rendering, then glFinish, so the software rasteriser's work is in it); renderer_ms = CPU
// time inside the renderer; batching_ms = our own batching, culling and packing in it;
// draw_calls per frame, instances (meshes drawn one by one) and merged (still meshes drawn from
// merged static batches, culled ones included); cores = the machine's hardware threads.
// HEIST_BENCH_PNG=DIR writes the last frame of each viewpoint there, to look at.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "../../tests/window/WindowTestScene.h"
#include "platform/core/Log.h"
#include "platform/nav/NavComponents.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/SceneLoader.h"
#include "platform/window/GlOffscreenTarget.h"
#include "platform/window/GlRenderer.h"
#include "platform/window/GlWindow.h"

#ifndef HEIST_CONTENT_DIR
#error "HEIST_CONTENT_DIR must name the content directory"
#endif

namespace heist::test {
namespace {

struct Viewpoint {
    const char* name;
    Vec3 position;
    Vec3 rotation;  // Euler degrees
};

// Eye height 1.75 m (a standing player's camera).
const Viewpoint kViews[] = {
    {"square", {6, 1.75f, -22}, {-2, 35, 0}},         {"corner", {31, 1.75f, -32}, {-1, 12, 0}},
    {"harbor_street", {40, 1.75f, 106}, {0, -80, 0}}, {"downtown", {-31, 1.75f, -40}, {-4, -20, 0}},
    {"hill_road", {-36, 1.75f, -100}, {-3, -170, 0}},
};

void BM_Town(benchmark::State& state) {
    const Viewpoint& view = kViews[state.range(0)];
    state.SetLabel(view.name);
    registerAll();
    registerPhysicsComponents();
    registerNavComponents();
    preferOffscreenVideo();
    GlWindow w;
    GlWindow::Options o;
    o.hidden = true;
    o.vsync = false;
    std::string error;
    if (!w.open(o, error)) {
        state.SkipWithError(("no OpenGL: " + error).c_str());
        return;
    }
    GlOffscreenTarget target;
    if (!target.create(1280, 720, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    Engine engine;
    installUi(engine);
    engine.addService<PhysicsWorld>(std::make_unique<PhysicsWorld>(&engine));
    engine.screen().resize(1280, 720);
    SceneLoader loader(HEIST_CONTENT_DIR);
    SceneObject* holder = engine.createObject("Environment");
    if (!loader.buildText("objects: [{template: town/town}]\n", "town bench", engine, *holder)) {
        state.SkipWithError(("the town does not load: " + loader.errors().front()).c_str());
        return;
    }
    SceneObject* cam = engine.createObject("Camera");
    cam->setTag("MainCamera");
    cam->setPosition(view.position);
    cam->setRotation(quatFromEulerDegrees(view.rotation));
    cam->addComponent<Camera>();

    GlRenderer r(engine, HEIST_CONTENT_DIR);
    GlRenderService::install(engine).renderer = &r;
    // Warm-up: pictures, buffers, shaders, and whatever the renderer builds once for a still
    // scene.
    for (int i = 0; i < 90; ++i) engine.step(1.0 / 60);
    glFinish();
    double rendererMs = 0, frameMs = 0, prepareMs = 0;
    int calls = 0, instances = 0, merged = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        engine.step(1.0 / 60);
        glFinish();
        frameMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                       .count();
        rendererMs += r.stats().cpuMs;
        prepareMs += r.stats().prepareMs;
        calls = r.stats().drawCalls;
        instances = r.stats().instances;
        merged = r.stats().mergedMeshes;
    }
    auto n = static_cast<double>(state.iterations());
    state.counters["frame_ms"] = frameMs / n;
    state.counters["renderer_ms"] = rendererMs / n;
    state.counters["batching_ms"] = prepareMs / n;
    state.counters["draw_calls"] = calls;
    state.counters["instances"] = instances;
    state.counters["merged"] = merged;
    state.counters["cores"] = std::thread::hardware_concurrency();
    if (const char* dir = std::getenv("HEIST_BENCH_PNG"))
        writePng(std::string(dir) + "/town_" + view.name + ".png", 1280, 720, target.read());
    GlRenderService::install(engine).renderer = nullptr;
}

BENCHMARK(BM_Town)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace heist::test
