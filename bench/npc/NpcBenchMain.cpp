// heist_npc_bench [wander|guards|all] [N ...]
//   wander: N = 100 and 1,000 by default; guards: N = 30, 100 and 1,000, after N = 0 (the
//   town and the player alone, what every guard count pays before its guards).
// Prints "wander N=<n> realtime_x=<factor>" (and the guards' line) with the cost per tick.
#include <cstring>
#include <thread>

#include "bench/npc/BenchSupport.h"
#include "platform/core/Log.h"

int main(int argc, char** argv) {
    using namespace heist::bench;
    std::string which = argc > 1 ? argv[1] : "all";
    std::vector<int> ns;
    for (int i = 2; i < argc; ++i) ns.push_back(std::atoi(argv[i]));
    heist::Log::setEnabled(false);
    // Traces stand in for the screen and the speakers; a benchmark has neither.
    heist::Log::setSink([](heist::LogLevel, std::string_view) {});
    std::printf("cores: %u\n", std::thread::hardware_concurrency());
    if (which == "wander" || which == "all")
        for (int n : ns.empty() ? std::vector<int>{100, 1000} : ns)
            runWander(n, n >= 1000 ? 20 : 60);
    if (which == "guards" || which == "all")
        for (int n : ns.empty() ? std::vector<int>{0, 30, 100, 1000} : ns)
            runGuards(n, n >= 1000 ? 20 : 60);
    std::error_code ec;
    std::filesystem::remove_all(benchCacheDir(), ec);
    return 0;
}
