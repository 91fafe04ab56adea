// The interstitial trigger and its connectivity probe: AdMob first, AppLovin second, nothing
// when neither has an ad; nothing at all while offline; the probe's pass mark, its time-out
// counted in game time, and a busy probe that drops what is asked meanwhile.
#include <gtest/gtest.h>

#include "tests/ads/AdsWorld.h"

using namespace heist;
using heist::test::AdsWorld;

namespace {

TEST(PlacementTrigger, AdmobFirstAppLovinSecondNothingWhenNeitherIsLoaded) {
    struct Case {
        const char* name;
        bool admobHasAd, applovinHasAd;
        const char* shown;  // "" for none
    };
    const Case cases[] = {{"both", true, true, "AdMob interstitial"},
                          {"only AppLovin", false, true, "AppLovin interstitial"},
                          {"neither", false, false, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdsWorld w;
        if (!c.admobHasAd) w.server.servePlacement("/admob", "interstitial", "", 204);
        if (!c.applovinHasAd) w.server.servePlacement("/applovin", "interstitial", "", 204);
        w.build();
        w.startAll();
        int admobAsked = w.asked("admob", "interstitial");
        int applovinAsked = w.asked("applovin", "interstitial");
        w.runFor(1.1);  // past the retry floor of the failed loads
        w.facade->CallInterstitialAd(Adspref::Menu, false);
        w.settle();
        EXPECT_EQ(w.adShowing("AdMob interstitial"), std::string(c.shown) == "AdMob interstitial");
        EXPECT_EQ(w.adShowing("AppLovin interstitial"),
                  std::string(c.shown) == "AppLovin interstitial");
        if (!c.applovinHasAd && !c.admobHasAd) {
            // Each negative answer started a fresh load in its network.
            EXPECT_GT(w.asked("admob", "interstitial"), admobAsked);
            EXPECT_GT(w.asked("applovin", "interstitial"), applovinAsked);
            EXPECT_TRUE(w.log.contains("no interstitial is ready"));
        }
    }
}

TEST(PlacementTrigger, OfflineTheEntryRunsNoProbeAndLoadsNothing) {
    AdsWorld w;
    w.build();
    w.startAll();
    w.online = false;
    const std::size_t requests = w.server.requestCount();
    w.facade->CallInterstitialAd(Adspref::Menu, false);
    w.facade->CallInterstitialAd(Adspref::GamePause, true);
    w.settle(10);
    EXPECT_EQ(w.pings, 0);
    EXPECT_EQ(w.server.requestCount(), requests);
    EXPECT_FALSE(w.adShowing("AdMob interstitial"));
    EXPECT_EQ(w.facade->interstitialRequests(), 2);
}

TEST(PlacementTrigger, TheAttemptIsMadeWhateverTheProbeSays) {
    for (int ms : {5, 500}) {
        SCOPED_TRACE(ms);
        AdsWorld w;
        w.pingMs = ms;
        w.build();
        w.startAll();
        w.facade->CallInterstitialAd(Adspref::GamePause, true);
        w.settle();
        EXPECT_EQ(w.pings, 1);
        EXPECT_TRUE(w.adShowing("AdMob interstitial"));
    }
}

TEST(ConnectivityProbe, PassesBelow120MillisecondsAndWithinItsTimeOut) {
    struct Case {
        int ms, polls;
        bool passed;
    };
    // At 60 frames a second the probe looks every third frame; its counter grows by one
    // frame's game time per look, so timeOut 1 lasts 60 looks.
    const Case cases[] = {{0, 0, true},     {119, 0, true},  {120, 0, false},
                          {5000, 0, false}, {10, 30, true},  {10, 59, true},
                          {10, 61, false},  {10, -1, false}, {Ping::kNoEcho, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ms << " ms after " << c.polls << " looks");
        AdsWorld w;
        w.pingMs = c.ms;
        w.pingPolls = c.polls;
        w.build();
        int answers = 0;
        bool passed = false;
        w.probe->CheckInternetConnection([&](bool p, const ProbePing&) {
            ++answers;
            passed = p;
        });
        // A ping already over answers at once; otherwise the probe is busy until it answers.
        EXPECT_EQ(w.probe->busy(), c.polls != 0);
        w.runFor(5);
        EXPECT_EQ(answers, 1);
        EXPECT_EQ(passed, c.passed);
        EXPECT_FALSE(w.probe->busy());
        EXPECT_EQ(w.probe->counter(), 0.f);
    }
}

TEST(ConnectivityProbe, ARequestWhileBusyIsDroppedAndItsAnswerNeverComes) {
    AdsWorld w;
    w.pingPolls = 10;
    w.build();
    w.startAll();
    int first = 0, second = 0;
    w.probe->CheckInternetConnection([&](bool, const ProbePing&) { ++first; });
    w.probe->CheckInternetConnection([&](bool, const ProbePing&) { ++second; });
    // A rewarded request while the probe runs does nothing: no ad, no hook.
    test::Requester button(w.engine);
    button.caller->CallRewardedVideo();
    w.runFor(3);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(button.successes + button.failures, 0);
    EXPECT_FALSE(w.adShowing("AdMob rewarded"));
}

TEST(ConnectivityProbe, WhilePausedTheCounterStandsStillAndTheAttemptWaits) {
    AdsWorld w;
    w.pingPolls = -1;  // no echo ever comes
    w.build();
    w.startAll();
    w.engine.setTimeScale(0);  // the pause dialog freezes the game, then asks for an ad
    w.facade->CallInterstitialAd(Adspref::Menu, false);
    w.runFor(20);
    EXPECT_TRUE(w.probe->busy());
    EXPECT_FALSE(w.adShowing("AdMob interstitial"));
    w.engine.setTimeScale(1);
    // Sixty looks of one frame's game time each, 0.05 s of real time apart.
    w.runFor(2.5);
    EXPECT_TRUE(w.probe->busy());
    w.runFor(0.7);
    EXPECT_FALSE(w.probe->busy());
    EXPECT_TRUE(w.adShowing("AdMob interstitial"));
}

TEST(PlacementTrigger, EnablingATriggerHonoursIsSplashAndSkipFirstAd) {
    struct Case {
        bool isSplash, skipFirst;
        int pingsOnEnable;
    };
    const Case cases[] = {{false, false, 1}, {true, false, 0}, {false, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "isSplash " << c.isSplash << ", skip " << c.skipFirst);
        AdsWorld w;
        w.build([&](AdsManager_QT& f) { f.wantToSkipFirstAd = c.skipFirst; });
        w.startAll();
        SceneObject* panel = w.engine.createObject("Panel");
        panel->setActive(false);
        auto* trigger = panel->addComponent<AdsCaller>();
        trigger->isSplash = c.isSplash;
        panel->setActive(true);
        w.settle();
        EXPECT_EQ(w.pings, c.pingsOnEnable);
        EXPECT_EQ(w.adShowing("AdMob interstitial"), c.pingsOnEnable == 1);
        // The entry serves normally either way.
        if (c.pingsOnEnable == 0) {
            trigger->CallingAdsThroughAssignIds(Adspref::Selection, false);
            w.settle();
            EXPECT_EQ(w.pings, 1);
            EXPECT_TRUE(w.adShowing("AdMob interstitial"));
        }
    }
}

TEST(PlacementTrigger, BeforeAdmobIsInitialisedTheAttemptGoesToAppLovin) {
    AdsWorld w;
    w.build();
    w.consent();
    ASSERT_TRUE(w.until([&] { return w.applovin->sdkReady(); }));
    w.settle();
    ASSERT_FALSE(w.admob->IsInitialized);
    w.facade->CallInterstitialAd(Adspref::Menu, false);
    w.settle();
    EXPECT_TRUE(w.adShowing("AppLovin interstitial"));
    EXPECT_EQ(w.asked("admob", "interstitial"), 0);
}

TEST(AdsInitilizer, StartsAdmobOnceReachableTestingEvery31SecondsOfRealTime) {
    AdsWorld w;
    w.online = false;
    w.build();
    w.consent();
    w.starter->CallAdsNow();
    w.runFor(0.9);
    EXPECT_FALSE(w.log.contains("AdMob SDK starting"));
    w.runFor(40);
    EXPECT_FALSE(w.admob->IsInitialized);
    w.online = true;
    // Tested at 1, 32, 63 ... seconds: not again before 63.
    w.runFor(20);
    EXPECT_FALSE(w.log.contains("AdMob SDK starting"));
    w.runFor(3);
    EXPECT_TRUE(w.log.contains("AdMob SDK starting"));
    w.settle();
    EXPECT_TRUE(w.admob->IsInitialized);
}

}  // namespace
