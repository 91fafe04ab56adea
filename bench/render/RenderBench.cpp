// Frame cost of the renderer under the machine's OpenGL (Mesa llvmpipe on CI): a menu of UI
// only, and a gameplay-sized scene of 2,000 boxes with a HUD, both at 1280x720.
//
// Counters: renderer_ms = CPU time inside the renderer per frame (building batches and UI,
// issuing GL calls); batching_ms = the part of it spent in our own batching, culling and
// instance packing (the rest is the driver inside the draw calls); frame_ms = the whole frame
// including the engine step and waiting for the software rasteriser to finish (glFinish);
// draw_calls per frame. HEIST_BENCH_PNG=DIR writes the last frame of each case there, to look at.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdlib>

#include "../../tests/window/WindowTestScene.h"
#include "platform/window/GlOffscreenTarget.h"
#include "platform/window/GlRenderer.h"
#include "platform/window/GlWindow.h"

namespace heist::test {
namespace {

void addMenu(Engine& e) {
    SceneObject* canvasObj = e.createObject("Menu");
    canvasObj->addComponent<Canvas>();
    auto* bg = e.createObject("Background", canvasObj)->addComponent<Panel>();
    bg->color = {0.08f, 0.09f, 0.12f, 1};
    auto* title = e.createObject("Title", canvasObj)->addComponent<TextLabel>();
    title->setCentered({0.5f, 0.85f}, {800, 120});
    title->text = "HEIST";
    title->fontSize = 96;
    for (int i = 0; i < 8; ++i) {
        SceneObject* b = e.createObject("Button", canvasObj);
        auto* btn = b->addComponent<UiButton>();
        btn->setCentered({i < 4 ? 0.3f : 0.7f, 0.6f - 0.12f * static_cast<float>(i % 4)},
                         {300, 70});
        btn->color = {0.2f, 0.25f, 0.35f, 1};
        auto* label = e.createObject("Label", b)->addComponent<TextLabel>();
        label->text = "Mission " + std::to_string(i + 1);
        label->fontSize = 30;
    }
    auto* coins = e.createObject("Coins", canvasObj)->addComponent<TextLabel>();
    coins->setCentered({0.9f, 0.95f}, {200, 50});
    coins->text = "12 500";
    coins->fontSize = 28;
}

void addHud(Engine& e) {
    SceneObject* canvasObj = e.createObject("Hud");
    canvasObj->addComponent<Canvas>();
    auto* timer = e.createObject("Timer", canvasObj)->addComponent<TextLabel>();
    timer->setCentered({0.5f, 0.95f}, {300, 60});
    timer->text = " 04 : 59";
    timer->fontSize = 40;
    auto* pause = e.createObject("Pause", canvasObj)->addComponent<UiButton>();
    pause->setCentered({0.95f, 0.92f}, {80, 80});
    pause->caption = "II";
}

void runFrames(benchmark::State& state, bool world) {
    registerAll();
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
    engine.screen().resize(1280, 720);
    if (world) {
        addWorld(engine, 2000);
        addHud(engine);
    } else {
        addMenu(engine);
    }
    GlRenderer r(engine, ".");
    GlRenderService::install(engine).renderer = &r;
    for (int i = 0; i < 3; ++i) engine.step(1.0 / 60);  // warm-up: atlases, buffers, shaders
    glFinish();
    double rendererMs = 0, frameMs = 0, prepareMs = 0;
    int calls = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        engine.step(1.0 / 60);
        glFinish();
        frameMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                       .count();
        rendererMs += r.stats().cpuMs;
        prepareMs += r.stats().prepareMs;
        calls = r.stats().drawCalls;
    }
    auto n = static_cast<double>(state.iterations());
    state.counters["renderer_ms"] = rendererMs / n;
    state.counters["frame_ms"] = frameMs / n;
    state.counters["batching_ms"] = prepareMs / n;
    state.counters["draw_calls"] = calls;
    if (const char* dir = std::getenv("HEIST_BENCH_PNG"))
        writePng(std::string(dir) + (world ? "/boxes2000.png" : "/menu.png"), 1280, 720,
                 target.read());
    GlRenderService::install(engine).renderer = nullptr;
}

void BM_MenuUiOnly(benchmark::State& state) {
    runFrames(state, false);
}
void BM_Gameplay2000Boxes(benchmark::State& state) {
    runFrames(state, true);
}

BENCHMARK(BM_MenuUiOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Gameplay2000Boxes)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace heist::test

BENCHMARK_MAIN();
