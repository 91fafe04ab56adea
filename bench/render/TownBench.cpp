// Frame cost of the real town (content/templates/town/town.yaml, with its physics) in the
// window at 1280x720 under the machine's OpenGL (Mesa llvmpipe on CI).
//
// BM_Town: eye-height viewpoints at the town's own hour - a square, a street corner, Harbor
// Street, downtown and the foot of the hill - at the default quality.
// BM_TownNight: Harbor Street at 23:00 with 30 walking guards (articulated bodies animated by
// anim/guard.yaml, every third with a torch) among the street lamps and lit shops, at each
// quality level (0 low, 1 default, 2 high).
//
// Counters per case: frame_ms = the main thread's whole frame (engine step with physics,
// animation and rendering, then glFinish, so the software rasteriser's work is in it);
// renderer_ms = time inside the renderer; batching_ms = our own batching, culling, light lists
// and packing in it; shadow_ms = drawing the shadow maps (GL calls included); finish_ms = the
// wait for the rasteriser at the end; ours_share = the part of frame_ms spent in our own code
// (frame_ms less the time inside GL calls and the final wait); draw_calls per frame, lights in
// reach of the view and how many had a shadow map, instances (meshes drawn one by one) and
// merged (still meshes drawn from merged static batches, culled ones included); cores = the
// machine's hardware threads; cpu_ms = processor time of the whole process per frame, the
// rasteriser's threads included, and main_cpu_ms that of the main thread alone (the rest of
// frame_ms is the wait for the rasteriser). HEIST_BENCH_PNG=DIR writes the last frame of each
// case there, HEIST_BENCH_WARM_PNG=DIR the first one after the warm-up (the same frame every
// run, for comparing pictures before and after a change).
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <thread>

#include "../../tests/window/WindowTestScene.h"
#include "platform/anim/AnimComponents.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/nav/NavComponents.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Environment.h"
#include "platform/render/RenderQuality.h"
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

// A guard's body as the guards' template builds it: legs, torso, head with cap, arms, a
// weapon on the right arm; every third carries a lit torch in the left hand.
const char* kGuard = R"(
object:
  name: Guard
  layer: 13
  components: [{type: BenchPatrol}]
  children:
    - name: Body
      components: [{type: Animator, controller: anim/guard.yaml}]
      children:
        - name: Hips
          children:
            - name: LegL
              position: [-0.13, 0.92, 0]
              children: [{name: Mesh, position: [0, -0.45, 0], scale: [0.17, 0.9, 0.2], components: [{type: MeshRenderer, color: "#23262c"}]}]
            - name: LegR
              position: [0.13, 0.92, 0]
              children: [{name: Mesh, position: [0, -0.45, 0], scale: [0.17, 0.9, 0.2], components: [{type: MeshRenderer, color: "#23262c"}]}]
            - name: Torso
              position: [0, 0.92, 0]
              children:
                - {name: Mesh, position: [0, 0.31, 0], scale: [0.48, 0.62, 0.26], components: [{type: MeshRenderer, color: "#1f2f52"}]}
                - {name: Badge, position: [0.13, 0.48, 0.135], scale: [0.07, 0.07, 0.01], components: [{type: MeshRenderer, color: "#d0b040", emissive: [0.4, 0.3, 0.05], specular: 1}]}
                - name: Head
                  position: [0, 0.66, 0]
                  children:
                    - {name: Mesh, position: [0, 0.14, 0], scale: [0.24, 0.27, 0.24], components: [{type: MeshRenderer, shape: Sphere, color: "#c89f7c"}]}
                    - {name: Cap, position: [0, 0.26, 0.02], scale: [0.26, 0.08, 0.3], components: [{type: MeshRenderer, color: "#15203a"}]}
                - name: ArmL
                  position: [-0.31, 0.58, 0]
                  children:
                    - {name: Mesh, position: [0, -0.3, 0], scale: [0.13, 0.6, 0.14], components: [{type: MeshRenderer, color: "#1f2f52"}]}
                    - name: Torch
                      active: false
                      position: [0, -0.6, 0.08]
                      children:
                        - {name: Case, position: [0, 0, 0.06], rotation: [90, 0, 0], scale: [0.05, 0.08, 0.05], components: [{type: MeshRenderer, shape: Cylinder, color: "#202020", specular: 0.5}]}
                        - {name: Lens, position: [0, 0, 0.14], scale: [0.06, 0.06, 0.01], components: [{type: MeshRenderer, color: "#fffbe8", emissive: [4, 3.8, 3.2]}]}
                        - {name: Beam, position: [0, 0, 0.16], rotation: [12, 0, 0], components: [{type: SpotLight, color: "#e8f0ff", intensity: 14, range: 14, spotAngle: 40, innerSpotAngle: 22}]}
                - name: ArmR
                  position: [0.31, 0.58, 0]
                  children:
                    - {name: Mesh, position: [0, -0.3, 0], scale: [0.13, 0.6, 0.14], components: [{type: MeshRenderer, color: "#1f2f52"}]}
                    - name: Weapon
                      position: [0, -0.6, 0.04]
                      children: [{name: Mesh, position: [0, -0.14, 0], scale: [0.06, 0.34, 0.1], components: [{type: MeshRenderer, color: "#111111", specular: 0.5}]}]
)";

