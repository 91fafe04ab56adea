// The main loop never waits on ad work: a headless gameplay run of the real game, with and
// without ads loading and tracking in the background, frame by frame at 60 fps.
//
// Frames are paced at 60 a second of wall time, as a player's game is, so the background work
// runs beside them as it would in play. "with_ads": every half second of game time a new
// interstitial and rewarded video are requested from a loopback VAST server (each
// answer a wrapper, an inline document and the 8-second house trailer, decoded and its sound
// written out), and twenty tracking addresses are requested. "without_ads": the same run with
// no ad requested. After two seconds of warm-up (start-up of the scene, unmeasured), counters
// over 10 seconds of frames: p50_ms, p99_ms and max_ms of the engine's frame, the loads
// answered and the tracking requests made. The summary at the end prints the median over
// repetitions of both runs' p99 and longest frame, and their differences.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <thread>
#include <vector>

#include "../common/PairReporter.h"
#include "app/Game.h"
#include "platform/adsdk/AdClient.h"
#include "platform/adsdk/AdSdk.h"
#include "platform/adsdk/AdTracker.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/device/Connectivity.h"
#include "tests/adsdk/AdTestSupport.h"

namespace fs = std::filesystem;

namespace heist::bench {
namespace {

constexpr int kWarmUp = 120;
constexpr int kFrames = 600;

struct Figures {
    std::vector<double> p99, max;
};
std::map<std::string, Figures>& figures() {
    static std::map<std::string, Figures> f;
    return f;
}

void run(benchmark::State& state, bool withAds) {
    Log::Sink quiet = Log::setSink([](LogLevel, std::string_view) {});
    test::LoopbackAdServer server;
    server.serveFile("/media/trailer.webm", test::houseTrailerPath(), "video/webm");
    server.serveFile("/media/poster.png", test::housePosterPath(), "image/png");
    for (int i = 0; i < 20; ++i) server.serve("/t/" + std::to_string(i), "", 204);
    server.serve("/inline", test::inlineVast(server.url("/media/trailer.webm")));
    server.serve("/vast", test::wrapperVast(server.url("/inline")));
    std::vector<std::string> trackers;
    for (int i = 0; i < 20; ++i) trackers.push_back(server.url("/t/" + std::to_string(i)));

    fs::path dir = fs::temp_directory_path() / ("heist-ads-bench-" + std::to_string(::getpid()));
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(dir);
        fs::create_directories(dir);
        GameOptions o;
        o.dataDir = dir.string();
        o.scene = "gameplay";
        o.seed = 7;
        o.seeded = true;
        std::string error;
        auto engine = createGame(o, error);
        if (!engine) {
            state.SkipWithError(error.c_str());
            break;
        }
        engine->settings().setString(Connectivity::kOverrideKey, Connectivity::kForceReachable);
        AdSdk* sdk = AdSdk::of(*engine);
        std::shared_ptr<AdClient> client;
        std::vector<std::shared_ptr<Ad>> ads;
        int loaded = 0;
        if (withAds && sdk) {
            client = sdk->client("Bench");
            client->setServerAddress(server.url("/vast"));
            client->setConsent(true);
            client->initialize({});
        }
        std::vector<double> ms;
        ms.reserve(kFrames);
        state.ResumeTiming();
        double nextLoad = 0;
        auto deadline = std::chrono::steady_clock::now();
        for (int i = 0; i < kWarmUp + kFrames; ++i) {
            deadline += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(deadline);
            if (client && engine->time().gameTime >= nextLoad) {
                nextLoad += 0.5;
                for (AdFormat f : {AdFormat::Interstitial, AdFormat::Rewarded}) {
                    auto ad = client->createAd(f, "bench");
                    ad->events.loaded = [&loaded] { ++loaded; };
                    ad->load();
                    ads.push_back(ad);
                }
                if (ads.size() > 20) ads.erase(ads.begin(), ads.begin() + 2);
                sdk->tracker().request(trackers, {}, "bench");
            }
            auto t0 = std::chrono::steady_clock::now();
            engine->step(1.0 / 60);
            double frame =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                    .count();
            if (i >= kWarmUp) ms.push_back(frame);
        }
        state.PauseTiming();
        int tracked = sdk ? sdk->tracker().requested() : 0;
        ads.clear();
        client.reset();
        engine.reset();
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        double p50 = sorted[sorted.size() / 2];
        double p99 = sorted[static_cast<std::size_t>(0.99 * static_cast<double>(sorted.size()))];
        double mx = sorted.back();
        state.counters["p50_ms"] = p50;
        state.counters["p99_ms"] = p99;
        state.counters["max_ms"] = mx;
        state.counters["loads"] = loaded;
        state.counters["tracked"] = tracked;
        Figures& f = figures()[withAds ? "with_ads" : "without_ads"];
        f.p99.push_back(p99);
        f.max.push_back(mx);
        state.ResumeTiming();
    }
    fs::remove_all(dir);
    Log::setSink(quiet);
}

void BM_GameplayFrames_WithAds(benchmark::State& s) {
    run(s, true);
}
void BM_GameplayFrames_WithoutAds(benchmark::State& s) {
    run(s, false);
}
BENCHMARK(BM_GameplayFrames_WithAds)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameplayFrames_WithoutAds)
    ->Iterations(1)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond);

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace
}  // namespace heist::bench

int main(int argc, char** argv) {
    heist::bench::initializeInterleaved(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    auto& f = heist::bench::figures();
    const auto& a = f["with_ads"];
    const auto& b = f["without_ads"];
    double p99a = heist::bench::median(a.p99), p99b = heist::bench::median(b.p99);
    double maxa = heist::bench::median(a.max), maxb = heist::bench::median(b.max);
    std::printf("\nheadless gameplay, %d frames paced at 60 fps (median of %zu runs each)\n",
                heist::bench::kFrames, a.p99.size());
    std::printf("%-14s %10s %10s\n", "", "p99 ms", "max ms");
    std::printf("%-14s %10.3f %10.3f\n", "without ads", p99b, maxb);
    std::printf("%-14s %10.3f %10.3f\n", "with ads", p99a, maxa);
    std::printf("%-14s %+10.3f %+10.3f   (goal: within 1 ms)\n", "difference", p99a - p99b,
                maxa - maxb);
    return 0;
}
