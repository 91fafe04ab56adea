#pragma once
// AnalyticsForwarding: the analytics client's ties to a running engine. The client's clock
// becomes the engine's unscaled real time (so a headless run's events carry its stepped time),
// and when the setting "AnalyticsCollectorUrl" holds an address, every event is also spooled
// and forwarded to that ClickHouse collector in the background (Forwarder.h), into the table
// the setting "AnalyticsCollectorTable" names (default heist_events). The address is empty by
// default: nothing leaves the machine.
//
//   heist settings set AnalyticsCollectorUrl string http://127.0.0.1:18123
//
// The forwarder's messages reach the debug log from the main loop, at the start of a frame.
// Removing the service (with the engine) stops forwarding: the spool is synced, and what the
// collector has not taken waits for the next run or `heist analytics push`.
#include <memory>
#include <string>
#include <string_view>

#include "platform/analytics_sdk/Forwarder.h"
#include "platform/core/Services.h"

namespace heist {

class Engine;

/// Setting (string): the collector's HTTP address; empty keeps events on this machine.
inline constexpr std::string_view kCollectorSetting = "AnalyticsCollectorUrl";
/// Setting (string): the collector's event table; empty or missing: heist_events.
inline constexpr std::string_view kCollectorTableSetting = "AnalyticsCollectorTable";

class AnalyticsForwarding : public EngineService {
public:
    /// Adds the service to `engine` (whose settings are open). `options` gives everything but
    /// the address and the table, which come from the settings.
    static AnalyticsForwarding& install(Engine& engine, const std::string& dataDir,
                                        ForwarderOptions options = {});
    AnalyticsForwarding(Engine& engine, const std::string& dataDir, ForwarderOptions options);
    ~AnalyticsForwarding() override;

    void beginFrame() override;

    /// The running forwarder, or null when events stay on this machine.
    Forwarder* forwarder() { return forwarder_.get(); }

private:
    void relayMessages();
    std::unique_ptr<Forwarder> forwarder_;
};

}  // namespace heist
