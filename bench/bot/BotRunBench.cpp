// The walkthrough bot headless, as `heist bot` runs it (frames of 1/60 s, the real content):
//   - one mission, mission 0 from a fresh save, the splash and menus included; its play alone
//     (from the objective's start button to the result) and the bot's own share of it;
//   - the career, `heist bot --all`: the ten missions in order on one fresh save.
// Reports simulated seconds per wall second.
//   heist_bot_bench
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/core/Log.h"
#include "tools/bot/BotMission.h"

namespace heist::bench {
namespace {

namespace fs = std::filesystem;

fs::path scratch(const char* what) {
    return fs::temp_directory_path() /
           ("heist-bot-bench-" + std::string(what) + "-" + std::to_string(::getpid()));
}

void report(benchmark::State& st, double game, double wall, double playGame, double playWall,
            double think, int won, int played) {
    st.counters["simulated s per wall s"] = wall > 0 ? game / wall : 0;
    st.counters["play: simulated s per wall s"] = playWall > 0 ? playGame / playWall : 0;
    st.counters["bot's share of play %"] = playWall > 0 ? 100 * think / playWall : 0;
    st.counters["wall s"] = wall / static_cast<double>(st.iterations());
    st.counters["won"] = won;
    st.counters["played"] = played;
}

void oneMission(benchmark::State& st) {
    Log::setSink([](LogLevel, std::string_view) {});
    double game = 0, wall = 0, playGame = 0, playWall = 0, think = 0;
    int won = 0, played = 0;
    const fs::path dir = scratch("mission");
    for (auto _ : st) {
        fs::remove_all(dir);
        BotMissionOptions o;
        o.mission = 0;
        o.dataDir = dir.string();
        const BotResult r = playMission(o);
        game += r.gameSeconds;
        wall += r.wallSeconds;
        playGame += r.playGame;
        playWall += r.playWall;
        think += r.thinkWall;
        won += r.won ? 1 : 0;
        ++played;
    }
    fs::remove_all(dir);
    report(st, game, wall, playGame, playWall, think, won, played);
}

void career(benchmark::State& st) {
    Log::setSink([](LogLevel, std::string_view) {});
    double game = 0, wall = 0, playGame = 0, playWall = 0, think = 0;
    int won = 0, played = 0;
    const fs::path dir = scratch("career");
    for (auto _ : st) {
        fs::remove_all(dir);
        for (int m = 0; m < 10; ++m) {
            BotMissionOptions o;
            o.mission = m;
            o.dataDir = dir.string();
            const BotResult r = playMission(o);
            game += r.gameSeconds;
            wall += r.wallSeconds;
            playGame += r.playGame;
            playWall += r.playWall;
            think += r.thinkWall;
            won += r.won ? 1 : 0;
            ++played;
            if (!r.won) break;
        }
    }
    fs::remove_all(dir);
    report(st, game, wall, playGame, playWall, think, won, played);
}

BENCHMARK(oneMission)
    ->Name("bot: mission 0 from a fresh save")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(career)->Name("bot: the career (--all)")->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace heist::bench

BENCHMARK_MAIN();
