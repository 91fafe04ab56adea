// A headless run of mission 0 as `heist --headless --scene 2` makes it: the real content and
// the whole game, the objective dismissed, the player walking a route of turns and runs with a
// jump and a crouch, frames of 1/60 s. Reports simulated seconds per wall second.
//   heist_gameplay_bench
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "app/Game.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/runner/Script.h"

namespace heist::bench {
namespace {

constexpr double kSeconds = 60, kFrame = 1.0 / 60;

const char* kRoute =
    "4 click Canvas/ObjectiveDialog/StartButton\n"
    "4.5 axis Vertical 1\n"
    "6 axis Mouse X 4\n"
    "7 axis Mouse X 0\n"
    "8 button Run down\n"
    "12 button Jump down\n"
    "12.1 button Jump up\n"
    "16 button Run up\n"
    "16 axis Horizontal 1\n"
    "20 axis Horizontal 0\n"
    "20 button Crouch down\n"
    "20.1 button Crouch up\n"
    "24 button Crouch down\n"
    "24.1 button Crouch up\n"
    "26 axis Mouse X -6\n"
    "28 axis Mouse X 0\n"
    "40 button Camera down\n"
    "40.1 button Camera up\n";

void gameplayRun(benchmark::State& st) {
    Log::setSink([](LogLevel, std::string_view) {});
    const auto dir = std::filesystem::temp_directory_path() / "heist-gameplay-bench";
    double simulated = 0, wall = 0;
    float walked = 0;
    for (auto _ : st) {
        st.PauseTiming();
        std::filesystem::remove_all(dir);
        GameOptions o;
        o.contentDir = HEIST_CONTENT_DIR;
        o.dataDir = dir.string();
        o.scene = "2";
        o.seed = 3;
        o.seeded = true;
        std::string error;
        std::unique_ptr<Engine> engine = createGame(o, error);
        auto script = Script::parse(kRoute, "route.script", error);
        if (!engine || !script) {
            st.SkipWithError(error.c_str());
            return;
        }
        st.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        const int frames = static_cast<int>(kSeconds / kFrame);
        Vec3 start{0, 0, 0}, last{0, 0, 0};
        for (int i = 0; i < frames; ++i) {
            script->runDue(*engine, i * kFrame);
            engine->step(kFrame);
            if (SceneObject* p = engine->findByPath("Player")) {
                if (i == 0) start = last = p->position();
                walked += glm::length(p->position() - last) * (i > 240 ? 1.f : 0.f);
                last = p->position();
            }
        }
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        simulated += engine->time().gameTime;
        st.PauseTiming();
        engine.reset();
        st.ResumeTiming();
    }
    st.counters["simulated s per wall s"] = wall > 0 ? simulated / wall : 0;
    st.counters["walked m"] = walked / static_cast<float>(st.iterations());
    std::filesystem::remove_all(dir);
}

BENCHMARK(gameplayRun)
    ->Name("mission 0 headless, 60 s walked")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
}  // namespace heist::bench

BENCHMARK_MAIN();
