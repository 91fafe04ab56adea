// Frame cost of animation: 1,000 animators, each posing a seven-part body from one clip, and
// the same while every one of them cross-fades between two clips.
//   heist_anim_bench     (time per iteration = one frame)
#include <benchmark/benchmark.h>

#include "platform/anim/AnimComponents.h"
#include "platform/anim/AnimFileReader.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/scene/YamlReader.h"

using namespace heist;

namespace {

constexpr int kAnimators = 1000;
constexpr const char* kParts[] = {"Torso", "Head", "ArmL", "ArmR", "LegL", "LegR", "Weapon"};

// Seven tracks of five keys each: rotations on every part, a position on the torso.
const char* kController = R"(
parameters: [{name: Fade, type: bool}]
clips:
  - name: Walk
    loop: true
    relative: true
    tracks:
      - {path: Torso, position: [[0, 0, 0, 0], [0.25, 0, 0.03, 0], [0.5, 0, 0, 0], [0.75, 0, 0.03, 0], [1, 0, 0, 0]],
         rotation: [[0, 2, 0, 0], [0.25, 0, 0, 0], [0.5, 2, 0, 0], [0.75, 0, 0, 0], [1, 2, 0, 0]]}
      - {path: Head, rotation: [[0, 0, 3, 0], [0.25, 0, 0, 0], [0.5, 0, -3, 0], [0.75, 0, 0, 0], [1, 0, 3, 0]]}
      - {path: ArmL, rotation: [[0, 20, 0, 0], [0.25, 0, 0, 0], [0.5, -20, 0, 0], [0.75, 0, 0, 0], [1, 20, 0, 0]]}
      - {path: ArmR, rotation: [[0, -20, 0, 0], [0.25, 0, 0, 0], [0.5, 20, 0, 0], [0.75, 0, 0, 0], [1, -20, 0, 0]]}
      - {path: LegL, rotation: [[0, -25, 0, 0], [0.25, 0, 0, 0], [0.5, 25, 0, 0], [0.75, 0, 0, 0], [1, -25, 0, 0]]}
      - {path: LegR, rotation: [[0, 25, 0, 0], [0.25, 0, 0, 0], [0.5, -25, 0, 0], [0.75, 0, 0, 0], [1, 25, 0, 0]]}
      - {path: Weapon, rotation: [[0, 0, 0, 2], [0.25, 0, 0, 0], [0.5, 0, 0, -2], [0.75, 0, 0, 0], [1, 0, 0, 2]]}
  - name: Run
    loop: true
    relative: true
    length: 0.6
    tracks:
      - {path: Torso, rotation: [[0, 10, 0, 0], [0.6, 10, 0, 0]]}
      - {path: Head, rotation: [[0, 0, 0, 0], [0.6, 0, 0, 0]]}
      - {path: ArmL, rotation: [[0, 35, 0, 0], [0.3, -35, 0, 0], [0.6, 35, 0, 0]]}
      - {path: ArmR, rotation: [[0, -35, 0, 0], [0.3, 35, 0, 0], [0.6, -35, 0, 0]]}
      - {path: LegL, rotation: [[0, -45, 0, 0], [0.3, 45, 0, 0], [0.6, -45, 0, 0]]}
      - {path: LegR, rotation: [[0, 45, 0, 0], [0.3, -45, 0, 0], [0.6, 45, 0, 0]]}
      - {path: Weapon, rotation: [[0, 0, 0, 0], [0.6, 0, 0, 0]]}
layers:
  - states: [{name: Walk, clip: Walk}, {name: Run, clip: Run}]
    transitions:
      - {from: Walk, to: Run, when: Fade, duration: 1000}
)";

struct Crowd {
    Engine engine;
    std::vector<Animator*> animators;
    explicit Crowd(bool fading) {
        Log::setEnabled(false);
        installAnim(engine);
        YamlResult y = readYamlText(kController, "bench.yaml");
        std::vector<std::string> faults;
        auto file = readAnimFile(y.root, "bench.yaml", nullptr, faults);
        for (int i = 0; i < kAnimators; ++i) {
            SceneObject* body = engine.createObject("Guard");
            SceneObject* torso = nullptr;
            for (const char* part : kParts) {
                SceneObject* parent =
                    torso && part != kParts[4] && part != kParts[5] ? torso : body;
                SceneObject* o = engine.createObject(part, parent);
                if (!torso) torso = o;
            }
            auto* a = body->addComponent<Animator>();
            a->setControllerFile(file);
            a->play("Walk", 0, static_cast<float>(i) / kAnimators);  // out of step with each other
            if (fading) a->setBool("Fade", true);
            animators.push_back(a);
        }
        for (int i = 0; i < 3; ++i) engine.step(1.0 / 60);  // bound, and fading if asked
    }
};

// One whole engine frame of 1,000 walking animators (goal: well under a millisecond).
void BM_Frame1000Animators(benchmark::State& state) {
    Crowd crowd(false);
    for (auto _ : state) crowd.engine.step(1.0 / 60);
    state.counters["animators"] = static_cast<double>(crowd.animators.size());
}
BENCHMARK(BM_Frame1000Animators)->Unit(benchmark::kMicrosecond);

// The animation pass alone: 1,000 animators of a seven-part clip.
void BM_Evaluate1000Animators(benchmark::State& state) {
    Crowd crowd(false);
    auto& sys = AnimationSystem::of(crowd.engine);
    for (auto _ : state) sys.evaluate(1.f / 60);
}
BENCHMARK(BM_Evaluate1000Animators)->Unit(benchmark::kMicrosecond);

// The same while every animator cross-fades between two clips (two samples and a blend).
void BM_Evaluate1000AnimatorsCrossFading(benchmark::State& state) {
    Crowd crowd(true);
    auto& sys = AnimationSystem::of(crowd.engine);
    if (!crowd.animators.front()->inTransition()) state.SkipWithError("not cross-fading");
    for (auto _ : state) sys.evaluate(1.f / 60);
}
BENCHMARK(BM_Evaluate1000AnimatorsCrossFading)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
