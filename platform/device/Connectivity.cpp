/*
 * Decides whether the machine has a usable network by matching two facts: which interfaces carry a
 * default route, and which of those are up with a suitable address. The constructor takes that
 * answer once, then a watcher thread keeps refreshing the atomic cached_, so a query only loads an
 * integer. reachability() looks at the override setting first and falls to systemReachability(),
 * where an installed probe replaces the cache. The mutex guards stop_, through which the
 * destructor ends the thread.
 */
#include "platform/device/Connectivity.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <fstream>
#include <set>
#include <sstream>

#include "platform/core/Engine.h"

namespace heist {

namespace {

// A file that cannot be opened yields an empty string, which the route parser reads as a table
// without routes.
std::string readFile(const char* path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

/// Interfaces named by default routes in the two tables.
std::set<std::string> defaultRouteInterfaces(std::string_view v4, std::string_view v6) {
    std::set<std::string> out;
    std::istringstream a{std::string(v4)};
    std::string line;
    std::getline(a, line);  // header
    while (std::getline(a, line)) {
        std::istringstream f(line);
        std::string iface, dest, gateway, flags, refcnt, use, metric, mask;
        if (!(f >> iface >> dest >> gateway >> flags >> refcnt >> use >> metric >> mask)) continue;
        // Flags are hexadecimal text: "0003" gives 3, and its lowest bit marks a route that is up.
        // A destination and mask of zero match every address, which is what makes a route the
        // default one.
        unsigned long fl = std::strtoul(flags.c_str(), nullptr, 16);
        if (dest == "00000000" && mask == "00000000" && (fl & 0x1u) && iface != "lo")
            out.insert(iface);
    }
    // The IPv6 table has no header line, so reading starts with its first route.
    std::istringstream b{std::string(v6)};
    while (std::getline(b, line)) {
        // dest prefixlen src srcprefix nexthop metric refcnt use flags iface
        std::istringstream f(line);
        std::string dest, plen, src, splen, hop, metric, refcnt, use, flags, iface;
        if (!(f >> dest >> plen >> src >> splen >> hop >> metric >> refcnt >> use >> flags >>
              iface))
            continue;
        unsigned long fl = std::strtoul(flags.c_str(), nullptr, 16);
        bool rejected = fl & 0x0200u;  // RTF_REJECT: an unreachable route, not a way out
        if (dest == std::string(32, '0') && plen == "00" && (fl & 0x1u) && !rejected &&
            iface != "lo")
            out.insert(iface);
    }
    return out;
}

}  // namespace

bool hasDefaultRoute(std::string_view ipv4Routes, std::string_view ipv6Routes) {
    return !defaultRouteInterfaces(ipv4Routes, ipv6Routes).empty();
}

Reachability readSystemReachability() {
    std::set<std::string> routed =
        defaultRouteInterfaces(readFile("/proc/net/route"), readFile("/proc/net/ipv6_route"));
    if (routed.empty()) return Reachability::NotReachable;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return Reachability::NotReachable;
    bool found = false;
    // getifaddrs lists one entry per address, so an interface can appear several times. The walk
    // ends at the first usable one, which also keeps a later entry from overwriting found.
    for (ifaddrs* i = list; i && !found; i = i->ifa_next) {
        // An entry may carry no address at all, so the null test must come before sa_family is
        // read.
        if (!i->ifa_addr || !(i->ifa_flags & IFF_UP) || (i->ifa_flags & IFF_LOOPBACK)) continue;
        if (!routed.count(i->ifa_name)) continue;
        if (i->ifa_addr->sa_family == AF_INET) {
            auto* a = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
            std::uint32_t ip = ntohl(a->sin_addr.s_addr);
            bool loopback = (ip >> 24) == 127, linkLocal = (ip >> 16) == 0xA9FE;  // 169.254/16
            found = !loopback && !linkLocal && ip != 0;
        } else if (i->ifa_addr->sa_family == AF_INET6) {
            auto* a = reinterpret_cast<const sockaddr_in6*>(i->ifa_addr);
            found = !IN6_IS_ADDR_LOOPBACK(&a->sin6_addr) && !IN6_IS_ADDR_LINKLOCAL(&a->sin6_addr);
        }
    }
    freeifaddrs(list);
    return found ? Reachability::ViaLocalArea : Reachability::NotReachable;
}

Connectivity::Connectivity(Engine& engine)
    : engine_(engine),
      pinger_([](const std::string& t) { return std::make_unique<IcmpPing>(t); }),
      cached_(static_cast<int>(readSystemReachability())) {
    watcher_ = std::thread([this] { watch(); });
}

Connectivity::~Connectivity() {
    {
        // Set under the mutex so the watcher cannot test stop_, miss the notify and then sleep out
        // its full second.
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (watcher_.joinable()) watcher_.join();
}

void Connectivity::watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop_) {
        wake_.wait_for(lock, std::chrono::seconds(1), [this] { return stop_; });
        if (stop_) break;
        // The read goes through files and the interface list, so it runs unlocked. The destructor
        // can set stop_ meanwhile, and its join then waits only for the read in progress.
        lock.unlock();
        cached_.store(static_cast<int>(readSystemReachability()));
        lock.lock();
    }
}

Connectivity& Connectivity::install(Engine& engine) {
    if (Connectivity* c = engine.service<Connectivity>()) return *c;
    return engine.addService<Connectivity>(std::make_unique<Connectivity>(engine));
}

Connectivity* Connectivity::of(Engine& engine) {
    return engine.service<Connectivity>();
}

Reachability Connectivity::reachabilityOf(Engine& engine) {
    // With no service installed, the same override is applied here ahead of the device's own
    // answer.
    if (Connectivity* c = of(engine)) return c->reachability();
    std::string forced = engine.settings().getString(kOverrideKey);
    if (forced == kForceReachable) return Reachability::ViaLocalArea;
    if (forced == kForceOffline) return Reachability::NotReachable;
    return engine.device().reachability();
}

Reachability Connectivity::reachability() const {
    std::string forced = engine_.settings().getString(kOverrideKey);
    if (forced == kForceReachable) return Reachability::ViaLocalArea;
    if (forced == kForceOffline) return Reachability::NotReachable;
    return systemReachability();
}

Reachability Connectivity::systemReachability() const {
    if (probe_) return probe_();
    return static_cast<Reachability>(cached_.load());
}

std::unique_ptr<Ping> Connectivity::ping(const std::string& target) const {
    return pinger_(target);
}

void Connectivity::setSystemProbe(Probe probe) {
    probe_ = std::move(probe);
}

}  // namespace heist
