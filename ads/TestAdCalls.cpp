/*
 * Drives the ad adapters by hand and prints their state as text. Each button looks up the live
 * adapter, facade or loader when pressed and keeps no pointer to it, so the panel works with some
 * of them absent. The status text is rebuilt from the same live objects on a timer and after each
 * direct load or show. The one value the panel stores itself is the test score, which lives in the
 * settings store.
 */
#include "ads/TestAdCalls.h"

#include <cstdio>

#include "ads/AdsCaller.h"
#include "ads/AdsManager_QT.h"
#include "ads/AdsSupport.h"
#include "ads/ApplovinAds.h"
#include "ads/IntitializeAdmob.h"
#include "ads/RewardedInterstitial.h"
#include "ads/WatchRewardedVideoAd.h"
#include "platform/core/Codecs.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace heist {

namespace {

constexpr const char* kScoreKey = "Score";
constexpr double kRefreshSeconds = 0.25;

// A null ad is a normal case and reads "none". The switch has no default, so a compiler can warn
// when a new state is not listed; "?" is left for a value outside the enum.
std::string stateName(const Ad* ad) {
    if (!ad) return "none";
    switch (ad->state()) {
        case Ad::State::Idle:
            return "idle";
        case Ad::State::Loading:
            return "loading";
        case Ad::State::Loaded:
            return "loaded";
        case Ad::State::Failed:
            return "failed";
        case Ad::State::Showing:
            return "showing";
        case Ad::State::Used:
            return "shown";
        case Ad::State::Destroyed:
            return "destroyed";
    }
    return "?";
}

// Builds one status line, dropping the parts that have no data. A loaded ad with 3 fills out of 5
// requests and a latency of 412.4 gives the format name followed by ": loaded, fill 3/5, 412 ms".
// Without a client only the name and the state remain, and a negative latency is left out.
std::string formatLine(const AdClient* client, AdFormat f, const Ad* ad) {
    std::string line = std::string(adFormatName(f)) + ": " + stateName(ad);
    if (!client) return line;
    const AdFormatStats& s = client->stats(f);
    char buf[96];
    std::snprintf(buf, sizeof buf, ", fill %d/%d", s.fills, s.requests);
    line += buf;
    if (s.lastLatencyMs >= 0) {
        std::snprintf(buf, sizeof buf, ", %.0f ms", s.lastLatencyMs);
        line += buf;
    }
    // Appended as a string and not through the fixed buffer, since an error text can have any
    // length.
    if (!s.lastError.empty()) line += ", last error " + s.lastError;
    return line;
}

// Builds the first line of a block, for example "AdMob: initialised, consent yes, child-directed
// no, server house ads, online". An empty server address is printed as "house ads". Without a
// client the middle part is missing, as in "AdMob: no adapter, offline".
std::string header(const char* name, const AdClient* client, const char* state, Engine& e) {
    std::string h = std::string(name) + ": " + state;
    if (client) {
        h += std::string(", consent ") + (client->consent() ? "yes" : "no");
        h += std::string(", child-directed ") + (client->childDirected() ? "yes" : "no");
        h += ", server " +
             (client->serverAddress().empty() ? std::string("house ads") : client->serverAddress());
    }
    h += deviceReachable(e) ? ", online" : ", offline";
    return h;
}

}  // namespace

// Fills the labels before the timer takes over; a score that was never stored shows as 0.
void TestAdCalls::onFirstFrame() {
    if (TextLabel* l = RewardedText.get())
        l->setText(std::to_string(engine().settings().getInt(kScoreKey, 0)));
    refresh();
}

void TestAdCalls::onUpdate() {
    if (engine().time().realTime < nextRefresh_) return;
    refresh();
}

void TestAdCalls::refresh() {
    // The next refresh is counted from now, not from the time it was due. A refresh at 10.00 sets
    // 10.25, and a button press at 10.10 moves that to 10.35, so late frames never cause a burst
    // of catch-up refreshes.
    nextRefresh_ = engine().time().realTime + kRefreshSeconds;
    if (TextLabel* l = admobStatus.get()) l->setText(admobStatusText());
    if (TextLabel* l = applovinStatus.get()) l->setText(applovinStatusText());
}

