/*
 * Holds the settings other ad code reads and turns simple requests into calls on the components
 * that do the work. Interstitial requests go to the trigger in adCaller; banner requests go to the
 * AdMob adapter, where ShowBanner(), HideBanner() and RequestBanner() first weigh its slot and the
 * banner policy. Level events are joined into one text and handed to the analytics client.
 * onCreate() makes the object reachable through instance, so code that runs earlier finds no
 * facade.
 */
#include "ads/AdsManager_QT.h"

#include <chrono>
#include <exception>

#include "ads/AdsCaller.h"
#include "ads/IntitializeAdmob.h"
#include "platform/adsdk/SystemPrompts.h"
#include "platform/analytics_sdk/AnalyticsSdk.h"
#include "platform/core/Codecs.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace heist {

namespace {
// Shared by all callers of live(): the first miss sets it, and onCreate() clears it so that a
// later loss is logged again.
bool gMissingReported = false;
constexpr int kNeverSleep = -1;
// Settings key that is 1 after the prompt has opened and 0 when the next RateUs() call may open
// it.
constexpr const char* kRateUsKey = "RateUs";
}  // namespace

AdsManager_QT* AdsManager_QT::live(std::string_view caller) {
    if (AdsManager_QT* a = instance.get()) return a;
    if (!gMissingReported) {
        gMissingReported = true;
        Log::error("ads: no ad facade; " + std::string(caller) +
                   " and later ad requests are skipped");
    }
    return nullptr;
}

void AdsManager_QT::onCreate() {
    instance = Ref<AdsManager_QT>(this);
    gMissingReported = false;
    // An exception from these engine calls is logged and goes no further, so the test switch below
    // is still applied.
    try {
        engine().device().setSleepTimeout(kNeverSleep);
        engine().keepAcrossLoads(&object());
    } catch (const std::exception& e) {
        Log::error(e.what());
    }
    if (isTestOn) TestAds();
}

void AdsManager_QT::onFirstFrame() {
    startRoutine(analyticsReadiness(), "analyticsReadiness");
}

