/*
 * Tries to keep an AppLovin interstitial and a rewarded ad loaded for the units the facade names,
 * and shows them on request. Start-up runs from the first frame through the consent wait to
 * CallApplovinAds(), and the client's completion callback starts the first loads. From then on the
 * ads' events drive the cycle: a failed load is retried after a growing delay, and a closed ad is
 * loaded again. The outcome of a rewarded ad goes as a message to the object in
 * WatchRewardedVideoAd::callBackObject.
 */
#include "ads/ApplovinAds.h"

#include <algorithm>
#include <cmath>

#include "ads/AdsManager_QT.h"
#include "ads/AdsSupport.h"
#include "ads/WatchRewardedVideoAd.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace heist {

namespace {
// Wraps fn so that it runs only while the adapter exists, because the client or an ad may hold the
// callback for longer. The event's own arguments follow the adapter reference.
template <class Fn>
auto whileApplovinLives(ApplovinAds* self, Fn fn) {
    Ref<ApplovinAds> ref(self);
    return [ref, fn](auto&&... args) {
        if (ApplovinAds* a = ref.get()) fn(*a, args...);
    };
}
}  // namespace

// Doubles with each failure up to a cap: 1 failure gives 2, 3 give 8, and 6 or more give 64.
double ApplovinAds::retryDelay(int failures) {
    return std::pow(2.0, std::min(6, failures));
}

void ApplovinAds::onCreate() {
    instance = Ref<ApplovinAds>(this);
}

void ApplovinAds::onFirstFrame() {
    // The SDK is not started before the player has accepted the privacy policy: no request
    // of any kind leaves the game before that.
    startRoutine(waitForConsent(), "waitForConsent");
}

Routine ApplovinAds::waitForConsent() {
    // With consent already given, the routine skips both the log line and the wait.
    if (!consentGiven(engine())) {
        Log::info("Ads: AppLovin waits for the privacy policy to be accepted");
        co_await waitUntil([this] { return consentGiven(engine()); });
    }
    CallApplovinAds();
}

void ApplovinAds::CallApplovinAds() {
    // Makes repeated calls harmless, so initialisation is asked for once. The flag is set only
    // after a client was obtained, which lets a call that found none be repeated.
    if (started_) return;
    client_ = adClient(engine(), kNetwork);
    if (!client_) return;
    started_ = true;
    AdsManager_QT* f = AdsManager_QT::instance.get();
    const std::string key = f ? f->AppLovinSdkKey : std::string();
    // A wrong length only warns; initialisation goes ahead.
    if (key.size() != 86) Log::warning("Ads: the AppLovin SDK key does not have the form of a key");
    client_->initialize(whileApplovinLives(this, [](ApplovinAds& a) { a.onSdkInitialized(); }));
}

void ApplovinAds::onSdkInitialized() {
    // Must come before the loads below: adFor() attaches callbacks only when this is set, and an
    // ad created without them would neither retry nor reload.
    ready_ = true;
    Log::info("MAX SDK Initialized");
    // Ads made by readiness queries before now get their callbacks too.
    for (auto& [unit, ad] : interstitials_) setUpInterstitial(*ad);
    for (auto& [unit, ad] : rewardeds_) setUpRewarded(*ad);
    LoadInterstitial();
    LoadRewardedAd();
}

// Returns the ad of a unit, creating it on first use, or null when there is no client. It fetches
// the client itself because a readiness query can come before CallApplovinAds(). An ad made before
// ready_ is set gets its callbacks later, in onSdkInitialized().
std::shared_ptr<Ad> ApplovinAds::adFor(AdFormat format, const std::string& unit) {
    if (!client_) client_ = adClient(engine(), kNetwork);
    if (!client_) return nullptr;
    auto& map = format == AdFormat::Interstitial ? interstitials_ : rewardeds_;
    // A reference into the map: a new unit gets an empty entry here, which is filled in place
    // below.
    auto& slot = map[unit];
    if (!slot) {
        slot = client_->createAd(format, unit);
        if (ready_) {
            if (format == AdFormat::Interstitial)
                setUpInterstitial(*slot);
            else
                setUpRewarded(*slot);
        }
    }
    return slot;
}

void ApplovinAds::setUpInterstitial(Ad& ad) {
    ad.events.loaded = whileApplovinLives(this, [](ApplovinAds& a) {
        a.interstitialRetryAttempt = 0;
        Log::info("Interstitial loaded");
    });
    ad.events.failedToLoad = whileApplovinLives(this, [](ApplovinAds& a, const AdError& e) {
        // Counted before the delay is worked out, so the first failure waits retryDelay(1), which
        // is 2. A successful load sets the count back to 0.
        ++a.interstitialRetryAttempt;
        Log::info("Interstitial failed to load with error code: " + std::string(e.name()));
        a.invokeLater("LoadInterstitial", retryDelay(a.interstitialRetryAttempt));
    });
    ad.events.failedToShow = whileApplovinLives(this, [](ApplovinAds& a, const AdError& e) {
        Log::info("Interstitial failed to display with error code: " + std::string(e.name()));
        a.LoadInterstitial();
    });
    ad.events.closed = whileApplovinLives(this, [](ApplovinAds& a) {
        Log::info("Interstitial dismissed");
        a.LoadInterstitial();
    });
    ad.events.impression = [] { Log::info("Interstitial revenue paid"); };
}

