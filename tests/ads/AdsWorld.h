#pragma once
// The long-lived ad objects as the start-up file makes them (facade, trigger, both adapters,
// probe, start-up, dispatchers), on an engine with the ad client and a loopback VAST server
// that answers both networks, plus a fake ping and a switch for the device's reachability.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ads/AdsCaller.h"
#include "ads/AdsComponents.h"
#include "ads/AdsInitilizer.h"
#include "ads/AdsManager_QT.h"
#include "ads/ApplovinAds.h"
#include "ads/CheckInternetConnectivity.h"
#include "ads/IntitializeAdmob.h"
#include "ads/RewardVideoAdCaller.h"
#include "ads/RewardedInterstitial.h"
#include "ads/WatchRewardedVideoAd.h"
#include "platform/device/Ping.h"
#include "platform/ui/UiButton.h"
#include "progress/SavedKeys.h"
#include "tests/adsdk/AdTestSupport.h"

namespace heist::test {

/// A ping that finishes after `polls` looks with a time of `ms` (never when polls < 0).
class FakePing final : public Ping {
public:
    FakePing(std::string target, int ms, int polls)
        : target_(std::move(target)), ms_(ms), polls_(polls) {}
    bool isDone() override {
        // Must come first: finishing leaves polls_ at -1, which the next check would take for a
        // ping that never ends.
        if (done_) return true;
        if (polls_ < 0) return false;
        // With polls 2 the looks see 2, 1 and 0, so two return false and the third finishes; with
        // 0 the first look does.
        done_ = polls_-- <= 0;
        return done_;
    }
    // Stays -1 until a call to isDone() has returned true; reading the time does not advance the
    // ping.
    int time() const override { return done_ ? ms_ : -1; }
    double timeMs() const override { return done_ ? ms_ : -1; }
    const std::string& target() const override { return target_; }

private:
    std::string target_;
    int ms_, polls_;
    bool done_ = false;
};

// Builds a VAST answer with a single non-linear PNG ad of w x h. The picture address sits in
// CDATA, so characters such as & need no escaping.
inline std::string bannerVast(const std::string& picture, int w, int h) {
    return R"(<VAST version="4.0"><Ad id="b"><InLine><AdSystem>Loopback</AdSystem><AdTitle>Banner</AdTitle>
      <Creatives><Creative><NonLinearAds><NonLinear width=")" +
           std::to_string(w) + "\" height=\"" + std::to_string(h) +
           R"("><StaticResource creativeType="image/png"><![CDATA[)" + picture +
           R"(]]></StaticResource></NonLinear></NonLinearAds></Creative></Creatives></InLine></Ad></VAST>)";
}

struct AdsWorld : AdHarness {
    Connectivity* connectivity = nullptr;
    bool online = true;
    // Copied into each new FakePing, so a change affects later pings only. `pings` counts how many
    // were started.
    int pingMs = 10, pingPolls = 0, pings = 0;

    // These pointers are null until build() fills them; rewardedInterstitial stays null when
    // build() is told to leave it out.
    SceneObject* root = nullptr;
    AdsManager_QT* facade = nullptr;
    AdsCaller* caller = nullptr;
    IntitializeAdmob* admob = nullptr;
    ApplovinAds* applovin = nullptr;
    CheckInternetConnectivity* probe = nullptr;
    AdsInitilizer* starter = nullptr;
    WatchRewardedVideoAd* dispatcher = nullptr;
    RewardedInterstitial* rewardedInterstitial = nullptr;

    AdsWorld() {
        registerAdsComponents();
        engine.settings().setString(Connectivity::kOverrideKey, "");
        connectivity = &Connectivity::install(engine);
        // Both hooks capture `this`, so the world must stay at the address where it was
        // constructed.
        connectivity->setSystemProbe(
            [this] { return online ? Reachability::ViaLocalArea : Reachability::NotReachable; });
        connectivity->setPinger([this](const std::string& t) {
            ++pings;
            return std::make_unique<FakePing>(t, pingMs, pingPolls);
        });
        const std::string video = server.url("/media/trailer.webm");
        // By default every format on both networks gets an ad: video for the full-screen ones, a
        // picture for banner and mrec. A test that needs a failure replaces the answer with
        // servePlacement before the load goes out.
        for (const char* path : {"/admob", "/applovin"}) {
            for (const char* f : {"interstitial", "rewarded", "rewarded_interstitial"})
                server.servePlacement(path, f, inlineVast(video));
            server.servePlacement(path, "banner",
                                  bannerVast(server.url("/media/poster.png"), 320, 50));
            server.servePlacement(path, "mrec",
                                  bannerVast(server.url("/media/poster.png"), 300, 250));
        }
    }

    /// Makes the objects; `configure` can change the facade before it runs.
    void build(const std::function<void(AdsManager_QT&)>& configure = {},
               bool withRewardedInterstitial = true) {
        root = engine.createObject("Ads Manager");
        // Kept inactive while components are added, so none of them runs before the unit ids,
        // server addresses and caller reference are in place.
        root->setActive(false);
        facade = root->addComponent<AdsManager_QT>();
        facade->admobBanner = "admob-banner";
        facade->admobFailoverBanner = "admob-failover";
        facade->admobBigBanner = "admob-mrec";
        facade->admobInterstial = "admob-interstitial";
        facade->admobRewarded = "admob-rewarded";
        facade->admobRewardedInterstial = "admob-rewarded-interstitial";
        facade->InterstitialAdUnitId = "0123456789abcdef";
        facade->RewardedAdUnitId = "fedcba9876543210";
        facade->admobAdServer = server.url("/admob");
        facade->applovinAdServer = server.url("/applovin");
        caller = root->addComponent<AdsCaller>();
        caller->isSplash = true;
        facade->adCaller = Ref<AdsCaller>(caller);
        admob = root->addComponent<IntitializeAdmob>();
        applovin = root->addComponent<ApplovinAds>();
        probe = root->addComponent<CheckInternetConnectivity>();
        starter = root->addComponent<AdsInitilizer>();
        dispatcher = root->addComponent<WatchRewardedVideoAd>();
        if (withRewardedInterstitial)
            rewardedInterstitial = root->addComponent<RewardedInterstitial>();
        // Called after the defaults are assigned, so it can override any of them, and before
        // activation, so the components start with the result.
        if (configure) configure(*facade);
        root->setActive(true);
        step();
    }
    void consent() { engine.settings().setInt(keys::PrivacyPolicy, 1); }
    /// Consent, AdMob started (as the consent hook does), AppLovin started, loads answered.
    void startAll() {
        consent();
        admob->CallAds();
        // A failed ASSERT leaves only this function: the test body carries on, without the
        // settle() below, and is marked as failed.
        ASSERT_TRUE(until([&] { return admob->IsInitialized && applovin->sdkReady(); }));
        settle();
    }
    /// Lets every load and tracking request finish and arrive.
    void settle(int frames = 3) {
        for (int i = 0; i < frames; ++i) {
            sdk->waitForWorkers();
            step();
        }
    }
    /// The requests a network's server has seen for a placement.
    int asked(const char* network, const char* placement) {
        // Waits so that requests already handed to the workers are counted; it steps no frame, so
        // their results are not delivered here.
        sdk->waitForWorkers();
        return server.hits(std::string("/") + network, placement);
    }
    /// Runs for `seconds` of real time, frame by frame.
    void runFor(double seconds) {
        // Measured on the engine's realTime, so the loop also ends at time scale 0, while game
        // time stands still.
        double start = engine.time().realTime;
        // The small tolerance keeps rounding in the summed frame times from adding one more frame.
        while (engine.time().realTime - start < seconds - 1e-9) {
            sdk->waitForWorkers();
            step();
        }
    }
    bool adShowing(const std::string& what) {
        SceneObject* o = engine.findByPath("Ad Screen/" + what);
        // An object that is missing and one that is inactive, itself or through a parent, both
        // count as not showing.
        return o && o->activeInHierarchy();
    }
    bool clickAd(const std::string& what, const std::string& child) {
        SceneObject* o = engine.findByPath("Ad Screen/" + what + "/" + child);
        // False when the child or its UiButton is missing; otherwise whatever the button's click()
        // reports.
        return o && o->getComponent<UiButton>() && o->getComponent<UiButton>()->click();
    }
};

/// A reward button: a requester on its own object, counting its hooks.
struct Requester {
    SceneObject* object = nullptr;
    RewardVideoAdCaller* caller = nullptr;
    int successes = 0, failures = 0;
    // The listeners write to this object's counters through `this`, so a Requester must not be
    // moved and must outlive any event sent to its scene object. The scene object is created in
    // the engine and is not destroyed along with the Requester.
    explicit Requester(Engine& engine, const std::string& name = "RewardButton") {
        object = engine.createObject(name);
        caller = object->addComponent<RewardVideoAdCaller>();
        caller->OnWatchVideoSuccess.addListener([this] { ++successes; });
        caller->OnWatchVideoFailed.addListener([this] { ++failures; });
    }
};

}  // namespace heist::test
