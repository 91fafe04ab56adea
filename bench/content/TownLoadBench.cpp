// Load time of the gameplay scene with the town, as a mission start pays it: the whole start
// of a game run on the gameplay scene (bootstrap objects, the scene file and its templates
// parsed, every object created, the physics registered, the navigation mesh), with the
// navigation mesh built from scratch (a fresh data directory) and loaded from its cache (the
// same directory again). The counters split the time: navmesh_ms is the mesh's share (build or
// cache load), the rest is parsing and object creation.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/Game.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/nav/NavMeshService.h"

namespace fs = std::filesystem;

namespace heist {
namespace {

void load(benchmark::State& state, bool cached) {
    fs::path dir = fs::temp_directory_path() / ("heist-town-load-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    Log::setEnabled(false);
    if (cached) {
        // One load first fills the cache.
        GameOptions o;
        o.dataDir = dir.string();
        o.scene = "gameplay";
        std::string error;
        createGame(o, error);
    }
    double navMs = 0;
    bool fromCache = true;
    for (auto _ : state) {
        if (!cached) {
            state.PauseTiming();
            fs::remove_all(dir);
            state.ResumeTiming();
        }
        GameOptions o;
        o.dataDir = dir.string();
        o.scene = "gameplay";
        std::string error;
        auto engine = createGame(o, error);
        if (!engine) {
            state.SkipWithError(error.c_str());
            break;
        }
        auto* nav = engine->service<NavMeshService>();
        navMs += nav->lastBuildMilliseconds();
        fromCache = fromCache && nav->lastSource() == NavMeshService::Source::Cache;
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
    Log::setEnabled(true);
    state.counters["navmesh_ms"] = navMs / static_cast<double>(state.iterations());
    state.counters["navmesh_from_cache"] = fromCache ? 1 : 0;
    std::error_code ec;
    fs::remove_all(dir, ec);
}

void BM_GameplaySceneLoad_NavMeshBuilt(benchmark::State& state) {
    load(state, false);
}
void BM_GameplaySceneLoad_NavMeshCached(benchmark::State& state) {
    load(state, true);
}

BENCHMARK(BM_GameplaySceneLoad_NavMeshBuilt)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_GameplaySceneLoad_NavMeshCached)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace heist

BENCHMARK_MAIN();