std::string TestAdCalls::admobStatusText() const {
    IntitializeAdmob* a = IntitializeAdmob::_instance.get();
    const AdClient* c = a ? a->client().get() : nullptr;
    // The order of the tests matters: a missing adapter must be ruled out before its flag is read,
    // and an initialised adapter also has a client in the usual case, so "starting" is tested
    // after it.
    const char* state = !a                 ? "no adapter"
                        : a->IsInitialized ? "initialised"
                        : c                ? "starting"
                                           : "not started";
    std::string s = header("AdMob", c, state, engine());
    RewardedInterstitial* ri = RewardedInterstitial::instance.get();
    s += "\n" + formatLine(c, AdFormat::Banner, a ? a->bannerSlot().get() : nullptr);
    s += "\n" + formatLine(c, AdFormat::Interstitial, a ? a->interstitialSlot().get() : nullptr);
    s += "\n" + formatLine(c, AdFormat::Rewarded, a ? a->rewardedSlot().get() : nullptr);
    // This ad belongs to the RewardedInterstitial component and not to the adapter. Only its
    // loaded ad is visible here, so a first request still under way reads "none".
    s += "\n" + formatLine(c, AdFormat::RewardedInterstitial, ri ? ri->held().get() : nullptr);
    s += "\n" + formatLine(c, AdFormat::MediumRectangle, a ? a->bigBannerSlot().get() : nullptr);
    return s;
}

// Same layout as the AdMob block, but an adapter without a client reads "waiting for consent", and
// the retry counters close the text.
std::string TestAdCalls::applovinStatusText() const {
    ApplovinAds* a = ApplovinAds::instance.get();
    const AdClient* c = a ? a->client().get() : nullptr;
    const char* state = !a              ? "no adapter"
                        : a->sdkReady() ? "initialised"
                        : c             ? "starting"
                                        : "waiting for consent";
    std::string s = header("AppLovin", c, state, engine());
    // The fixed text takes 34 characters and two 32-bit numbers at most 11 each, so the line fits
    // with its terminator.
    char retries[64];
    std::snprintf(retries, sizeof retries, "\nretries: interstitial %d, rewarded %d",
                  a ? a->interstitialRetryAttempt : 0, a ? a->rewardedRetryAttempt : 0);
    s += "\n" +
         formatLine(c, AdFormat::Interstitial, a ? a->currentAd(AdFormat::Interstitial) : nullptr);
    s += "\n" + formatLine(c, AdFormat::Rewarded, a ? a->currentAd(AdFormat::Rewarded) : nullptr);
    s += retries;
    return s;
}

void TestAdCalls::ShowBanner() {
    Log::info("Calling Banner");
    if (AdsManager_QT* f = AdsManager_QT::instance.get()) {
        f->ShowBanner();
        Log::info("Calling banner ");
    }
}

void TestAdCalls::HideBanner() {
    if (AdsManager_QT* f = AdsManager_QT::live("TestAdCalls.HideBanner")) f->HideBanner();
}

void TestAdCalls::InterStitial() {
    if (AdsManager_QT* f = AdsManager_QT::live("TestAdCalls.InterStitial"))
        f->CallInterstitialAd(Adspref::GameEnd, false);
}

// Takes the longer path through the facade's placement trigger, where InterStitial asks the facade
// directly. The trigger is a separate reference, so it is checked even when the facade is live.
void TestAdCalls::VideoAd() {
    AdsManager_QT* f = AdsManager_QT::live("TestAdCalls.VideoAd");
    if (!f) return;
    if (AdsCaller* c = f->adCaller.get())
        c->CallingAdsThroughAssignIds(Adspref::GamePause, false);
    else
        Log::error("Ads: the facade's placement trigger (adCaller) is not set");
}