Routine AdsManager_QT::analyticsReadiness() {
    std::shared_future<DependencyStatus> check = AnalyticsSdk::instance().checkDependenciesAsync();
    // The check completes on another thread; its result is read here, on the main loop.
    while (check.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        co_await nextFrame();
    DependencyStatus status = check.get();
    if (status == DependencyStatus::Available) {
        Log::error("Analytics: the analytics service is ready");
    } else {
        Log::error("Analytics: the analytics service cannot be used");
        Log::error("Analytics: could not resolve all dependencies: " +
                   std::string(dependencyStatusName(status)));
    }
}

// Overwrites the fields in place and keeps no copy, so the configured identifiers cannot be
// brought back from this object. ApplovinAds looks its ads up by the identifiers held here, so
// after a call at run time it creates new ads for the test units.
void AdsManager_QT::TestAds() {
    admobAppID = "ca-app-pub-3940256099942544~3347511713";
    admobBanner = admobBigBanner = admobFailoverBanner = "ca-app-pub-3940256099942544/6300978111";
    admobInterstial = "ca-app-pub-3940256099942544/1033173712";
    admobRewardedInterstial = "ca-app-pub-3940256099942544/1033173712";
    admobRewarded = "ca-app-pub-3940256099942544/5224354917";
    AppLovinSdkKey = kDefaultSdkKey;
    BannerAdUnitId = "12d0d26bb8e4d4ef";
    InterstitialAdUnitId = "f840f7e2d62fc9d7";
    RewardedAdUnitId = "7c8992589cbd3c76";
    MRecAdUnitId = "3c769f001a345498";
    RewardedInterstitialAdUnitId = "#";
    // Test ads come from the house-ad catalogue, whatever servers are configured.
    admobAdServer.clear();
    applovinAdServer.clear();
}

void AdsManager_QT::CallInterstitialAd(Adspref adspref, bool /*oneToOne*/) {
    // Counted before the trigger is checked, so a request that finds no trigger still shows up in
    // interstitialRequests().
    ++interstitialRequests_;
    Log::info("Ads: interstitial requested at placement " + std::string(adsprefName(adspref)));
    if (AdsCaller* caller = adCaller.get())
        caller->CallingAdsThroughAssignIds(adspref, false);
    else
        Log::error("Ads: the facade's placement trigger (adCaller) is not set");
}

void AdsManager_QT::ShowMyBanner() {
    if (IntitializeAdmob* a = IntitializeAdmob::_instance.get()) a->RequestBanner();
}

void AdsManager_QT::ShowBanner() {
    IntitializeAdmob* a = IntitializeAdmob::_instance.get();
    if (!a) return;
    // Once a slot exists the policy decides: showBanner makes the banner visible, hideBanner
    // destroys it.
    if (!a->bannerSlot())
        a->RequestBanner();
    else if (showBanner == ShowBannerEnum::showBanner)
        a->ShowBanner();
    else
        a->DestoryBanner();
}

void AdsManager_QT::HideBanner() {
    IntitializeAdmob* a = IntitializeAdmob::_instance.get();
    if (!a || !a->bannerSlot()) return;
    // Only the showBanner policy keeps a hidden banner for later; under hideBanner it is destroyed
    // instead.
    if (showBanner == ShowBannerEnum::showBanner)
        a->HideBanner();
    else
        a->DestoryBanner();
}

// Destroys the banner under either policy, and does nothing while the adapter has no slot.
void AdsManager_QT::DestoryBanner() {
    IntitializeAdmob* a = IntitializeAdmob::_instance.get();
    if (a && a->bannerSlot()) a->DestoryBanner();
}

void AdsManager_QT::RequestBanner() {
    // The policy comes first here, so under hideBanner this neither requests a banner nor shows an
    // existing one.
    if (showBanner == ShowBannerEnum::hideBanner) return;
    IntitializeAdmob* a = IntitializeAdmob::_instance.get();
    if (!a) return;
    if (!a->bannerSlot())
        a->RequestBanner();
    else
        a->ShowBanner();
}

void AdsManager_QT::ShowRewardedInterstitial() {
    if (IntitializeAdmob* a = IntitializeAdmob::_instance.get()) a->ShowRewardedInterstitialAd();
}

// The stored key tells whether the prompt has opened, while rate_count counts the calls on this
// object. From key 0 and count 0, call 1 opens the prompt and sets the key to 1, call 2 only
// counts, and call 3 reaches 3 and puts both back to 0, so call 4 opens the prompt again.
void AdsManager_QT::RateUs() {
    SettingsStore& s = engine().settings();
    if (s.getInt(kRateUsKey, 0) == 0) {
        openRatePrompt(engine(), rateUsUrl);
        s.setInt(kRateUsKey, 1);
    }
    if (++rate_count >= 3) {
        s.setInt(kRateUsKey, 0);
        rate_count = 0;
    }
}

void AdsManager_QT::SendAnalytics(const std::string& eventName) {
    AnalyticsSdk::instance().logEvent(eventName);
}

void AdsManager_QT::SendAnalytics(const std::string&, const std::string&, const std::string&) {}

// The parts are joined as they come: "City" and "3" give "City:3:Started". A colon inside a part
// is not escaped and would read like a separator.
void AdsManager_QT::LevelStart(const std::string& LevelName, const std::string& LevelNum) {
    AnalyticsSdk::instance().logEvent(LevelName + ":" + LevelNum + ":Started");
}

void AdsManager_QT::LevelComplete(const std::string& LevelName, float /*timeInLevel*/,
                                  const std::string& LevelNum) {
    AnalyticsSdk::instance().logEvent(LevelName + ":" + LevelNum + ":Completed");
}

// The reason goes last: "City", "3" and "Time" give "City:3:Failed:Time".
void AdsManager_QT::LevelFail(const std::string& LevelName, const std::string& FailReason,
                              const std::string& LevelNum) {
    AnalyticsSdk::instance().logEvent(LevelName + ":" + LevelNum + ":Failed:" + FailReason);
}

void AdsManager_QT::reflect(TypeBuilder<AdsManager_QT>& t) {
    // SendAnalytics is overloaded, so its bare name would be ambiguous here; the cast picks the
    // one-argument form. Operations that take a placement or level details are not bound by name.
    t.field("IsForFamily", &AdsManager_QT::IsForFamily)
        .field("isTestOn", &AdsManager_QT::isTestOn)
        .field("adCaller", &AdsManager_QT::adCaller)
        .field("admobAppID", &AdsManager_QT::admobAppID)
        .field("admobBanner", &AdsManager_QT::admobBanner)
        .field("admobBigBanner", &AdsManager_QT::admobBigBanner)
        .field("admobFailoverBanner", &AdsManager_QT::admobFailoverBanner)
        .field("admobInterstial", &AdsManager_QT::admobInterstial)
        .field("admobRewardedInterstial", &AdsManager_QT::admobRewardedInterstial)
        .field("admobRewarded", &AdsManager_QT::admobRewarded)
        .field("adsPosition", &AdsManager_QT::adsPosition)
        .field("bannerType", &AdsManager_QT::bannerType)
        .field("showBanner", &AdsManager_QT::showBanner)
        .field("wantToSkipFirstAd", &AdsManager_QT::wantToSkipFirstAd)
        .field("AppLovinSdkKey", &AdsManager_QT::AppLovinSdkKey)
        .field("BannerAdUnitId", &AdsManager_QT::BannerAdUnitId)
        .field("InterstitialAdUnitId", &AdsManager_QT::InterstitialAdUnitId)
        .field("RewardedAdUnitId", &AdsManager_QT::RewardedAdUnitId)
        .field("RewardedInterstitialAdUnitId", &AdsManager_QT::RewardedInterstitialAdUnitId)
        .field("MRecAdUnitId", &AdsManager_QT::MRecAdUnitId)
        .field("applovinAdsPosition", &AdsManager_QT::applovinAdsPosition)
        .field("isDebugMode", &AdsManager_QT::isDebugMode)
        .field("admobAdServer", &AdsManager_QT::admobAdServer)
        .field("applovinAdServer", &AdsManager_QT::applovinAdServer)
        .field("rateUsUrl", &AdsManager_QT::rateUsUrl)
        .op("SendAnalytics",
            static_cast<void (AdsManager_QT::*)(const std::string&)>(&AdsManager_QT::SendAnalytics))
        .op("ShowMyBanner", &AdsManager_QT::ShowMyBanner)
        .op("ShowBanner", &AdsManager_QT::ShowBanner)
        .op("HideBanner", &AdsManager_QT::HideBanner)
        .op("DestoryBanner", &AdsManager_QT::DestoryBanner)
        .op("RequestBanner", &AdsManager_QT::RequestBanner)
        .op("ShowRewardedInterstitial", &AdsManager_QT::ShowRewardedInterstitial)
        .op("RateUs", &AdsManager_QT::RateUs)
        .op("TestAds", &AdsManager_QT::TestAds);
}

}  // namespace heist
