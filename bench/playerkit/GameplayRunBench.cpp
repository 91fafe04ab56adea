// A headless run of mission 0 as `heist --headless --scene 2` makes it: the real content and
// the whole game (the town included), the objective dismissed, the player walking the demo
// route of content/demo/electronics_shop.script, frames of 1/60 s. Reports simulated seconds
// per wall second.
//   heist_gameplay_bench
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/Game.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/runner/Script.h"

namespace heist::bench {
namespace {

constexpr double kSeconds = 16, kFrame = 1.0 / 60;

/// The demo walk: from the spawn point across the square and through the electronics shop's
/// front door.
std::string route() {
    std::ifstream in(std::string(HEIST_CONTENT_DIR) + "/demo/electronics_shop.script");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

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
        auto script = Script::parse(route(), "electronics_shop.script", error);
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
    ->Name("mission 0 headless, walk to the electronics shop")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
}  // namespace heist::bench

BENCHMARK_MAIN();
