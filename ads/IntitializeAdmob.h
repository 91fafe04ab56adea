#pragma once
// IntitializeAdmob: the game's adapter to the AdMob network.
//
// Initialises the network (once the device is reachable, through AdsInitilizer), keeps one
// banner, one interstitial and one rewarded video loaded, answers availability queries,
// shows them, and turns the network's events into log lines, the persisted banner-failure
// count "Banner" and the messages VideoWatches and RewardedVideoFailed to the rewarded
// callback object. Every identifier and the family flag come from the facade. Reached
// through `_instance` (the last created wins).
//
// The slots hold the network's ad objects: replaced on every new request of their format;
// destroying a banner leaves it in its slot (the facade's banner operations rely on that).
// The big-banner slot shared by every NativeBanner panel lives here too.
#include <memory>
#include <string>

#include "platform/adsdk/AdClient.h"
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

class IntitializeAdmob : public ScriptComponent {
public:
    static inline Ref<IntitializeAdmob> _instance;
    static constexpr const char* kNetwork = "AdMob";

    /// False until the network's initialisation and every start-up step have completed.
    bool IsInitialized = false;
    /// False at each banner request, true once a banner has loaded.
    bool BannerAdLoaded = false;

    void onCreate() override;
    void onFirstFrame() override;

    void CallAds();
    void BannerCalled();
    void RequestBanner();
    void ShowBanner();
    void HideBanner();
    void DestoryBanner();
    void RequestAdmobInterstitial();
    bool HasAdmobInterstialAvaible();
    void ShowAdmobInterstialAd();
    void CallRewardBasedVideo();
    void LoadRewardBasedVideo();
    bool HasRewardedAvaiable();
    void ShowRewardedAds();
    void ShowRewardedInterstitialAd();

    // Banner events.
    void HandleOnAdLoaded();
    void HandleOnAdFailedToLoad(const AdError& e);
    void HandleOnAdOpened();
    void HandleOnAdClosed();
    // Interstitial events.
    void HandleOnAdLoadedIntersital();
    void HandleOnAdFailedToLoadIntersital(const AdError& e);
    void HandleOnAdOpenedIntersital();
    void HandleOnAdClosedIntersital();
    // Rewarded-video events.
    void HandleRewardBasedVideoLoaded();
    void HandleRewardBasedVideoFailedToLoad(const AdError& e);
    void HandleRewardBasedVideoOpened();
    void HandleRewardBasedVideoRewarded(const AdReward& r);
    void HandleRewardBasedVideoClosed();

    // The network's ad objects (null until first requested).
    const std::shared_ptr<Ad>& bannerSlot() const { return banner_; }
    const std::shared_ptr<Ad>& interstitialSlot() const { return interstitial_; }
    const std::shared_ptr<Ad>& rewardedSlot() const { return rewarded_; }
    /// The big banner shared by every NativeBanner panel.
    std::shared_ptr<Ad>& bigBannerSlot() { return bigBanner_; }
    /// The network's client once CallAds has run; null before (or without an ad SDK).
    const std::shared_ptr<AdClient>& client() const { return client_; }

    static void reflect(TypeBuilder<IntitializeAdmob>& t);

private:
    Routine bannerRoutine();
    void requestBanner(bool failover);
    /// The global request configuration: child-directed treatment from the facade.
    void configureRequests();

    std::shared_ptr<AdClient> client_;
    std::shared_ptr<Ad> banner_, interstitial_, rewarded_, rewardedInterstitial_, bigBanner_;
};

}  // namespace heist
