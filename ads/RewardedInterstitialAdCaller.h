#pragma once
// RewardedInterstitialAdCaller: a reward button's requester of a rewarded interstitial (AdMob
// only, no probe). It registers its scene object as the rewarded-interstitial callback object
// and asks RewardedInterstitial to show; InterstitialWatches comes back as its success hook.
#include "platform/core/EventHook.h"
#include "platform/core/Registry.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

class RewardedInterstitialAdCaller : public ScriptComponent {
public:
    int RewardInterstitialInteger = 0;
    EventHook OnWatchInterSuccess;
    EventHook OnWatchInterFailed;

    void CallRewardedInterstitial();
    void InterstitialWatches();
    void RewardedVideoFailed();

    static void reflect(TypeBuilder<RewardedInterstitialAdCaller>& t);
};

}  // namespace heist
