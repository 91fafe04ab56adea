/*
 * Keeps one AdMob rewarded interstitial ready by passing it through two pointers: the ad being
 * requested, and the loaded ad that can be shown. A load event moves the ad from the first to the
 * second, and a reward empties the second and starts the next request. The first request has to
 * come from a caller, since creation only publishes the instance and keeps its object across scene
 * loads.
 */
#include "ads/RewardedInterstitial.h"

#include "ads/AdsManager_QT.h"
#include "ads/AdsSupport.h"
#include "ads/IntitializeAdmob.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace heist {

void RewardedInterstitial::onCreate() {
    instance = Ref<RewardedInterstitial>(this);
    engine().keepAcrossLoads(&object());
}

void RewardedInterstitial::RequestRewardedInterstitial() {
    AdsManager_QT* f = AdsManager_QT::instance.get();
    std::shared_ptr<AdClient> client = adClient(engine(), IntitializeAdmob::kNetwork);
    if (!f || !client) return;
    client->setChildDirected(f->IsForFamily);
    loading_ = client->createAd(AdFormat::RewardedInterstitial, f->admobRewardedInterstial);
    Ref<RewardedInterstitial> self(this);
    // The handlers are stored inside the ad, so a shared pointer to it there would form a cycle
    // that never frees it.
    std::weak_ptr<Ad> weak = loading_;
    loading_->events.loaded = [self, weak] {
        RewardedInterstitial* r = self.get();
        auto ad = weak.lock();
        if (!r || !ad) return;
        r->held_ = ad;  // held; its events only log
        ad->events.failedToShow = [](const AdError&) {
            Log::info("Rewarded interstitial ad has failed to present.");
        };
        ad->events.opened = [] { Log::info("Rewarded interstitial ad has presented."); };
        ad->events.closed = [] {
            Log::info("Rewarded interstitial ad has dismissed presentation.");
        };
        ad->events.impression = [] {
            Log::info("Rewarded interstitial ad has received a paid event.");
        };
    };
    loading_->events.failedToLoad = [](const AdError&) {};  // no retry
    loading_->load();
}

void RewardedInterstitial::ShowRewardedInterstitialAd() {
    // Without a loaded ad the call returns and starts no request.
    if (!held_) return;
    Ref<RewardedInterstitial> self(this);
    // The target is read when the reward arrives, so a requester registered meanwhile receives it.
    held_->events.rewarded = [self](const AdReward&) {
        sendTo(callBackObject.get(), "InterstitialWatches");
        if (RewardedInterstitial* r = self.get()) {
            r->held_.reset();
            r->RequestRewardedInterstitial();
        }
    };
    held_->show();
}

void RewardedInterstitial::reflect(TypeBuilder<RewardedInterstitial>& t) {
    t.op("RequestRewardedInterstitial", &RewardedInterstitial::RequestRewardedInterstitial)
        .op("ShowRewardedInterstitialAd", &RewardedInterstitial::ShowRewardedInterstitialAd);
}

}  // namespace heist