void TestAdCalls::AddReward() {
    SettingsStore& s = engine().settings();
    // Each press adds 300 to the stored value, so 600 becomes 900. The label then reads the store
    // again, and the score counts up even when no label is set.
    s.setInt(kScoreKey, s.getInt(kScoreKey, 0) + 300);
    if (TextLabel* l = RewardedText.get()) l->setText(std::to_string(s.getInt(kScoreKey, 0)));
}

void TestAdCalls::LoadScene() {
    engine().loadScene(0);
}

// Names are compared exactly, including case. Each test also requires the object it needs, so a
// known name whose adapter is absent ends in the same warning as an unknown name.
void TestAdCalls::Load(const std::string& which) {
    IntitializeAdmob* admob = IntitializeAdmob::_instance.get();
    ApplovinAds* applovin = ApplovinAds::instance.get();
    AdsManager_QT* f = AdsManager_QT::instance.get();
    if (which == "AdMob interstitial" && admob)
        admob->RequestAdmobInterstitial();
    else if (which == "AdMob rewarded" && admob)
        admob->CallRewardBasedVideo();
    else if (which == "AdMob banner" && f)
        f->ShowMyBanner();
    else if (which == "AdMob rewarded_interstitial" && RewardedInterstitial::instance.get())
        RewardedInterstitial::instance->RequestRewardedInterstitial();
    else if (which == "AppLovin interstitial" && applovin)
        applovin->LoadInterstitial();
    else if (which == "AppLovin rewarded" && applovin)
        applovin->LoadRewardedAd();
    else
        Log::warning("Ads test panel: cannot load '" + which + "'");
    // Runs after a warning too, so the labels show the new state without waiting for the timer.
    refresh();
}

// Follows the same name matching as Load. Only the rewarded formats change a callback object;
// interstitials and the banner leave the last requester registered.
void TestAdCalls::Show(const std::string& which) {
    IntitializeAdmob* admob = IntitializeAdmob::_instance.get();
    ApplovinAds* applovin = ApplovinAds::instance.get();
    AdsManager_QT* f = AdsManager_QT::instance.get();
    // Rewards of the panel's own shows come back to the panel.
    Ref<SceneObject> self(&object());
    if (which == "AdMob interstitial" && admob) {
        admob->ShowAdmobInterstialAd();
    } else if (which == "AdMob rewarded" && admob) {
        // Set before the show. AdMob and AppLovin rewarded videos share this one target, so the
        // panel replaces whichever button asked last.
        WatchRewardedVideoAd::callBackObject = self;
        admob->ShowRewardedAds();
    } else if (which == "AdMob banner" && f) {
        f->ShowBanner();
    } else if (which == "AdMob rewarded_interstitial" && RewardedInterstitial::instance.get()) {
        // Rewarded interstitials have their own target, separate from the one for rewarded videos.
        RewardedInterstitial::callBackObject = self;
        RewardedInterstitial::instance->ShowRewardedInterstitialAd();
    } else if (which == "AppLovin interstitial" && applovin) {
        applovin->ShowInterstitial();
    } else if (which == "AppLovin rewarded" && applovin) {
        WatchRewardedVideoAd::callBackObject = self;
        applovin->ShowRewardedAd();
    } else {
        Log::warning("Ads test panel: cannot show '" + which + "'");
    }
    refresh();
}

void TestAdCalls::reflect(TypeBuilder<TestAdCalls>& t) {
    t.field("RewardedText", &TestAdCalls::RewardedText)
        .field("admobStatus", &TestAdCalls::admobStatus)
        .field("applovinStatus", &TestAdCalls::applovinStatus)
        .op("ShowBanner", &TestAdCalls::ShowBanner)
        .op("HideBanner", &TestAdCalls::HideBanner)
        .op("InterStitial", &TestAdCalls::InterStitial)
        .op("VideoAd", &TestAdCalls::VideoAd)
        .op("AddReward", &TestAdCalls::AddReward)
        .op("LoadScene", &TestAdCalls::LoadScene)
        .op("Load", &TestAdCalls::Load)
        .op("Show", &TestAdCalls::Show);
}

}  // namespace heist
