#pragma once
// WatchRewardedVideoAd: the rewarded-video dispatcher. A requester registers its scene object
// as `callBackObject` and asks for a video; after the probe the dispatcher shows AdMob's
// rewarded video when one is ready, else AppLovin's; the networks later send VideoWatches or
// RewardedVideoFailed to the callback object (the last requester wins).
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

class WatchRewardedVideoAd : public ScriptComponent {
public:
    /// The live dispatcher, set on its first frame.
    static inline Ref<WatchRewardedVideoAd> instance;
    /// Receives VideoWatches and RewardedVideoFailed. Set by each request; never cleared.
    static inline Ref<SceneObject> callBackObject;

    void onFirstFrame() override;

    void CallRewardedAd();
    void CallAdmobeRewarded();
    /// Exactly CallAdmobeRewarded.
    void CallRewardedAdPerAdmobe() { CallAdmobeRewarded(); }

    static void reflect(TypeBuilder<WatchRewardedVideoAd>& t);

private:
    void InternetResponce(bool passed);
};

}  // namespace heist
