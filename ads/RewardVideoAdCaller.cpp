/*
 * Turns a button press into a rewarded-video request and the reply into scene hooks. Offline, the
 * failure hook fires during the press itself; otherwise the outcome arrives later as a message to
 * this component's scene object.
 */
#include "ads/RewardVideoAdCaller.h"

#include <exception>

#include "ads/AdsSupport.h"
#include "ads/WatchRewardedVideoAd.h"
#include "platform/core/Codecs.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace heist {

void RewardVideoAdCaller::CallRewardedVideo() {
    try {
        if (!deviceReachable(engine())) {
            Log::info("No, Network Available");
            OnWatchVideoFailed.invoke();
            return;
        }
        // Set before the dispatcher is asked, because CallRewardedAd can already send
        // RewardedVideoFailed to this object during the call.
        WatchRewardedVideoAd::callBackObject = Ref<SceneObject>(&object());
        WatchRewardedVideoAd* d = WatchRewardedVideoAd::instance.get();
        if (!d) throw std::runtime_error("no rewarded-video dispatcher");
        d->CallRewardedAd();
    } catch (const std::exception& e) {
        Log::error(e.what());
    }
}

// The hook runs first, so an exception from it is logged and skips the index line.
void RewardVideoAdCaller::VideoWatches() {
    try {
        OnWatchVideoSuccess.invoke();
        if (RewardInteger == 0) Log::info("Set rewarded here for index 0");
    } catch (const std::exception& e) {
        Log::error(e.what());
    }
}

void RewardVideoAdCaller::RewardedVideoFailed() {
    OnWatchVideoFailed.invoke();
}

// VideoWatches and RewardedVideoFailed must keep the spelling of the messages sent to the callback
// object.
void RewardVideoAdCaller::reflect(TypeBuilder<RewardVideoAdCaller>& t) {
    t.field("RewardInteger", &RewardVideoAdCaller::RewardInteger)
        .field("OnWatchVideoSuccess", &RewardVideoAdCaller::OnWatchVideoSuccess)
        .field("OnWatchVideoFailed", &RewardVideoAdCaller::OnWatchVideoFailed)
        .op("CallRewardedVideo", &RewardVideoAdCaller::CallRewardedVideo)
        .op("VideoWatches", &RewardVideoAdCaller::VideoWatches)
        .op("RewardedVideoFailed", &RewardVideoAdCaller::RewardedVideoFailed);
}

}  // namespace heist