/// Walks its guard to and fro along its facing, 12 m each way at walking pace.
class BenchPatrol : public ScriptComponent {
public:
    void onFirstFrame() override {
        start_ = object().position();
        dir_ = object().forward();
        if (auto* a = object().getComponentInChildren<Animator>()) a->setInteger("AnimState", 1);
    }
    void onUpdate() override {
        t_ += engine().time().delta * 1.6f;
        float s = std::fmod(t_, 24.f);
        float along = s < 12 ? s : 24 - s;
        object().setPosition(start_ + dir_ * along);
        object().setRotation(quatFromEulerDegrees({0, yaw_ + (s < 12 ? 0.f : 180.f), 0}));
    }
    static void reflect(TypeBuilder<BenchPatrol>&) {}
    float yaw_ = 0;

private:
    Vec3 start_{0}, dir_{0, 0, 1};
    float t_ = 0;
};

struct Run {
    const Viewpoint& view;
    int quality = 1;
    float hour = -1;  // the town's own when negative
    int guards = 0;
};

void runTown(benchmark::State& state, const Run& run) {
    registerAll();
    registerPhysicsComponents();
    registerNavComponents();
    registerAnimComponents();
    TypeRegistry::global().add<BenchPatrol>("BenchPatrol");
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
    installAnim(engine);
    engine.addService<PhysicsWorld>(std::make_unique<PhysicsWorld>(&engine));
    engine.screen().resize(1280, 720);
    engine.settings().setInt(kGraphicsQualityKey, run.quality);
    SceneLoader loader(HEIST_CONTENT_DIR);
    SceneObject* holder = engine.createObject("Environment");
    if (!loader.buildText("objects: [{template: town/town}]\n", "town bench", engine, *holder)) {
        state.SkipWithError(("the town does not load: " + loader.errors().front()).c_str());
        return;
    }
    if (run.hour >= 0) {
        auto* sky = engine.createObject("Night")->addComponent<Environment>();
        sky->timeOfDay = run.hour;
        sky->priority = 10;
    }
    loader.addTemplateText("templates/bench/guard.yaml", kGuard);
    for (int g = 0; g < run.guards; ++g) {
        SceneObject* gh = engine.createObject("GuardHolder");
        if (!loader.buildText("objects: [{template: bench/guard}]\n", "guard", engine, *gh)) {
            state.SkipWithError(("a guard does not load: " + loader.errors().front()).c_str());
            return;
        }
        // Along the street ahead of the camera, in two files on the pavements and the road.
        SceneObject* guard = gh->children().front().get();
        float along = 6.f + 3.2f * static_cast<float>(g / 3);
        float side = -4.5f + 4.5f * static_cast<float>(g % 3);
        Vec3 fwd = glm::normalize(quatFromEulerDegrees(run.view.rotation) * Vec3(0, 0, 1));
        Vec3 right = glm::normalize(glm::cross(Vec3(0, 1, 0), fwd));
        float yaw = run.view.rotation.y + (g % 2 ? 90.f : -90.f);
        guard->setPosition(run.view.position + fwd * along + right * side + Vec3(0, -1.6f, 0));
        guard->setRotation(quatFromEulerDegrees({0, yaw, 0}));
        guard->getComponent<BenchPatrol>()->yaw_ = yaw;
        if (g % 3 == 0)
            if (SceneObject* torch = guard->find("Body/Hips/Torso/ArmL/Torch"))
                torch->setActive(true);
    }
    SceneObject* cam = engine.createObject("Camera");
    cam->setTag("MainCamera");
    cam->setPosition(run.view.position);
    cam->setRotation(quatFromEulerDegrees(run.view.rotation));
    cam->addComponent<Camera>();

    GlRenderer r(engine, HEIST_CONTENT_DIR);
    GlRenderService::install(engine).renderer = &r;
    // Warm-up: pictures, buffers, shaders, and whatever the renderer builds once for a still
    // scene.
    for (int i = 0; i < 90; ++i) engine.step(1.0 / 60);
    glFinish();
    if (const char* dir = std::getenv("HEIST_BENCH_WARM_PNG"))
        writePng(std::string(dir) + "/warm_q" + std::to_string(run.quality) + "_" + run.view.name +
                     (run.hour >= 0 ? "_night" : "") + ".png",
                 1280, 720, target.read());
    double rendererMs = 0, frameMs = 0, prepareMs = 0, shadowMs = 0, finishMs = 0;
    int calls = 0, instances = 0, merged = 0, lights = 0, shadowed = 0;
    auto cpuMs = [](clockid_t clock) {
        timespec ts{};
        clock_gettime(clock, &ts);
        return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
    };
    const double cpu0 = cpuMs(CLOCK_PROCESS_CPUTIME_ID), main0 = cpuMs(CLOCK_THREAD_CPUTIME_ID);
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        engine.step(1.0 / 60);
        auto t1 = std::chrono::steady_clock::now();
        glFinish();
        auto t2 = std::chrono::steady_clock::now();
        frameMs += std::chrono::duration<double, std::milli>(t2 - t0).count();
        finishMs += std::chrono::duration<double, std::milli>(t2 - t1).count();
        rendererMs += r.stats().cpuMs;
        prepareMs += r.stats().prepareMs;
        shadowMs += r.stats().shadowMs;
        calls = r.stats().drawCalls;
        instances = r.stats().instances;
        merged = r.stats().mergedMeshes;
        lights = r.stats().lights;
        shadowed = r.stats().shadowedLights;
    }
    auto n = static_cast<double>(state.iterations());
    state.counters["cpu_ms"] = (cpuMs(CLOCK_PROCESS_CPUTIME_ID) - cpu0) / n;
    state.counters["main_cpu_ms"] = (cpuMs(CLOCK_THREAD_CPUTIME_ID) - main0) / n;
    state.counters["frame_ms"] = frameMs / n;
    state.counters["renderer_ms"] = rendererMs / n;
    state.counters["batching_ms"] = prepareMs / n;
    state.counters["shadow_ms"] = shadowMs / n;
    state.counters["finish_ms"] = finishMs / n;
    double glMs = (rendererMs - prepareMs) / n + finishMs / n;
    state.counters["ours_share"] = frameMs > 0 ? (frameMs / n - glMs) / (frameMs / n) : 0;
    state.counters["draw_calls"] = calls;
    state.counters["lights"] = lights;
    state.counters["shadowed"] = shadowed;
    state.counters["instances"] = instances;
    state.counters["merged"] = merged;
    state.counters["cores"] = std::thread::hardware_concurrency();
    if (const char* dir = std::getenv("HEIST_BENCH_PNG"))
        writePng(std::string(dir) + "/town_" + run.view.name +
                     (run.hour >= 0 ? "_night_q" + std::to_string(run.quality) : std::string()) +
                     ".png",
                 1280, 720, target.read());
    GlRenderService::install(engine).renderer = nullptr;
}

void BM_Town(benchmark::State& state) {
    const Viewpoint& view = kViews[state.range(0)];
    state.SetLabel(view.name);
    runTown(state, Run{view, 1, -1, 0});
}

// The same five views at the low quality level: the renderer's cost without shadows, lights
// beyond the sun and anti-aliasing.
void BM_TownLow(benchmark::State& state) {
    const Viewpoint& view = kViews[state.range(0)];
    state.SetLabel(view.name + std::string(", low"));
    runTown(state, Run{view, 0, -1, 0});
}

void BM_TownNight(benchmark::State& state) {
    int quality = static_cast<int>(state.range(0));
    state.SetLabel(std::string("harbor_street, 30 guards, ") +
                   qualityName(static_cast<RenderQuality>(quality)));
    runTown(state, Run{kViews[2], quality, 23, 30});
}

BENCHMARK(BM_Town)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_TownLow)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_TownNight)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace heist::test