void ApplovinAds::setUpRewarded(Ad& ad) {
    ad.events.loaded = whileApplovinLives(this, [](ApplovinAds& a) {
        a.rewardedRetryAttempt = 0;
        Log::info("Rewarded ad loaded");
    });
    ad.events.failedToLoad = whileApplovinLives(this, [](ApplovinAds& a, const AdError& e) {
        ++a.rewardedRetryAttempt;
        Log::info("Rewarded ad failed to load with error code: " + std::string(e.name()));
        // Tells the object waiting for a video that none is coming, while the retry goes on for
        // later requests. The target is read when the event fires, not when the callback is
        // attached.
        sendTo(WatchRewardedVideoAd::callBackObject.get(), "RewardedVideoFailed");
        a.invokeLater("LoadRewardedAd", retryDelay(a.rewardedRetryAttempt));
    });
    // Uses nothing of the adapter, so it needs no lifetime guard; the same holds for the other
    // plain lambdas here.
    ad.events.failedToShow = [](const AdError& e) {
        Log::info("Rewarded ad failed to display with error code: " + std::string(e.name()));
        sendTo(WatchRewardedVideoAd::callBackObject.get(), "RewardedVideoFailed");
    };
    ad.events.opened = [] { Log::info("Rewarded ad displayed"); };
    ad.events.clicked = [] { Log::info("Rewarded ad clicked"); };
    // The reward's contents are ignored; the receiver only learns that a reward was earned.
    ad.events.rewarded = [](const AdReward&) {
        Log::info("Rewarded ad received reward");
        sendTo(WatchRewardedVideoAd::callBackObject.get(), "VideoWatches");
    };
    ad.events.closed = whileApplovinLives(this, [](ApplovinAds& a) {
        Log::info("Rewarded ad dismissed");
        a.LoadRewardedAd();
    });
    ad.events.impression = [] { Log::info("Rewarded ad revenue paid"); };
}

void ApplovinAds::LoadInterstitial() {
    AdsManager_QT* f = AdsManager_QT::instance.get();
    if (!f) return;
    if (auto ad = adFor(AdFormat::Interstitial, f->InterstitialAdUnitId)) {
        if (ad->state() == Ad::State::Showing) return;  // loads again once it is closed
        ad->load();
    }
}

void ApplovinAds::LoadRewardedAd() {
    AdsManager_QT* f = AdsManager_QT::instance.get();
    if (!f) return;
    if (auto ad = adFor(AdFormat::Rewarded, f->RewardedAdUnitId)) {
        // An ad on screen is left alone; its closed event asks for the next load.
        if (ad->state() == Ad::State::Showing) return;
        ad->load();
    }
}

bool ApplovinAds::HasAdmobInterstialAvaible() {
    AdsManager_QT* f = AdsManager_QT::instance.get();
    if (!f) return false;
    auto it = interstitials_.find(f->InterstitialAdUnitId);
    if (it != interstitials_.end() && it->second->isLoaded()) return true;
    // A miss starts a load, so the answer is false now but a later query can succeed.
    LoadInterstitial();
    return false;
}

void ApplovinAds::ShowInterstitial() {
    AdsManager_QT* f = AdsManager_QT::instance.get();
    if (!f) return;
    auto it = interstitials_.find(f->InterstitialAdUnitId);
    // Checked again because the ad may have changed since the caller's query; if it is not loaded,
    // nothing happens.
    if (it != interstitials_.end() && it->second->isLoaded()) it->second->show();
}

// Works like the interstitial query: a miss starts a load and answers false.
bool ApplovinAds::HasRewardedAvaiable() {
    AdsManager_QT* f = AdsManager_QT::instance.get();
    if (!f) return false;
    auto it = rewardeds_.find(f->RewardedAdUnitId);
    if (it != rewardeds_.end() && it->second->isLoaded()) return true;
    LoadRewardedAd();
    return false;
}

void ApplovinAds::ShowRewardedAd() {
    AdsManager_QT* f = AdsManager_QT::instance.get();
    if (!f) return;
    auto it = rewardeds_.find(f->RewardedAdUnitId);
    if (it != rewardeds_.end() && it->second->isLoaded()) it->second->show();
}

// Only looks: unlike the readiness queries it neither creates nor loads an ad. The map keeps
// ownership of the result, which is null without a facade or before the unit has an ad.
const Ad* ApplovinAds::currentAd(AdFormat format) const {
    AdsManager_QT* f = AdsManager_QT::instance.get();
    if (!f) return nullptr;
    const auto& map = format == AdFormat::Interstitial ? interstitials_ : rewardeds_;
    auto it =
        map.find(format == AdFormat::Interstitial ? f->InterstitialAdUnitId : f->RewardedAdUnitId);
    return it == map.end() ? nullptr : it->second.get();
}

void ApplovinAds::reflect(TypeBuilder<ApplovinAds>& t) {
    // The retry callbacks pass "LoadInterstitial" and "LoadRewardedAd" to invokeLater as text, so
    // change those names here and there together.
    t.op("CallApplovinAds", &ApplovinAds::CallApplovinAds)
        .op("ShowInterstitial", &ApplovinAds::ShowInterstitial)
        .op("ShowRewardedAd", &ApplovinAds::ShowRewardedAd)
        .op("LoadInterstitial", &ApplovinAds::LoadInterstitial)
        .op("LoadRewardedAd", &ApplovinAds::LoadRewardedAd);
}

}  // namespace heist
