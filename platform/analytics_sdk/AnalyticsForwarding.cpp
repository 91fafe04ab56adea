#include "platform/analytics_sdk/AnalyticsForwarding.h"

#include "platform/analytics_sdk/AnalyticsSdk.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace heist {

namespace {
// The service whose engine the client follows: the latest one made (tests may hold two
// engines); an older one going away leaves the newer one's ties alone.
const AnalyticsForwarding* gTied = nullptr;
}  // namespace

AnalyticsForwarding& AnalyticsForwarding::install(Engine& engine, const std::string& dataDir,
                                                  ForwarderOptions options) {
    if (auto* existing = engine.service<AnalyticsForwarding>()) return *existing;
    return engine.addService<AnalyticsForwarding>(
        std::make_unique<AnalyticsForwarding>(engine, dataDir, std::move(options)));
}

AnalyticsForwarding::AnalyticsForwarding(Engine& engine, const std::string& dataDir,
                                         ForwarderOptions options) {
    Engine* e = &engine;  // the service ends with the engine, and detaches the clock then
    AnalyticsSdk::instance().setClock([e] { return e->time().realTime; });
    AnalyticsSdk::instance().setSpoolSink(nullptr);
    gTied = this;
    options.collector = engine.settings().getString(kCollectorSetting, "");
    if (options.collector.empty() || dataDir.empty()) return;
    if (std::string t = engine.settings().getString(kCollectorTableSetting, ""); !t.empty())
        options.table = std::move(t);
    std::string error;
    const std::string where = redactedAddress(options.collector);
    const std::string table = options.table;
    forwarder_ = Forwarder::start(dataDir, std::move(options), error);
    if (!forwarder_) {
        Log::error("analytics: events stay on this machine: " + error);
        return;
    }
    AnalyticsSdk::instance().setSpoolSink(
        [f = forwarder_.get()](std::string_view line) { return f->append(line); });
    Log::info("analytics: forwarding events to " + where + " (table " + table + ")");
}

AnalyticsForwarding::~AnalyticsForwarding() {
    if (gTied == this) {
        AnalyticsSdk::instance().setSpoolSink(nullptr);
        AnalyticsSdk::instance().setClock(nullptr);
        gTied = nullptr;
    }
    if (!forwarder_) return;
    forwarder_->stop();
    relayMessages();
    const Forwarder::Stats s = forwarder_->stats();
    Log::info("analytics: " + std::to_string(s.sent) + " events sent to " +
              redactedAddress(forwarder_->options().collector) + ", " + std::to_string(s.unsent) +
              " wait in the spool");
}

void AnalyticsForwarding::beginFrame() {
    if (forwarder_ && forwarder_->hasMessages()) relayMessages();
}

void AnalyticsForwarding::relayMessages() {
    for (const Forwarder::Message& m : forwarder_->takeMessages())
        Log::write(m.warning ? LogLevel::Warning : LogLevel::Info, m.text);
}

}  // namespace heist
