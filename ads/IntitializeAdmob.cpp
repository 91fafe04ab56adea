/*
 * Runs AdMob ads through one slot each for banner, interstitial and rewarded video, starting from
 * CallAds. The SDK's completion callback starts the banner routine, requests the full-screen ads
 * and then sets IsInitialized, which banner requests and availability queries check first. A
 * request releases the slot's old ad, creates one for the facade's unit, attaches handlers and
 * loads it. The handlers lead back into the same methods: a failed banner may bring the failover
 * unit, and a closed interstitial brings a new request. Exceptions thrown while requesting end as
 * log lines.
 */
#include "ads/IntitializeAdmob.h"

#include <algorithm>
#include <exception>

#include "ads/AdsManager_QT.h"
#include "ads/AdsSupport.h"
#include "ads/RewardedInterstitial.h"
#include "ads/WatchRewardedVideoAd.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace heist {

namespace {

// Settings key for the number of banner load failures since a banner last loaded or opened;
// HandleOnAdFailedToLoad decides on the failover unit by it.
constexpr const char* kBannerKey = "Banner";

/// Banner size in canvas pixels (1280 x 720 reference; width 0 spans the screen).
void admobBannerSize(BannerType type, int& w, int& h) {
    switch (type) {
        case BannerType::Simple_Banner:
            w = 320;
            h = 50;
            return;
        case BannerType::Adaptive_Banner:
            // Anchored adaptive: full width, about a sixth of a landscape screen's height.
            w = 0;
            h = 90;
            return;
        default:
            // Smart: full width, the standard height for a screen of this size.
            w = 0;
            h = 50;
            return;
    }
}

/// Lets go of a slot's ad before a new request replaces it. An ad on screen is left to
/// finish: the presenter keeps it until the player closes it.
void releaseSlot(std::shared_ptr<Ad>& slot) {
    if (slot && slot->state() != Ad::State::Showing) slot->destroy();
    // The slot is emptied in both cases, so if createAd then throws, it holds null and not an ad
    // that was just destroyed.
    slot.reset();
}

/// Runs `fn` for the adapter when it still exists (network events may outlive it).
template <class Fn>
auto whileAdmobLives(IntitializeAdmob* self, Fn fn) {
    // The lambda captures a Ref, not the raw pointer, so an event that arrives after the adapter
    // is gone gets null and does nothing. Its variadic arguments let one wrapper serve events that
    // carry nothing, an AdError or an AdReward.
    Ref<IntitializeAdmob> ref(self);
    return [ref, fn](auto&&... args) {
        if (IntitializeAdmob* a = ref.get()) fn(*a, args...);
    };
}

}  // namespace

void IntitializeAdmob::onCreate() {
    _instance = Ref<IntitializeAdmob>(this);
}

void IntitializeAdmob::onFirstFrame() {
    IsInitialized = false;
}

void IntitializeAdmob::configureRequests() {
    if (!client_) return;
    AdsManager_QT* f = AdsManager_QT::instance.get();
    // Without a facade the flag is sent as false. The full-screen requests call this just before
    // load, so a change of IsForFamily is passed on with the next one.
    client_->setChildDirected(f && f->IsForFamily);
}

void IntitializeAdmob::CallAds() {
    try {
        client_ = adClient(engine(), kNetwork);
        // Without an ad SDK there is no client; IsInitialized is then not set here, and the
        // queries go on answering false.
        if (!client_) return;
        client_->initialize(whileAdmobLives(this, [](IntitializeAdmob& a) {
            try {
                // Works before IsInitialized is set because the routine waits a game second before
                // it requests; a direct RequestBanner call at this point would return at once.
                a.BannerCalled();
                a.RequestAdmobInterstitial();
                a.CallRewardBasedVideo();
                RewardedInterstitial* ri = RewardedInterstitial::instance.get();
                // Throwing here leaves IsInitialized false although the interstitial and rewarded
                // requests have already gone out, so the queries answer false and no banner is
                // requested.
                if (!ri) throw std::runtime_error("no RewardedInterstitial component to load");
                ri->RequestRewardedInterstitial();
                a.IsInitialized = true;
            } catch (const std::exception& e) {
                Log::error(e.what());
            }
        }));
    } catch (const std::exception& e) {
        Log::error(e.what());
    }
}

