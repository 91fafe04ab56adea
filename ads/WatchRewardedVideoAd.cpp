/*
 * Chooses which network plays a rewarded video and tells the registered requester when none can be
 * tried. A request passes a reachability check, then an asynchronous probe, and the probe's result
 * decides between the full choice of networks and AdMob alone.
 */
#include "ads/WatchRewardedVideoAd.h"

#include <exception>

#include "ads/AdsSupport.h"
#include "ads/ApplovinAds.h"
#include "ads/CheckInternetConnectivity.h"
#include "ads/IntitializeAdmob.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace heist {

void WatchRewardedVideoAd::onFirstFrame() {
    instance = Ref<WatchRewardedVideoAd>(this);
}

void WatchRewardedVideoAd::CallRewardedAd() {
    try {
        if (!deviceReachable(engine())) {
            sendTo(callBackObject.get(), "RewardedVideoFailed");
            return;
        }
        CheckInternetConnectivity* probe = CheckInternetConnectivity::live();
        if (!probe) throw std::runtime_error("no connectivity probe");
        // The answer comes through a callback, so the dispatcher is looked up again then and the
        // answer is dropped if it is gone.
        Ref<WatchRewardedVideoAd> self(this);
        probe->CheckInternetConnection([self](bool passed, const ProbePing&) {
            if (WatchRewardedVideoAd* d = self.get()) d->InternetResponce(passed);
        });
    } catch (const std::exception& e) {
        Log::error(e.what());
    }
}

// After a failed probe only an AdMob video that is already available is shown; AppLovin is not
// asked, and the requester otherwise gets the failure message.
void WatchRewardedVideoAd::InternetResponce(bool passed) {
    if (passed) {
        CallAdmobeRewarded();
        return;
    }
    IntitializeAdmob* admob = IntitializeAdmob::_instance.get();
    if (admob && admob->HasRewardedAvaiable())
        admob->ShowRewardedAds();
    else
        sendTo(callBackObject.get(), "RewardedVideoFailed");
}

void WatchRewardedVideoAd::CallAdmobeRewarded() {
    try {
        // Checked again because the connection can drop during the probe, and because this method
        // is also callable on its own, without a probe.
        if (!deviceReachable(engine())) {
            sendTo(callBackObject.get(), "RewardedVideoFailed");
            return;
        }
        IntitializeAdmob* admob = IntitializeAdmob::_instance.get();
        // Asking is not a pure query, as it can start a load. AppLovin is therefore asked only
        // when AdMob has nothing to show.
        if (admob && admob->HasRewardedAvaiable()) {
            admob->ShowRewardedAds();
            return;
        }
        ApplovinAds* applovin = ApplovinAds::instance.get();
        if (applovin && applovin->HasRewardedAvaiable()) {
            applovin->ShowRewardedAd();
            return;
        }
        // Both queries started loads: a failure reports later; a success waits for the next
        // press.
        Log::info("Ads: no rewarded video is ready yet");
    } catch (const std::exception& e) {
        Log::error(e.what());
    }
}

void WatchRewardedVideoAd::reflect(TypeBuilder<WatchRewardedVideoAd>& t) {
    t.op("CallRewardedAd", &WatchRewardedVideoAd::CallRewardedAd)
        .op("CallAdmobeRewarded", &WatchRewardedVideoAd::CallAdmobeRewarded)
        .op("CallRewardedAdPerAdmobe", &WatchRewardedVideoAd::CallRewardedAdPerAdmobe);
}

}  // namespace heist
