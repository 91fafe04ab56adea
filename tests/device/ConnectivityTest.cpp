// Connectivity: the override setting, the routing-table check, and the unprivileged ICMP ping,
// which runs inside a network namespace of its own (made with unshare as root, its
// ping_group_range set there) so it never touches this machine's network; where no namespace
// can be made the ping tests skip and say why.
#include <gtest/gtest.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/device/Connectivity.h"
#include "platform/device/Ping.h"

using namespace heist;

namespace {

// Checks how the game decides whether it is online and how it times an ICMP echo. A replaceable
// probe and the override setting drive the reachability answer, and literal routing tables drive
// hasDefaultRoute, so neither depends on the machine's network. Pings that need a socket run
// through inOwnNetwork, which prepares a network namespace on a separate thread, runs the body
// there and returns a reason if it could not. Those bodies only copy results into locals; the test
// asserts on them after the thread has been joined.
TEST(Connectivity, TheSettingOverridesTheSystemsAnswer) {
    Engine engine;
    Connectivity& c = Connectivity::install(engine);
    Reachability system = Reachability::NotReachable;
    // Captures the local by reference, so each case changes the probe's answer by assigning to it.
    c.setSystemProbe([&] { return system; });
    struct Case {
        const char* setting;
        Reachability system, seen;
    };
    // Only "reachable" and "offline" override the probe; an unknown word such as "something else"
    // lets its answer through.
    const Case cases[] = {
        {"", Reachability::NotReachable, Reachability::NotReachable},
        {"", Reachability::ViaLocalArea, Reachability::ViaLocalArea},
        {"reachable", Reachability::NotReachable, Reachability::ViaLocalArea},
        {"offline", Reachability::ViaLocalArea, Reachability::NotReachable},
        {"something else", Reachability::ViaLocalArea, Reachability::ViaLocalArea},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.setting);
        engine.settings().setString(Connectivity::kOverrideKey, k.setting);
        system = k.system;
        EXPECT_EQ(c.reachability(), k.seen);
        EXPECT_EQ(Connectivity::reachabilityOf(engine), k.seen);
    }
    // Without the service the device answers, and the setting still overrides it.
    Engine bare;
    bare.settings().setString(Connectivity::kOverrideKey, "offline");
    EXPECT_EQ(Connectivity::reachabilityOf(bare), Reachability::NotReachable);
}