// ---- Banner ------------------------------------------------------------------------------

void IntitializeAdmob::BannerCalled() {
    startRoutine(bannerRoutine(), "bannerRoutine");
}

Routine IntitializeAdmob::bannerRoutine() {
    // Looks once per game second until the slot holds an ad, so a facade that appears or switches
    // to showBanner later still gets its banner. If a request throws before filling the slot, the
    // next round tries again.
    for (;;) {
        if (banner_) co_return;
        co_await waitGame(1.0);
        AdsManager_QT* f = AdsManager_QT::instance.get();
        // The slot is tested again because RequestBanner may have been called from elsewhere
        // during the wait.
        if (f && f->showBanner == ShowBannerEnum::showBanner && !banner_) RequestBanner();
    }
}

void IntitializeAdmob::RequestBanner() {
    requestBanner(false);
}

void IntitializeAdmob::requestBanner(bool failover) {
    if (!IsInitialized || !client_) return;
    try {
        AdsManager_QT* f = AdsManager_QT::instance.get();
        if (!f) throw std::runtime_error("no ad facade");
        Log::info(failover ? "zibro Requested " : "Requested ");
        BannerAdLoaded = false;
        int w = 320, h = 50;
        admobBannerSize(f->bannerType, w, h);
        releaseSlot(banner_);
        banner_ =
            client_->createAd(AdFormat::Banner, failover ? f->admobFailoverBanner : f->admobBanner);
        banner_->setLayout(f->adsPosition, w, h);
        // Handlers are attached before load, so that no event can arrive while they are still
        // empty.
        banner_->events.loaded =
            whileAdmobLives(this, [](IntitializeAdmob& a) { a.HandleOnAdLoaded(); });
        banner_->events.failedToLoad = whileAdmobLives(
            this, [](IntitializeAdmob& a, const AdError& e) { a.HandleOnAdFailedToLoad(e); });
        banner_->events.opened =
            whileAdmobLives(this, [](IntitializeAdmob& a) { a.HandleOnAdOpened(); });
        banner_->events.closed =
            whileAdmobLives(this, [](IntitializeAdmob& a) { a.HandleOnAdClosed(); });
        banner_->load();
    } catch (const std::exception& e) {
        Log::error(std::string("Exception in requestion banner with msseage ") + e.what());
    }
}

void IntitializeAdmob::HandleOnAdLoaded() {
    BannerAdLoaded = true;
    // A loaded banner ends the run of failures, so the next failure counts as 1 and may use the
    // failover unit again.
    engine().settings().setInt(kBannerKey, 0);
    Log::info("Handle banner AdLoaded event received");
}

void IntitializeAdmob::HandleOnAdFailedToLoad(const AdError& e) {
    Log::info("zibro GD ");
    int n = engine().settings().getInt(kBannerKey, 0) + 1;
    engine().settings().setInt(kBannerKey, n);
    Log::info("Failed to load here " + std::to_string(n));
    Log::info("HandleFailedToReceiveAd event received with message: " + e.describe());
    Log::info("Load error string: " + e.describe());
    Log::info("Response info: " + e.responseInfo);
    // Only the first failure in a row moves to the failover unit. With 0 stored, a failure of the
    // main unit stores 1 and requests the failover; if that fails too, 2 is stored and no request
    // follows. As the count is persisted, a later start that finds 2 stores 3 at its first failure
    // and skips the failover.
    if (n == 1) requestBanner(true);
}

void IntitializeAdmob::HandleOnAdOpened() {
    engine().settings().setInt(kBannerKey, 0);
    Log::info("HandleAdOpened event received");
}

void IntitializeAdmob::HandleOnAdClosed() {
    Log::info("HandleAdClosed event received");
}

void IntitializeAdmob::ShowBanner() {
    try {
        if (banner_) banner_->show();
    } catch (const std::exception& e) {
        Log::error(e.what());
    }
}

void IntitializeAdmob::HideBanner() {
    if (banner_) banner_->hide();
}

