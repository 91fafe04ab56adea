#pragma once
// ApplovinAds: the game's adapter to the AppLovin network, the second source of full-screen
// ads. It starts the network's SDK with the facade's SDK key once the player has accepted
// the privacy policy (on its first frame when that was done on an earlier start), keeps one
// interstitial and one rewarded video loading, retries failed loads after 2, 4, 8, 16, 32 and
// then 64 seconds of game time, answers readiness queries, shows ads, and turns the
// network's events into log lines and the messages VideoWatches and RewardedVideoFailed.
// Reached through `instance` (the last created wins).
#include <map>
#include <memory>
#include <string>

#include "platform/adsdk/AdClient.h"
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

class ApplovinAds : public ScriptComponent {
public:
    static inline Ref<ApplovinAds> instance;
    static constexpr const char* kNetwork = "AppLovin";

    void onCreate() override;
    void onFirstFrame() override;

    /// Starts the SDK.
    void CallApplovinAds();
    bool HasAdmobInterstialAvaible();
    void ShowInterstitial();
    bool HasRewardedAvaiable();
    void ShowRewardedAd();
    void LoadInterstitial();
    void LoadRewardedAd();

    /// Seconds of game time before the next retry after `failures` failures in a row.
    static double retryDelay(int failures);

    int interstitialRetryAttempt = 0;
    int rewardedRetryAttempt = 0;
    /// The SDK reported it is initialised.
    bool sdkReady() const { return ready_; }
    const std::shared_ptr<AdClient>& client() const { return client_; }
    /// The ad of the facade's current unit of a format (interstitial or rewarded), or null.
    const Ad* currentAd(AdFormat format) const;

    static void reflect(TypeBuilder<ApplovinAds>& t);

private:
    Routine waitForConsent();
    void onSdkInitialized();
    std::shared_ptr<Ad> adFor(AdFormat format, const std::string& unit);
    void setUpInterstitial(Ad& ad);
    void setUpRewarded(Ad& ad);

    std::shared_ptr<AdClient> client_;
    bool started_ = false, ready_ = false;
    // One ad per unit, as the network keys its ads by unit.
    std::map<std::string, std::shared_ptr<Ad>> interstitials_, rewardeds_;
};

}  // namespace heist
