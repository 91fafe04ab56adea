#pragma once
// Connectivity: whether the device is on a network, and pings with their round-trip time.
//
// Reachability comes from the operating system: reachable when some interface is up with an
// address other than a loopback or link-local one, and a default route leads out. A
// background thread re-reads that once a second, so asking costs the main loop nothing.
// The setting "Reachability" overrides it: "reachable" or "offline" (anything else, or no
// such key: ask the system), for tests and for networks the check misreads.
//
// Pings go through IcmpPing (an unprivileged datagram ICMP socket) unless a test installs
// its own pinger.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "platform/core/Device.h"
#include "platform/core/Services.h"
#include "platform/device/Ping.h"

namespace heist {

class Engine;

class Connectivity final : public EngineService {
public:
    /// The setting that overrides the system's answer, and its two values.
    static constexpr std::string_view kOverrideKey = "Reachability";
    static constexpr std::string_view kForceReachable = "reachable";
    static constexpr std::string_view kForceOffline = "offline";

    using Probe = std::function<Reachability()>;
    using Pinger = std::function<std::unique_ptr<Ping>(const std::string& target)>;

    explicit Connectivity(Engine& engine);
    ~Connectivity() override;
    Connectivity(const Connectivity&) = delete;
    Connectivity& operator=(const Connectivity&) = delete;

    /// The service of `engine`, installed on first use.
    static Connectivity& install(Engine& engine);
    static Connectivity* of(Engine& engine);
    /// Reachability as the game sees it: the override setting, else this engine's service
    /// (when installed), else the device's own answer.
    static Reachability reachabilityOf(Engine& engine);

    Reachability reachability() const;
    /// What the system says, without the override.
    Reachability systemReachability() const;
    /// Starts one ping to `target` (an IPv4 literal).
    std::unique_ptr<Ping> ping(const std::string& target) const;

    /// Tests: answer the system question with `probe` (asked on every call) instead of the
    /// operating system, or ping with `pinger`.
    void setSystemProbe(Probe probe);
    void setPinger(Pinger pinger) { pinger_ = std::move(pinger); }

private:
    void watch();
    Engine& engine_;
    Probe probe_;
    Pinger pinger_;
    std::atomic<int> cached_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread watcher_;
};

/// The operating system's answer (interfaces, addresses and the routing table).
Reachability readSystemReachability();

/// True when the kernel's routing tables (the text of /proc/net/route and of
/// /proc/net/ipv6_route) hold a default route through an interface other than loopback.
bool hasDefaultRoute(std::string_view ipv4Routes, std::string_view ipv6Routes);

}  // namespace heist