void IntitializeAdmob::DestoryBanner() {
    try {
        // The slot keeps the destroyed ad, so bannerRoutine still counts it as a banner and
        // requests no other; getting a new one takes a call to RequestBanner.
        if (banner_) banner_->destroy();
    } catch (const std::exception& e) {
        Log::error(e.what());
    }
}

// ---- Interstitial ------------------------------------------------------------------------

void IntitializeAdmob::RequestAdmobInterstitial() {
    try {
        // Tests client_ and not IsInitialized, since the callback in CallAds makes this request
        // before that flag is set.
        if (!client_) throw std::runtime_error("AdMob is not started");
        AdsManager_QT* f = AdsManager_QT::instance.get();
        if (!f) throw std::runtime_error("no ad facade");
        releaseSlot(interstitial_);
        interstitial_ = client_->createAd(AdFormat::Interstitial, f->admobInterstial);
        Ad& ad = *interstitial_;
        ad.events.loaded =
            whileAdmobLives(this, [](IntitializeAdmob& a) { a.HandleOnAdLoadedIntersital(); });
        ad.events.failedToLoad = whileAdmobLives(this, [](IntitializeAdmob& a, const AdError& e) {
            a.HandleOnAdFailedToLoadIntersital(e);
        });
        ad.events.opened =
            whileAdmobLives(this, [](IntitializeAdmob& a) { a.HandleOnAdOpenedIntersital(); });
        ad.events.closed =
            whileAdmobLives(this, [](IntitializeAdmob& a) { a.HandleOnAdClosedIntersital(); });
        configureRequests();
        ad.load();
    } catch (const std::exception& e) {
        Log::error(e.what());
    }
}

// Asking has a side effect: when initialised but without a loaded ad, it puts a new request in the
// slot and still answers false, so the caller has to ask again later.
bool IntitializeAdmob::HasAdmobInterstialAvaible() {
    if (!IsInitialized) return false;
    if (interstitial_ && interstitial_->isLoaded()) return true;
    RequestAdmobInterstitial();
    return false;
}

void IntitializeAdmob::ShowAdmobInterstialAd() {
    if (interstitial_) interstitial_->show();
}

void IntitializeAdmob::HandleOnAdLoadedIntersital() {
    Log::info("HandleAdLoaded event received");
}

void IntitializeAdmob::HandleOnAdFailedToLoadIntersital(const AdError& e) {
    Log::info("HandleFailedToReceiveAd event received with message: " + e.describe());
    RequestAdmobInterstitial();
    Log::info("Load error string: " + e.describe());
    Log::info("Response info: " + e.responseInfo);
}

void IntitializeAdmob::HandleOnAdOpenedIntersital() {
    Log::info("HandleAdOpened event received");
}

void IntitializeAdmob::HandleOnAdClosedIntersital() {
    Log::info("HandleAdClosed event received");
    RequestAdmobInterstitial();  // destroys the closed one first
}

// ---- Rewarded video ----------------------------------------------------------------------

void IntitializeAdmob::CallRewardBasedVideo() {
    try {
        if (!client_) throw std::runtime_error("AdMob is not started");
        AdsManager_QT* f = AdsManager_QT::instance.get();
        if (!f) throw std::runtime_error("no ad facade");
        releaseSlot(rewarded_);
        rewarded_ = client_->createAd(AdFormat::Rewarded, f->admobRewarded);
        Ad& ad = *rewarded_;
        ad.events.loaded =
            whileAdmobLives(this, [](IntitializeAdmob& a) { a.HandleRewardBasedVideoLoaded(); });
        ad.events.failedToLoad = whileAdmobLives(this, [](IntitializeAdmob& a, const AdError& e) {
            a.HandleRewardBasedVideoFailedToLoad(e);
        });
        ad.events.opened =
            whileAdmobLives(this, [](IntitializeAdmob& a) { a.HandleRewardBasedVideoOpened(); });
        ad.events.rewarded = whileAdmobLives(this, [](IntitializeAdmob& a, const AdReward& r) {
            a.HandleRewardBasedVideoRewarded(r);
        });
        ad.events.closed =
            whileAdmobLives(this, [](IntitializeAdmob& a) { a.HandleRewardBasedVideoClosed(); });
        configureRequests();
        ad.load();
    } catch (const std::exception& e) {
        Log::error(e.what());
    }
}

