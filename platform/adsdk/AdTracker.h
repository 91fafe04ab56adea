#pragma once
// AdTracker: requests tracking and error addresses in the background.
//
// Each call hands over the addresses of one event; the tracker expands their macros, drops
// duplicates within the call, checks each against the address policy and requests the web
// ones (a GET whose answer is ignored). A file address of the catalogue counts as requested
// without being read; a refused one is logged and not requested. Whoever calls it decides
// that an event is reported once: the tracker never repeats a request.
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "platform/adsdk/AdAddress.h"
#include "platform/adsdk/AdWorker.h"
#include "platform/adsdk/VastMacros.h"

namespace heist {

class AdTracker {
public:
    /// `toMainLoop` runs a function on the main loop later (log lines are written there).
    AdTracker(AddressPolicy policy, double timeoutSeconds,
              std::function<void(std::function<void()>)> toMainLoop);

    /// `what` names the event for the log ("AdMob interstitial start").
    void request(const std::vector<std::string>& addresses, const MacroValues& values,
                 const std::string& what);
    void waitIdle() { worker_.waitIdle(); }
    /// Addresses requested (or, for catalogue files, counted) so far.
    int requested() const { return requested_.load(); }

private:
    AddressPolicy policy_;
    double timeout_;
    std::function<void(std::function<void()>)> toMainLoop_;
    std::atomic<int> requested_{0};
    AdWorker worker_;
};

}  // namespace heist
