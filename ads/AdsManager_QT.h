#pragma once
// AdsManager_QT: the advertising facade the rest of the game talks to. Long-lived (kept
// across scene loads); reached through `instance`, which the latest facade created takes.
//
// It holds the ad configuration (both networks' identifiers and ad servers, the banner
// policy, the family flag, the test switch) that the adapters and the ad components read,
// offers the banner operations on the AdMob adapter's banner slot, the interstitial entry
// (forwarded to the placement trigger `adCaller`) and the rate-the-app counter. It also
// carries the game's direct analytics entry points, which send through the analytics client
// unguarded, and an analytics readiness check on its first frame.
//
// The ad servers default to the house-ad catalogue (the content's ads/ folder); an operator
// can name a VAST server over http or https instead. Test mode always uses the catalogue.
#include <string>

#include "ads/AdsTypes.h"
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

class AdsCaller;

class AdsManager_QT : public ScriptComponent {
public:
    /// The live facade (the latest created).
    static inline Ref<AdsManager_QT> instance;

    /// The live facade, or null. A missing facade is logged as an error once (until a facade
    /// registers again), naming `caller`; callers then skip the request.
    static AdsManager_QT* live(std::string_view caller);

    // ---- Configuration (scene fields; defaults beside them) ----
    /// Sent as the child-directed flag with every ad request.
    bool IsForFamily = false;
    /// At creation, replace every identifier with the test configuration.
    bool isTestOn = false;
    /// The placement trigger the interstitial entry forwards to.
    Ref<AdsCaller> adCaller;
    std::string admobAppID;
    std::string admobBanner;
    std::string admobBigBanner;
    std::string admobFailoverBanner;
    std::string admobInterstial;
    std::string admobRewardedInterstial;
    std::string admobRewarded;
    AdPosition adsPosition = AdPosition::Top;
    BannerType bannerType = BannerType::Simple_Banner;
    ShowBannerEnum showBanner = ShowBannerEnum::showBanner;
    /// Enabling a placement trigger shows no interstitial.
    bool wantToSkipFirstAd = false;
    std::string AppLovinSdkKey = kDefaultSdkKey;
    std::string BannerAdUnitId;
    std::string InterstitialAdUnitId;
    std::string RewardedAdUnitId;
    /// "#" names no unit.
    std::string RewardedInterstitialAdUnitId = "#";
    std::string MRecAdUnitId;
    AdPosition applovinAdsPosition = AdPosition::TopLeft;  ///< no ad operation reads it
    bool isDebugMode = false;                              ///< no ad operation reads it
    /// Ad servers of the two networks: empty for the house-ad catalogue, else a VAST server
    /// address (http or https) or a folder of the catalogue.
    std::string admobAdServer;
    std::string applovinAdServer;
    /// The game's own store page, opened by the rate-the-app dialog (http or https). It
    /// defaults to this machine so that nothing leaves it until the real page is configured.
    std::string rateUsUrl = "http://127.0.0.1/rate";

    /// An 86-character token of letters, digits, "-" and "_", the form the network's keys have.
    static constexpr const char* kDefaultSdkKey =
        "8dKrXqTW9-uzV1PyWY0qvFOUeZ8Y2mEyAMdcTTFv0IVssCPB8zpjZN8BkMLNx842XKroZ109WgeB8k7Nae4EFz";

    void onCreate() override;
    void onFirstFrame() override;

    /// Asks for an interstitial at a placement. Fire and forget; `oneToOne` is passed on as
    /// false.
    void CallInterstitialAd(Adspref adspref, bool oneToOne);
    /// Banner operations on the AdMob adapter's banner slot.
    void ShowMyBanner();
    void ShowBanner();
    void HideBanner();
    void DestoryBanner();
    void RequestBanner();
    /// Forwards to the AdMob adapter's rewarded-interstitial slot, which nothing fills.
    void ShowRewardedInterstitial();
    /// The rate-the-app counter: the prompt opens on calls 1, 4, 7, ... of a fresh install.
    void RateUs();
    /// Overwrites the identifiers with the test configuration (and the ad servers with the
    /// house-ad catalogue).
    void TestAds();

    // ---- Analytics entry points: straight to the client, no log lines, nothing caught ----
    void SendAnalytics(const std::string& eventName);
    /// Does nothing (no event has this form).
    void SendAnalytics(const std::string& eventName, const std::string& callingFrom,
                       const std::string& anyValue);
    /// LevelName + ":" + LevelNum + ":Started".
    void LevelStart(const std::string& LevelName, const std::string& LevelNum);
    /// LevelName + ":" + LevelNum + ":Completed"; the time is not sent.
    void LevelComplete(const std::string& LevelName, float timeInLevel,
                       const std::string& LevelNum);
    /// LevelName + ":" + LevelNum + ":Failed:" + FailReason.
    void LevelFail(const std::string& LevelName, const std::string& FailReason,
                   const std::string& LevelNum);

    /// Interstitial requests seen by this facade (diagnostics and tests).
    int interstitialRequests() const { return interstitialRequests_; }
    int rateCount() const { return rate_count; }

    static void reflect(TypeBuilder<AdsManager_QT>& t);

private:
    Routine analyticsReadiness();
    int interstitialRequests_ = 0;
    int rate_count = 0;
};

}  // namespace heist
