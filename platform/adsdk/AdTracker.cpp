/*
 * Turns the addresses of one event into a single background job. request() expands macros on the
 * calling thread, while the address check, the count and the blocking fetch run on the worker's
 * thread, one address after another. Log lines go back through toMainLoop_.
 */
#include "platform/adsdk/AdTracker.h"

#include <set>

#include "platform/core/Log.h"

namespace heist {

AdTracker::AdTracker(AddressPolicy policy, double timeoutSeconds,
                     std::function<void(std::function<void()>)> toMainLoop)
    : policy_(std::move(policy)), timeout_(timeoutSeconds), toMainLoop_(std::move(toMainLoop)) {}

void AdTracker::request(const std::vector<std::string>& addresses, const MacroValues& values,
                        const std::string& what) {
    std::vector<std::string> expanded;
    std::set<std::string> seen;
    for (const std::string& a : addresses) {
        std::string e = expandMacros(a, values);
        if (seen.insert(a).second) expanded.push_back(std::move(e));
    }
    if (expanded.empty()) return;
    // The job captures this. worker_ is the last member, so it is destroyed first and joins its
    // thread while policy_ and toMainLoop_ still exist; keep it last.
    worker_.post([this, expanded = std::move(expanded), what](AdFetcher& fetcher) {
        for (const std::string& a : expanded) {
            CheckedAddress c = policy_.check(a);
            if (!c.ok()) {
                std::string line =
                    "Ads: " + what + ": tracking address refused: " + a + " (" + c.why + ")";
                toMainLoop_([line] { Log::warning(line); });
                continue;
            }
            // Counted before the fetch, so a request that then fails still counts.
            ++requested_;
            if (c.kind != AddressKind::Web) continue;
            FetchResult r = fetcher.get(c, timeout_, std::size_t{64} * 1024);
            if (!r.ok() && r.status != FetchResult::Status::Cancelled) {
                std::string line = "Ads: " + what + ": tracking request failed: " + r.message;
                toMainLoop_([line] { Log::info(line); });
            }
        }
    });
}

}  // namespace heist
