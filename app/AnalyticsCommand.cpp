/*
 * Turns the words after `analytics` into an option map and runs one of two jobs with it: sending
 * spooled events to a collector, or producing the funnel report. Both jobs settle the data
 * directory first, because the collector address and the table name can fall back to settings
 * saved there. The report also builds the content's start-up objects for a moment to read the
 * reward list. The jobs are compiled in when both analytics macros are defined; otherwise the
 * command line is still checked and then refused with the usage code.
 */
#include "app/AnalyticsCommand.h"

#include <filesystem>
#include <map>
#include <ostream>

#include "app/Game.h"
#include "app/GameComponents.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/scene/BuildList.h"

#if defined(HEIST_HAS_ANALYTICS_SDK) && defined(HEIST_HAS_ANALYTICS)
#include "analytics/FunnelReport.h"
#include "platform/analytics_sdk/AnalyticsForwarding.h"
#include "platform/analytics_sdk/ClickHouseClient.h"
#include "platform/analytics_sdk/EventSpool.h"
#include "platform/analytics_sdk/Forwarder.h"
#include "progress/StoreScriptHandler.h"
#endif
#ifdef HEIST_HAS_STORE
#include "platform/store/SqliteSettingsStore.h"
#endif

namespace fs = std::filesystem;

namespace heist {

namespace {
constexpr int kBadUsage = 2;

void usage(std::ostream& err) {
    err << "usage: heist analytics push [--data-dir DIR] [--collector ADDRESS] [--table NAME]\n"
           "       heist analytics report [--collector ADDRESS] [--data-dir DIR] [--table NAME]\n"
           "                              [--chart FILE] [--content DIR]\n";
}

#if defined(HEIST_HAS_ANALYTICS_SDK) && defined(HEIST_HAS_ANALYTICS)
/// A text setting saved in the data directory, or empty. A missing save is not created.
std::string saved(const std::string& dataDir, std::string_view key) {
#ifdef HEIST_HAS_STORE
    const fs::path db = fs::path(dataDir) / "settings.db";
    // With an error code the test does not throw: a directory that cannot be examined counts as
    // having no save.
    std::error_code ec;
    if (!fs::exists(db, ec)) return {};
    return SqliteSettingsStore::open(db.string())->getString(key, "");
#else
    (void)dataDir;
    (void)key;
    return {};
#endif
}

/// --collector and --table, else the saved settings, else the defaults.
void collectorOf(const std::map<std::string, std::string>& o, const std::string& dataDir,
                 std::string& collector, std::string& table) {
    // A flag given with an empty value still counts as given, so the saved setting is not
    // consulted and the address stays empty.
    collector = o.count("--collector") ? o.at("--collector") : saved(dataDir, kCollectorSetting);
    std::string t = o.count("--table") ? o.at("--table") : saved(dataDir, kCollectorTableSetting);
    // `table` arrives holding the caller's default, which an empty flag or an unset setting leaves
    // in place.
    if (!t.empty()) table = t;
}

/// The ledger's reward list of the content's start-up objects.
std::vector<int> rewardList(const std::string& contentDir, std::ostream& err) {
    registerAllComponents();
    std::string error;
    auto list = BuildList::open(contentDir, error);
    if (!list) {
        err << "heist analytics report: cannot read the build list (" << error
            << "); coins are not counted\n";
        // An empty list does not stop the report; it goes on without counting coins.
        return {};
    }
    // Only the start-up objects are built, to read the ledger's list; their chatter stays out.
    Log::Sink previous = Log::setSink([](LogLevel, std::string_view) {});
    std::vector<int> rewards;
    {
        // The inner block ends the engine's life before the old log sink returns, so messages from
        // its teardown are swallowed too. `rewards` stands outside the block to outlive the ledger
        // it is read from.
        Engine engine;
        list->buildBootstrap(engine);
        if (StoreScriptHandler* ledger = StoreScriptHandler::storeScript.get())
            rewards = ledger->rewardPerLevels;
    }
    Log::setSink(std::move(previous));
    if (rewards.empty())
        err << "heist analytics report: no reward list in " << contentDir
            << "; coins are not counted\n";
    return rewards;
}

// Returns 2 without a collector address, 1 when the push reports an error, else 0. The address is
// tested before the spool, so leaving it out is a usage error even when nothing waits to be sent.
int push(const std::map<std::string, std::string>& o, std::ostream& out, std::ostream& err) {
    const std::string dataDir = o.count("--data-dir") ? o.at("--data-dir") : defaultDataDir();
    ForwarderOptions f;
    collectorOf(o, dataDir, f.collector, f.table);
    if (f.collector.empty()) {
        err << "heist analytics push: no collector address: pass --collector ADDRESS or save one "
               "with `heist settings set "
            << kCollectorSetting << " string http://127.0.0.1:18123`\n";
        return kBadUsage;
    }
    std::error_code ec;
    if (!fs::exists(fs::path(dataDir) / EventSpool::kFolderName, ec)) {
        out << "analytics push: nothing is spooled in " << dataDir << "\n";
        return 0;
    }
    const PushResult r = pushSpooled(dataDir, f);
    // Both kinds of loss go into one number: 2 fragments and 3 earlier losses print as 5.
    const std::uint64_t lost = r.recovery.fragments + r.recovery.lostEarlier;
    if (lost > 0)
        out << "analytics push: " << lost
            << " events were lost by earlier runs (they could not be written whole)\n";
    // Printed before the error is looked at, so a push that stopped partway still tells how many
    // events went and how many remain.
    out << "analytics push: sent " << r.sent << " events to " << redactedAddress(f.collector)
        << " (table " << f.table << "); " << r.left << " left in the spool\n";
    if (!r.error.empty()) {
        err << "heist analytics push: " << r.error << "\n";
        return 1;
    }
    return 0;
}

// Unlike push, an empty collector is no error here: it is handed on as it is, and the report's own
// result becomes the exit code.
int report(const std::map<std::string, std::string>& o, std::ostream& out, std::ostream& err) {
    FunnelReportOptions r;
    r.dataDir = o.count("--data-dir") ? o.at("--data-dir") : defaultDataDir();
    collectorOf(o, r.dataDir, r.collector, r.table);
    if (o.count("--chart")) r.chartPath = o.at("--chart");
    r.rewards = rewardList(o.count("--content") ? o.at("--content") : defaultContentDir(), err);
    return runFunnelReport(r, out, err);
}
#endif
}  // namespace

int runAnalyticsCommand(const std::vector<std::string>& args, std::ostream& out,
                        std::ostream& err) {
    // args[0] is the word "analytics" itself, so the job is at index 1 and the options start at
    // index 2.
    if (args.size() < 2 || (args[1] != "push" && args[1] != "report")) {
        usage(err);
        return kBadUsage;
    }
    const bool isPush = args[1] == "push";
    std::map<std::string, std::string> options;
    // Options come in pairs, and a value is taken as it stands: `--table --chart` stores "--chart"
    // as the table name.
    for (std::size_t i = 2; i < args.size(); i += 2) {
        const std::string& key = args[i];
        const bool known = key == "--data-dir" || key == "--collector" || key == "--table" ||
                           (!isPush && (key == "--chart" || key == "--content"));
        // The message below picks its text in the same order as this test, so an unknown option at
        // the end of the line is called unknown, not short of a value. Passing this test is also
        // what makes args[i + 1] valid.
        if (!known || i + 1 >= args.size() || options.count(key)) {
            err << "heist analytics " << args[1] << ": "
                << (!known                 ? "unknown option '" + key + "'"
                    : i + 1 >= args.size() ? key + " needs a value"
                                           : key + " is given twice")
                << "\n";
            usage(err);
            return kBadUsage;
        }
        options[key] = args[i + 1];
    }
#if defined(HEIST_HAS_ANALYTICS_SDK) && defined(HEIST_HAS_ANALYTICS)
    return isPush ? push(options, out, err) : report(options, out, err);
#else
    (void)out;
    err << "heist: analytics are not available in this build\n";
    return kBadUsage;
#endif
}

}  // namespace heist
