// The analytics path's costs: an event on the main loop with and without forwarding, events per
// second through the forwarder into ClickHouse, and the game's frame times (99th percentile and
// longest) with and without forwarding while events are logged.
//
// The ClickHouse cases need a server: HEIST_TEST_CLICKHOUSE=http://127.0.0.1:18123 (start one
// with scripts/clickhouse.sh start). Without it they are skipped, and the frame case forwards to
// an address that refuses connections (the spool and its syncs still run).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/Game.h"
#include "platform/analytics_sdk/AnalyticsForwarding.h"
#include "platform/analytics_sdk/AnalyticsSdk.h"
#include "platform/analytics_sdk/ClickHouseClient.h"
#include "platform/analytics_sdk/Forwarder.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/store/SqliteSettingsStore.h"

namespace heist {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string clickHouse() {
    const char* a = std::getenv("HEIST_TEST_CLICKHOUSE");
    return a ? a : "";
}

struct Scratch {
    fs::path dir;
    Scratch() {
        static int n = 0;
        dir = fs::temp_directory_path() /
              ("heist-analytics-bench-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

const std::string kTable = "heist_bench_" + std::to_string(::getpid());

/// Cost of one event on the main loop: the event file alone, or the file and the spool.
void BM_LogEvent(benchmark::State& state, bool forwarded) {
    Scratch s;
    AnalyticsSdk& sdk = AnalyticsSdk::instance();
    sdk.setDirectory(s.dir.string());
    std::unique_ptr<Forwarder> f;
    if (forwarded) {
        ForwarderOptions o;
        o.collector = clickHouse().empty() ? "http://127.0.0.1:1" : clickHouse();
        o.table = kTable;
        o.maxSpooledEvents = 1'000'000'000;
        std::string error;
        f = Forwarder::start(s.dir.string(), o, error);
        if (!f) {
            state.SkipWithError(error.c_str());
            return;
        }
        sdk.setSpoolSink([p = f.get()](std::string_view line) { return p->append(line); });
    }
    for (auto _ : state) sdk.logEvent("level_started_LevelSelection_3");
    sdk.setSpoolSink(nullptr);
    sdk.setDirectory({});
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_LogEvent, local_file, false);
BENCHMARK_CAPTURE(BM_LogEvent, file_and_spool, true);

/// Events per second from the first append until the collector stored the last one.
void BM_ForwarderIntoClickHouse(benchmark::State& state) {
    if (clickHouse().empty()) {
        state.SkipWithError("set HEIST_TEST_CLICKHOUSE to a ClickHouse server");
        return;
    }
    const auto events = static_cast<std::uint64_t>(state.range(0));
    ClickHouseClient ch(clickHouse());
    double seconds = 0;
    for (auto _ : state) {
        Scratch s;
        ch.run("DROP TABLE IF EXISTS " + kTable);
        ch.createEventTable(kTable);
        ForwarderOptions o;
        o.collector = clickHouse();
        o.table = kTable;
        o.maxSpooledEvents = events;
        std::string error;
        auto f = Forwarder::start(s.dir.string(), o, error);
        if (!f) {
            state.SkipWithError(error.c_str());
            return;
        }
        const auto t0 = Clock::now();
        for (std::uint64_t i = 1; i <= events; ++i)
            f->append(eventLine(1718000000, "bench", i, static_cast<std::int64_t>(i),
                                "level_started_LevelSelection_3"));
        f->kick();
        while (f->stats().sent < events)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        seconds += std::chrono::duration<double>(Clock::now() - t0).count();
        f->stop();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    }
    ch.run("DROP TABLE IF EXISTS " + kTable);
    state.counters["events_per_s"] =
        benchmark::Counter(static_cast<double>(events * state.iterations()) / seconds);
}
BENCHMARK(BM_ForwarderIntoClickHouse)->Arg(100'000)->UseManualTime()->Unit(benchmark::kMillisecond);

/// The gameplay scene run frame by frame (mission 0), logging `perFrame` events each frame on
/// top of the game's own; the frame times' 99th percentile and longest.
void BM_GameFrames(benchmark::State& state, bool forwarding) {
    const int frames = 6000;
    const int perFrame = static_cast<int>(state.range(0));
    std::vector<double> ms;
    for (auto _ : state) {
        Scratch s;
        {
            auto store = SqliteSettingsStore::open((s.dir / "settings.db").string());
            store->setInt("SelectedLevel", 0);
            if (forwarding) {
                store->setString(kCollectorSetting,
                                 clickHouse().empty() ? "http://127.0.0.1:1" : clickHouse());
                store->setString(kCollectorTableSetting, kTable);
            }
        }
        // The run's traces would otherwise be written to the terminal inside the timed frames.
        Log::Sink previous = Log::setSink([](LogLevel, std::string_view) {});
        GameOptions g;
        g.dataDir = s.dir.string();
        g.scene = "2";
        std::string error;
        auto engine = createGame(g, error);
        if (!engine) {
            Log::setSink(std::move(previous));
            state.SkipWithError(error.c_str());
            return;
        }
        AnalyticsSdk& sdk = AnalyticsSdk::instance();
        for (int i = 0; i < 60; ++i) engine->step(1.0 / 60);  // past the first frames
        ms.clear();
        for (int i = 0; i < frames; ++i) {
            const auto t0 = Clock::now();
            for (int k = 0; k < perFrame; ++k) sdk.logEvent("level_started_GP_Pause_Home_");
            engine->step(1.0 / 60);
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        }
        engine.reset();
        Log::setSink(std::move(previous));
    }
    std::sort(ms.begin(), ms.end());
    state.counters["p99_ms"] = ms[ms.size() * 99 / 100];
    state.counters["longest_ms"] = ms.back();
    state.counters["median_ms"] = ms[ms.size() / 2];
    if (forwarding && clickHouse().empty()) state.SetLabel("collector refusing connections");
    if (forwarding)
        ClickHouseClient(clickHouse().empty() ? "http://127.0.0.1:1" : clickHouse())
            .run("DROP TABLE IF EXISTS " + kTable);
}
BENCHMARK_CAPTURE(BM_GameFrames, plain, false)
    ->Arg(1)
    ->Arg(20)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GameFrames, forwarding, true)
    ->Arg(1)
    ->Arg(20)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace heist

BENCHMARK_MAIN();
