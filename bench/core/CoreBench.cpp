// Frame costs of the engine core: every-frame dispatch, waiting and resuming routines,
// loading a large scene file.
#include <benchmark/benchmark.h>

#include <sstream>

#include "platform/core/Engine.h"
#include "platform/core/RoutineScheduler.h"
#include "platform/scene/SceneLoader.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiComponents.h"

using namespace heist;

namespace {

struct Spinner : ScriptComponent {
    int n = 0;
    void onUpdate() override { ++n; }
};

struct Waiter : ScriptComponent {
    long long resumed = 0;
    Routine sleepLong() {
        for (;;) co_await waitGame(1e9);
    }
    Routine everyFrame() {
        for (;;) {
            co_await waitGame(1.0 / 60);
            ++resumed;
        }
    }
};

// Every-frame dispatch over 10,000 running components (goal: at most 50 us a frame).
void BM_UpdateDispatch10k(benchmark::State& state) {
    Engine e;
    Log::setEnabled(false);
    for (int i = 0; i < 10000; ++i) e.createObject("o")->addComponent<Spinner>();
    e.step(1.0 / 60);
    for (auto _ : state) e.step(1.0 / 60);
    state.counters["components"] = 10000;
    Log::setEnabled(true);
}
BENCHMARK(BM_UpdateDispatch10k)->Unit(benchmark::kMicrosecond);

// 100,000 routines waiting on game time, none due (goal: at most 50 us a frame).
void BM_RoutinesWaitingNoneDue(benchmark::State& state) {
    Engine e;
    SceneObject* o = e.createObject("w");
    auto* w = o->addComponent<Waiter>();
    for (int i = 0; i < 100000; ++i) w->startRoutine(w->sleepLong());
    e.step(1.0 / 60);
    for (auto _ : state) e.step(1.0 / 60);
    state.counters["routines"] = static_cast<double>(e.routines().liveCount());
}
BENCHMARK(BM_RoutinesWaitingNoneDue)->Unit(benchmark::kMicrosecond);

// N routines all due every frame: the cost per resumed routine (goal: at most 200 ns).
void BM_RoutineResume(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Engine e;
    auto* w = e.createObject("w")->addComponent<Waiter>();
    for (int i = 0; i < n; ++i) w->startRoutine(w->everyFrame());
    e.step(1.0 / 60);
    for (auto _ : state) e.step(1.0 / 60);
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["ns_per_resume"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RoutineResume)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Loading a 5,000-object scene file (goal: at most 200 ms).
void BM_LoadScene5000(benchmark::State& state) {
    registerUiComponents();
    std::ostringstream yaml;
    yaml << "objects:\n";
    for (int i = 0; i < 1000; ++i) {
        yaml << "  - name: Group" << i << "\n    position: [" << i << ", 0, 0]\n    children:\n";
        for (int j = 0; j < 4; ++j)
            yaml << "      - name: Item" << j << "\n        components:\n"
                 << "          - {type: TextLabel, text: \"label " << i << "." << j
                 << "\", fontSize: 20}\n";
    }
    const std::string text = yaml.str();
    SceneLoader loader(".");
    for (auto _ : state) {
        Engine e;
        SceneObject* holder = e.createObject("holder");
        holder->setActive(false);
        bool ok = loader.buildText(text, "bench.yaml", e, *holder);
        if (!ok) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(holder);
    }
    state.counters["objects"] = 5000;
}
BENCHMARK(BM_LoadScene5000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
