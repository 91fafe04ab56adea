#pragma once
// RewardedInterstitial: loads and shows AdMob's rewarded interstitial. A requester registers
// its scene object as `callBackObject`; a reward sends it InterstitialWatches, then the held
// ad is released and a new one loads. A failed load is not retried. Long-lived.
#include <memory>

#include "platform/adsdk/AdClient.h"
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

class RewardedInterstitial : public ScriptComponent {
public:
    static inline Ref<RewardedInterstitial> instance;
    /// Receives InterstitialWatches. Set by each request; never cleared.
    static inline Ref<SceneObject> callBackObject;

    void onCreate() override;

    void RequestRewardedInterstitial();
    void ShowRewardedInterstitialAd();
    /// The loaded ad, or null.
    const std::shared_ptr<Ad>& held() const { return held_; }

    static void reflect(TypeBuilder<RewardedInterstitial>& t);

private:
    std::shared_ptr<Ad> loading_, held_;
};

}  // namespace heist
