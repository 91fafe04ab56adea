#pragma once
// Console reporter that also prints, at the end, each "<case>/ours" benchmark next to its
// "<case>/raw" twin (median of the repetitions) and the ratio ours / raw.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace heist::bench {

class PairReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            bool agg = r.run_type == Run::RT_Aggregate;
            if (agg && r.aggregate_name != "median") continue;
            if (!agg && r.repetitions > 1) continue;
            std::string name = r.run_name.function_name;
            auto slash = name.rfind('/');
            if (slash == std::string::npos) slash = name.size();  // a case without a raw twin
            Row& row = rows_[name.substr(0, slash)];
            double t = r.GetAdjustedRealTime();
            unit_ = benchmark::GetTimeUnitString(r.time_unit);
            std::string side = slash < name.size() ? name.substr(slash + 1) : "ours";
            if (side == "ours")
                row.ours = t;
            else if (side == "raw")
                row.raw = t;
            row.unit = unit_;
            if (std::find(order_.begin(), order_.end(), name.substr(0, slash)) == order_.end())
                order_.push_back(name.substr(0, slash));
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-58s %14s %14s %8s\n", "case (median per iteration)", "ours", "raw library",
                    "ratio");
        for (const std::string& k : order_) {
            const Row& r = rows_[k];
            if (r.raw > 0 && r.ours > 0)
                std::printf("%-58s %11.3f %-2s %11.3f %-2s %8.3f\n", k.c_str(), r.ours,
                            r.unit.c_str(), r.raw, r.unit.c_str(), r.ours / r.raw);
            else
                std::printf("%-58s %11.3f %-2s %14s %8s\n", k.c_str(), r.ours > 0 ? r.ours : r.raw,
                            r.unit.c_str(), "-", "-");
        }
        std::fflush(stdout);
    }

private:
    struct Row {
        double ours = 0, raw = 0;
        std::string unit;
    };
    std::map<std::string, Row> rows_;
    std::vector<std::string> order_;
    std::string unit_;
};

/// Starts Google Benchmark with the repetitions of all cases interleaved, so that a change in
/// machine load hits ours and raw alike.
inline void initializeInterleaved(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    static std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave.data());
    int n = static_cast<int>(args.size());
    benchmark::Initialize(&n, args.data());
}

/// Registers a case timed in microseconds over nine repetitions, reporting their aggregates.
inline void registerRepeated(const char* name, void (*fn)(benchmark::State&)) {
    benchmark::RegisterBenchmark(name, fn)
        ->Unit(benchmark::kMicrosecond)
        ->Repetitions(9)
        ->ReportAggregatesOnly(true);
}

}  // namespace heist::bench
