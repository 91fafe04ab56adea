// Settings store speed: reads come from memory (goal: at most 5 us), each write is a synced
// transaction (goal: median at most 5 ms). The file lives in a fresh directory under
// $HEIST_BENCH_DIR, or the system temp directory; put it on the disk the game will use.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/store/SqliteSettingsStore.h"

namespace {

namespace fs = std::filesystem;

class BenchDir {
public:
    BenchDir() {
        const char* base = getenv("HEIST_BENCH_DIR");
        std::string tmpl = ((base && *base) ? fs::path(base) : fs::temp_directory_path()) /
                           "heist-store-bench-XXXXXX";
        if (mkdtemp(tmpl.data())) path_ = tmpl;
    }
    ~BenchDir() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    BenchDir(const BenchDir&) = delete;
    BenchDir& operator=(const BenchDir&) = delete;
    std::string file() const { return (path_ / "settings.db").string(); }

private:
    fs::path path_;
};

/// A store with a realistic number of settings.
std::unique_ptr<heist::SqliteSettingsStore> filledStore(const BenchDir& dir) {
    auto store = heist::SqliteSettingsStore::open(dir.file());
    for (int i = 0; i < 64; ++i) {
        store->setInt("game.int." + std::to_string(i), i);
        store->setString("game.string." + std::to_string(i), "value " + std::to_string(i));
    }
    return store;
}

void BM_ReadInt(benchmark::State& state) {
    BenchDir dir;
    auto store = filledStore(dir);
    const std::string key = "game.int.31";
    for (auto _ : state) benchmark::DoNotOptimize(store->getInt(key, -1));
}
BENCHMARK(BM_ReadInt);

void BM_ReadString(benchmark::State& state) {
    BenchDir dir;
    auto store = filledStore(dir);
    const std::string key = "game.string.31";
    for (auto _ : state) benchmark::DoNotOptimize(store->getString(key, "none"));
}
BENCHMARK(BM_ReadString);

void BM_DurableWrite(benchmark::State& state) {
    BenchDir dir;
    auto store = filledStore(dir);
    std::vector<double> ms;
    int value = 0;
    bool ok = true;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        ok &= store->put("game.int.31", ++value);
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    if (!ok) state.SkipWithError("a write failed");
    std::sort(ms.begin(), ms.end());
    if (!ms.empty()) {
        state.counters["p50_ms"] = ms[ms.size() / 2];
        state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
        state.counters["max_ms"] = ms.back();
    }
}
BENCHMARK(BM_DurableWrite)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
