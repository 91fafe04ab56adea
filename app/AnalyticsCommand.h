#pragma once
// The `heist analytics` command:
//
//   heist analytics push [--data-dir DIR] [--collector ADDRESS] [--table NAME]
//       sends the events waiting in DIR's event spool to the collector and says how many went
//   heist analytics report [--collector ADDRESS] [--data-dir DIR] [--table NAME]
//                          [--chart FILE] [--content DIR]
//       prints the mission funnel and draws it into FILE (default mission-funnel.png)
//
// The collector is ADDRESS, else the data directory's setting "AnalyticsCollectorUrl"; a report
// with neither reads the data directory's analytics.jsonl. The coins paid come from the
// ledger's reward list in the content. Exit codes: 0 done; 1 the collector or the files failed
// (push: events are left in the spool); 2 usage.
#include <iosfwd>
#include <string>
#include <vector>

namespace heist {

/// `args` are the words from "analytics" on.
int runAnalyticsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace heist
