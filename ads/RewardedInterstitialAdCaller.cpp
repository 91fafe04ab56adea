/*
 * Asks for the rewarded interstitial on a button press and turns the reply into scene hooks. The
 * offline check is the one step before the show call, and when it fails the failure hook fires at
 * once.
 */
#include "ads/RewardedInterstitialAdCaller.h"

#include <exception>

#include "ads/AdsSupport.h"
#include "ads/RewardedInterstitial.h"
#include "platform/core/Codecs.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace heist {

void RewardedInterstitialAdCaller::CallRewardedInterstitial() {
    try {
        if (!deviceReachable(engine())) {
            Log::info("No, Network Available");
            OnWatchInterFailed.invoke();
            return;
        }
        // Registered before the show, because the reward handler looks up this shared target when
        // the reward arrives.
        RewardedInterstitial::callBackObject = Ref<SceneObject>(&object());
        RewardedInterstitial* r = RewardedInterstitial::instance.get();
        if (!r) throw std::runtime_error("no rewarded-interstitial loader");
        // Shows only an ad that has already loaded; the press itself starts no load.
        r->ShowRewardedInterstitialAd();
    } catch (const std::exception& e) {
        Log::error(e.what());
    }
}

// A throwing success hook is logged here and does not reach the sender of the message.
void RewardedInterstitialAdCaller::InterstitialWatches() {
    try {
        OnWatchInterSuccess.invoke();
        if (RewardInterstitialInteger == 0) Log::info("Set rewarded here for index 0");
    } catch (const std::exception& e) {
        Log::error(e.what());
    }
}

void RewardedInterstitialAdCaller::RewardedVideoFailed() {
    OnWatchInterFailed.invoke();
}

// InterstitialWatches must keep the spelling that RewardedInterstitial sends.
void RewardedInterstitialAdCaller::reflect(TypeBuilder<RewardedInterstitialAdCaller>& t) {
    t.field("RewardInterstitialInteger", &RewardedInterstitialAdCaller::RewardInterstitialInteger)
        .field("OnWatchInterSuccess", &RewardedInterstitialAdCaller::OnWatchInterSuccess)
        .field("OnWatchInterFailed", &RewardedInterstitialAdCaller::OnWatchInterFailed)
        .op("CallRewardedInterstitial", &RewardedInterstitialAdCaller::CallRewardedInterstitial)
        .op("InterstitialWatches", &RewardedInterstitialAdCaller::InterstitialWatches)
        .op("RewardedVideoFailed", &RewardedInterstitialAdCaller::RewardedVideoFailed);
}

}  // namespace heist
