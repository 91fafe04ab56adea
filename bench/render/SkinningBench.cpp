// The main thread's cost of posing one skinned store character (content/models/characters):
// its joints moved, the joint matrices worked out from the objects and every part's vertices
// blended, as the renderer does once a frame for each skinned model in view. No window needed.
// Counter: vertices per figure.
#include <benchmark/benchmark.h>

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/render/ModelSkeleton.h"
#include "platform/render/Skinning.h"

#ifndef HEIST_CONTENT_DIR
#error "HEIST_CONTENT_DIR must name the content directory"
#endif

namespace heist::test {
namespace {

void BM_SkinnedFigure(benchmark::State& state) {
    std::string error;
    auto model =
        loadModel(std::string(HEIST_CONTENT_DIR) + "/models/characters/robber_blue.glb", error);
    if (!model) {
        state.SkipWithError(error.c_str());
        return;
    }
    Engine engine;
    SceneObject* fig = engine.createObject("Figure");
    auto* skeleton = fig->addComponent<ModelSkeleton>();
    skeleton->model = "models/characters/robber_blue.glb";
    if (!skeleton->build(HEIST_CONTENT_DIR, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    SceneObject* limbs[] = {fig->find("Hips/LegL"), fig->find("Hips/LegR"),
                            fig->find("Hips/Torso/ArmL"), fig->find("Hips/Torso/ArmR")};
    std::vector<Mat4> joints;
    std::vector<MeshVertex> out;
    std::size_t vertices = 0;
    float t = 0;
    for (auto _ : state) {
        t += 1.f / 60;
        for (int i = 0; i < 4; ++i)
            limbs[i]->setLocalRotation(quatFromEulerDegrees(
                {30 * std::sin(6 * t + 3.1416f * static_cast<float>(i)), 0, 0}));
        vertices = 0;
        poseJoints(*model, 0, *fig, joints);
        for (const ModelPart& part : model->parts) {
            skinVertices(part, joints, out);
            vertices += out.size();
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.counters["vertices"] = static_cast<double>(vertices);
}
BENCHMARK(BM_SkinnedFigure)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace heist::test
