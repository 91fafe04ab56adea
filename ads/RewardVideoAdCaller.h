#pragma once
// RewardVideoAdCaller: a reward button's requester of a rewarded video. It registers its own
// scene object as the rewarded callback object and asks the dispatcher; the networks'
// messages come back as its success and failure hooks. What a success grants is what the
// scene binds to OnWatchVideoSuccess.
#include "platform/core/EventHook.h"
#include "platform/core/Registry.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

class RewardVideoAdCaller : public ScriptComponent {
public:
    /// Reward index of this button; 0 only adds a log line on success.
    int RewardInteger = 0;
    EventHook OnWatchVideoSuccess;
    EventHook OnWatchVideoFailed;

    void CallRewardedVideo();
    void VideoWatches();
    void RewardedVideoFailed();

    static void reflect(TypeBuilder<RewardVideoAdCaller>& t);
};

}  // namespace heist