TEST(Connectivity, ADefaultRouteMustLeadThroughAnInterfaceOtherThanLoopback) {
    const std::string v4Header =
        "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
    const std::string v4Default = "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n";
    const std::string v4Subnet = "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n";
    // Same row as the default above except for the flags: 0002 lacks the lowest bit, which marks a
    // route as up.
    const std::string v4DownDefault =
        "eth0\t00000000\t010200C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n";
    const std::string v6Default =
        "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
        "fe800000000000000000000000000001 00000400 00000001 00000000 00000003 wlan0\n";
    // Destination and prefix length are all zero, as in a real default route, so only the rest of
    // the row, such as the device lo, tells it apart.
    const std::string v6Unreachable =
        "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
        "00000000000000000000000000000000 ffffffff 00000001 00000000 00200200 lo\n";
    struct Case {
        const char* name;
        std::string v4, v6;
        bool routed;
    };
    const Case cases[] = {
        {"IPv4 default", v4Header + v4Subnet + v4Default, "", true},
        {"only a subnet route", v4Header + v4Subnet, "", false},
        {"a default route that is not up", v4Header + v4DownDefault, "", false},
        {"IPv6 default", v4Header, v6Default, true},
        {"the kernel's IPv6 unreachable route on loopback", v4Header, v6Unreachable, false},
        {"nothing", "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hasDefaultRoute(c.v4, c.v6), c.routed);
    }
}

/// Runs `body` on a thread inside a new network namespace with loopback up and
/// ping_group_range set to `range`. Returns why that could not be made, or empty.
std::string inOwnNetwork(const std::string& range, const std::function<void()>& body) {
    std::string why;
    // unshare moves only the calling thread to the new namespace, so a thread of its own leaves
    // the rest of the process on the normal network.
    std::thread t([&] {
        if (::unshare(CLONE_NEWNET) != 0) {
            why = std::string("no network namespace (unshare: ") + std::strerror(errno) +
                  "; needs root or CAP_SYS_ADMIN)";
            return;
        }
        int s = ::socket(AF_INET, SOCK_DGRAM, 0);
        ifreq r{};
        std::strncpy(r.ifr_name, "lo", IFNAMSIZ - 1);
        // A new namespace starts with loopback down. The current flags are read first so that
        // IFF_UP is added to them and does not replace them.
        bool up = s >= 0 && ::ioctl(s, SIOCGIFFLAGS, &r) == 0;
        r.ifr_flags |= IFF_UP;
        up = up && ::ioctl(s, SIOCSIFFLAGS, &r) == 0;
        if (s >= 0) ::close(s);
        if (!up) {
            why =
                std::string("loopback does not come up in the namespace: ") + std::strerror(errno);
            return;
        }
        // The setting belongs to the namespace: this machine's own stays as it is.
        std::ofstream f("/proc/sys/net/ipv4/ping_group_range");
        f << range;
        // The stream buffers the text, so a refusal by the kernel shows only once close has
        // flushed it; the check has to come after.
        f.close();
        if (!f) {
            why = "ping_group_range cannot be set in the namespace";
            return;
        }
        body();
    });
    // The thread writes to why and to the caller's locals by reference, so nothing may read them
    // before this join.
    t.join();
    return why;
}

TEST(Ping, AnEchoFrom127001ComesBackWithItsTime) {
    bool done = false;
    // These start at values the checks below refuse, so a result that was not filled in cannot
    // pass.
    int time = -2;
    double ms = -1;
    std::string failure;
    // The range covers every group id, so whichever group the test runs as may open a ping socket.
    std::string why = inOwnNetwork("0 2147483647", [&] {
        IcmpPing ping("127.0.0.1");
        // The bound on the number of yields turns a lost echo into a failed test, where an open
        // loop would hang.
        for (int i = 0; i < 2000000 && !ping.isDone(); ++i) std::this_thread::yield();
        done = ping.isDone();
        time = ping.time();
        ms = ping.timeMs();
        failure = ping.failure();
    });
    if (!why.empty()) GTEST_SKIP() << why;
    ASSERT_TRUE(done) << failure;
    EXPECT_EQ(failure, "");
    EXPECT_GE(time, 0);
    EXPECT_LT(time, 120);
    EXPECT_GE(ms, 0.0);
    // The whole-number time is the fraction cut off, not rounded: 0.7 ms gives 0.
    EXPECT_EQ(time, static_cast<int>(ms));
}

TEST(Ping, APingTheKernelRefusesEndsAtOnceWithoutAnEchoAndOneWarning) {
    struct Seen {
        bool done = false;
        int time = 0;
        std::string failure;
    };
    Seen first, second;
    LogCapture log;
    // The lower end is above the upper one, so the range is empty and no group may open a ping
    // socket.
    std::string why = inOwnNetwork("1 0", [&] {
        IcmpPing a("127.0.0.1");
        // Read straight after construction with no waiting, since a refused ping must already be
        // finished.
        first = {a.isDone(), a.time(), a.failure()};
        IcmpPing b("127.0.0.1");
        second = {b.isDone(), b.time(), b.failure()};
    });
    if (!why.empty()) GTEST_SKIP() << why;
    EXPECT_TRUE(first.done);
    EXPECT_EQ(first.time, Ping::kNoEcho);
    EXPECT_NE(first.failure.find("refused"), std::string::npos) << first.failure;
    EXPECT_TRUE(second.done);
    // Said once per run (unless an earlier test of this process said it already).
    EXPECT_LE(log.count("pings cannot be sent"), 1);
}

TEST(Ping, OnlyIpv4LiteralsArePinged) {
    // Each target is turned down by its form alone, so this test needs no namespace.
    for (const char* target : {"localhost", "8.8.8.8.8", "", "::1", "127.0.0.1; rm -rf /"}) {
        SCOPED_TRACE(target);
        IcmpPing p(target);
        EXPECT_TRUE(p.isDone());
        EXPECT_EQ(p.time(), Ping::kNoEcho);
        EXPECT_NE(p.failure().find("not an IPv4 address"), std::string::npos);
    }
    EXPECT_TRUE(isIpv4Literal("127.0.0.1"));
}

}  // namespace
