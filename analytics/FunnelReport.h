#pragma once
// `heist analytics report`: the mission funnel of every session a collector holds, or of the
// local event file when no collector is given; printed as a table and drawn as a PNG chart.
#include <iosfwd>
#include <string>
#include <vector>

#include "analytics/MissionFunnel.h"

namespace heist {

struct FunnelReportOptions {
    std::string collector;               ///< ClickHouse HTTP address; empty: the local file
    std::string table = "heist_events";  ///< the collector's event table
    std::string dataDir;                 ///< where analytics.jsonl lives (no collector)
    std::vector<int> rewards;            ///< coins per mission, from the ledger's reward list
    std::string chartPath = "mission-funnel.png";  ///< empty: no chart
};

/// Reads the events the options name; false with `error` set when they cannot be read.
/// `source` describes where they came from, for the report's title.
bool loadFunnelEvents(const FunnelReportOptions& options, std::vector<FunnelEvent>& events,
                      std::string& source, std::string& error);

/// Prints the report to `out` and writes the chart. Exit code: 0 done, 1 the events or the
/// chart could not be had (said on `err`).
int runFunnelReport(const FunnelReportOptions& options, std::ostream& out, std::ostream& err);

}  // namespace heist
