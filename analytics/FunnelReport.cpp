/*
 * Produces the mission funnel report from recorded events, read either from a local file or from a
 * ClickHouse collector when an address is given. Both sources pass through the same line parser
 * and end as one event list, from which the funnel, the text report and an optional chart are
 * made. The collector query keeps only "Loading" and names starting with "level_", while the file
 * is read whole.
 */
#include "analytics/FunnelReport.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>

#include "platform/analytics_sdk/ClickHouseClient.h"
#include "platform/analytics_sdk/EventRecord.h"

namespace heist {

namespace {
void addAll(const EventLines& lines, std::vector<FunnelEvent>& events) {
    for (const EventRecord& r : lines.events) events.push_back({r.session, r.seq, r.ms, r.name});
}
}  // namespace

// Clears the list first and fills it only on success, so a false return leaves it empty with the
// reason in error.
bool loadFunnelEvents(const FunnelReportOptions& options, std::vector<FunnelEvent>& events,
                      std::string& source, std::string& error) {
    events.clear();
    if (options.collector.empty()) {
        const std::string path =
            (std::filesystem::path(options.dataDir) / "analytics.jsonl").string();
        source = path;
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            error = "cannot read " + path + " (no events recorded yet?)";
            return false;
        }
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        const EventLines lines = readEventLines(text, path);
        // A local file tolerates bad lines: they are counted in the source text, which becomes
        // part of the report title. A bad row from the collector fails the whole load instead.
        if (lines.badLines > 0)
            source += " (" + std::to_string(lines.badLines) +
                      " unreadable lines skipped, the first " + lines.firstBad + ")";
        addAll(lines, events);
        return true;
    }
    // The name is pasted into the query text below, so it has to pass this check first.
    if (!isEventTableName(options.table)) {
        error = "'" + options.table + "' is not a table name";
        return false;
    }
    // The address is redacted because this text is printed in the title.
    source = redactedAddress(options.collector) + ", table " + options.table;
    ClickHouseClient client(options.collector);
    client.setTimeouts(5, 300);
    // FINAL: each event once, however often its batch was sent.
    const CollectorReply reply = client.run(
        "SELECT toUnixTimestamp(t) AS t, session, seq, ms, name FROM " + options.table +
        " FINAL WHERE name = 'Loading' OR substring(name, 1, 6) = 'level_' FORMAT JSONEachRow");
    if (!reply.ok()) {
        error = reply.error;
        return false;
    }
    const EventLines lines = readEventLines(reply.body, redactedAddress(options.collector));
    if (lines.badLines > 0) {
        error = "the collector's answer has unreadable rows: " + lines.firstBad;
        return false;
    }
    addAll(lines, events);
    return true;
}

// Returns 0 on success and 1 on failure, like a process exit code.
int runFunnelReport(const FunnelReportOptions& options, std::ostream& out, std::ostream& err) {
    std::vector<FunnelEvent> events;
    std::string source, error;
    if (!loadFunnelEvents(options, events, source, error)) {
        err << "heist analytics report: " << error << "\n";
        return 1;
    }
    const MissionFunnel funnel = computeMissionFunnel(std::move(events), options.rewards);
    const std::string title = "Mission funnel: " + source;
    out << formatMissionFunnel(funnel, title);
    // The text report is already written here, so a chart that fails still leaves it in the output
    // but returns 1.
    if (options.chartPath.empty()) return 0;
    if (!writeMissionFunnelChart(funnel, title, options.chartPath, error)) {
        err << "heist analytics report: " << error << "\n";
        return 1;
    }
    out << "chart: " << options.chartPath << "\n";
    return 0;
}

}  // namespace heist