// Loads the ad already in the slot again, keeping the unit and handlers that CallRewardBasedVideo
// gave it. A unit changed in the facade since then is picked up by CallRewardBasedVideo, not here.
void IntitializeAdmob::LoadRewardBasedVideo() {
    try {
        if (!rewarded_) throw std::runtime_error("no rewarded video to load again");
        configureRequests();
        rewarded_->load();
    } catch (const std::exception& e) {
        Log::error(e.what());
    }
}

bool IntitializeAdmob::HasRewardedAvaiable() {
    if (!IsInitialized) return false;
    if (rewarded_ && rewarded_->isLoaded()) return true;
    // As with the interstitial, the new request cannot change this answer, only a later one.
    CallRewardBasedVideo();
    return false;
}

void IntitializeAdmob::ShowRewardedAds() {
    if (rewarded_) rewarded_->show();
}

void IntitializeAdmob::HandleRewardBasedVideoLoaded() {
    Log::info("HandleRewardBasedVideoLoaded event received");
}

void IntitializeAdmob::HandleRewardBasedVideoFailedToLoad(const AdError& e) {
    Log::info("HandleRewardBasedVideoFailedToLoad event received with message: " + e.describe());
    Log::info("Load error string: " + e.describe());
    Log::info("Response info: " + e.responseInfo);
    try {
        // No new load starts after this failure; the next HasRewardedAvaiable call that finds
        // nothing loaded makes the request.
        sendTo(WatchRewardedVideoAd::callBackObject.get(), "RewardedVideoFailed");
    } catch (const std::exception& ex) {
        Log::error(ex.what());
    }
}

void IntitializeAdmob::HandleRewardBasedVideoOpened() {
    Log::info("HandleRewardBasedVideoOpened event received");
}

void IntitializeAdmob::HandleRewardBasedVideoRewarded(const AdReward& r) {
    Log::info("HandleRewardBasedVideoRewarded event received for " + std::to_string(r.amount) +
              " " + r.type);
    try {
        // The reward message goes out before the reload; if sending throws, the exception is
        // logged and the reload is skipped.
        sendTo(WatchRewardedVideoAd::callBackObject.get(), "VideoWatches");
        LoadRewardBasedVideo();
    } catch (const std::exception& e) {
        Log::error(e.what());
    }
}

void IntitializeAdmob::HandleRewardBasedVideoClosed() {
    Log::info("HandleRewardBasedVideoClosed event received");
    sendTo(WatchRewardedVideoAd::callBackObject.get(), "RewardedVideoFailed");
}

void IntitializeAdmob::ShowRewardedInterstitialAd() {
    // Nothing fills this slot: the game's rewarded interstitial belongs to RewardedInterstitial.
    if (rewardedInterstitial_)
        rewardedInterstitial_->show();
    else
        Log::info("Ads: AdMob has no rewarded interstitial in its own slot; nothing is shown");
}

void IntitializeAdmob::reflect(TypeBuilder<IntitializeAdmob>& t) {
    t.field("IsInitialized", &IntitializeAdmob::IsInitialized)
        .op("CallAds", &IntitializeAdmob::CallAds)
        .op("BannerCalled", &IntitializeAdmob::BannerCalled)
        .op("RequestBanner", &IntitializeAdmob::RequestBanner)
        .op("ShowBanner", &IntitializeAdmob::ShowBanner)
        .op("HideBanner", &IntitializeAdmob::HideBanner)
        .op("DestoryBanner", &IntitializeAdmob::DestoryBanner)
        .op("RequestAdmobInterstitial", &IntitializeAdmob::RequestAdmobInterstitial)
        .op("ShowAdmobInterstialAd", &IntitializeAdmob::ShowAdmobInterstialAd)
        .op("CallRewardBasedVideo", &IntitializeAdmob::CallRewardBasedVideo)
        .op("LoadRewardBasedVideo", &IntitializeAdmob::LoadRewardBasedVideo)
        .op("ShowRewardedAds", &IntitializeAdmob::ShowRewardedAds)
        .op("ShowRewardedInterstitialAd", &IntitializeAdmob::ShowRewardedInterstitialAd);
}

}  // namespace heist
