// Rewarded flows from the button to the hooks: the reward only for a video watched to the
// end, once; nothing for one closed early; offline presses; AppLovin's single message; the
// last requester hearing the messages; the rewarded interstitial.
#include <gtest/gtest.h>

#include "ads/RewardedInterstitialAdCaller.h"
#include "tests/ads/AdsWorld.h"

using namespace heist;
using heist::test::AdsWorld;
using heist::test::Requester;

namespace {

TEST(RewardedFlow, AVideoWatchedToTheEndPaysOnceAndOneClosedEarlyPaysNothing) {
    struct Case {
        const char* name;
        double closeAt;  // seconds into the video; < 0: watched to the end
        int successes, failures;
    };
    // AdMob reports the close as a failure even after a reward.
    const Case cases[] = {
        {"watched", -1, 1, 1}, {"closed at 7.5 s", 7.5, 0, 1}, {"closed at once", 0.1, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdsWorld w;
        w.build();
        w.startAll();
        Requester button(w.engine);
        button.caller->CallRewardedVideo();
        w.settle();
        ASSERT_TRUE(w.adShowing("AdMob rewarded"));
        if (c.closeAt >= 0) {
            w.runFor(c.closeAt);
            EXPECT_TRUE(w.clickAd("AdMob rewarded", "Close"));
        }
        w.runFor(12);
        EXPECT_FALSE(w.adShowing("AdMob rewarded"));
        EXPECT_EQ(button.successes, c.successes);
        EXPECT_EQ(button.failures, c.failures);
    }
}

TEST(RewardedFlow, AnAppLovinVideoSendsOnlyTheSuccess) {
    AdsWorld w;
    w.server.servePlacement("/admob", "rewarded", "", 204);
    w.build();
    w.startAll();
    Requester button(w.engine);
    w.runFor(1.1);
    button.caller->CallRewardedVideo();
    w.settle();
    ASSERT_TRUE(w.adShowing("AppLovin rewarded"));
    w.runFor(9);
    EXPECT_EQ(button.successes, 1);
    // AdMob's failed loads (started by the queries) report too: only they count as failures.
    EXPECT_EQ(w.log.count("Rewarded ad dismissed"), 1);
    EXPECT_EQ(w.log.count("Rewarded ad received reward"), 1);
}

TEST(RewardedFlow, OfflineTheButtonFailsAtOnceAndKeepsTheCallbackObject) {
    AdsWorld w;
    w.build();
    w.startAll();
    Requester first(w.engine, "First");
    WatchRewardedVideoAd::callBackObject = Ref<SceneObject>(first.object);
    w.online = false;
    Requester button(w.engine);
    button.caller->CallRewardedVideo();
    EXPECT_EQ(button.failures, 1);
    EXPECT_TRUE(w.log.contains("No, Network Available"));
    EXPECT_EQ(WatchRewardedVideoAd::callBackObject.get(), first.object);
    EXPECT_EQ(w.pings, 0);
}

TEST(RewardedFlow, AFailedProbeShowsAdmobIfReadyElseFailsAndNeverTriesAppLovin) {
    AdsWorld w;
    w.pingMs = 400;  // the probe fails
    w.server.servePlacement("/admob", "rewarded", "", 204);
    w.build();
    w.startAll();
    w.runFor(1.1);
    Requester button(w.engine);
    button.caller->CallRewardedVideo();
    w.settle();
    EXPECT_FALSE(w.adShowing("AppLovin rewarded"));
    EXPECT_GE(button.failures, 1);
    EXPECT_TRUE(w.applovin->HasRewardedAvaiable()) << "AppLovin had one ready and was not asked";
}

TEST(RewardedFlow, WithNothingReadyTheFirstPressShowsNothingAndALaterOneDoes) {
    AdsWorld w;
    w.server.servePlacement("/admob", "rewarded", "", 204);
    w.server.servePlacement("/applovin", "rewarded", "", 204);
    w.build();
    w.startAll();
    w.runFor(1.1);
    w.server.servePlacement("/admob", "rewarded",
                            test::inlineVast(w.server.url("/media/trailer.webm")));
    Requester button(w.engine);
    button.caller->CallRewardedVideo();
    w.settle();
    EXPECT_FALSE(w.adShowing("AdMob rewarded"));
    EXPECT_TRUE(w.log.contains("no rewarded video is ready yet"));
    button.caller->CallRewardedVideo();
    w.settle();
    EXPECT_TRUE(w.adShowing("AdMob rewarded"));
}

TEST(RewardedFlow, MessagesGoToTheLastRequester) {
    AdsWorld w;
    w.build();
    w.startAll();
    Requester a(w.engine, "A"), b(w.engine, "B");
    a.caller->CallRewardedVideo();
    w.runFor(0.5);                  // the probe has answered; the video is on
    b.caller->CallRewardedVideo();  // the second press registers B
    w.runFor(10);
    EXPECT_EQ(a.successes + a.failures, 0);
    EXPECT_EQ(b.successes, 1);
}

TEST(RewardedFlow, RewardIndexZeroAddsItsLogLine) {
    AdsWorld w;
    w.build();
    for (int index : {0, 3}) {
        SCOPED_TRACE(index);
        Requester r(w.engine);
        r.caller->RewardInteger = index;
        w.log.clear();
        r.object->sendMessage("VideoWatches");
        EXPECT_EQ(r.successes, 1);
        EXPECT_EQ(w.log.contains("Set rewarded here for index 0"), index == 0);
    }
}

TEST(RewardedFlow, TheRewardedInterstitialPaysThroughItsOwnMessage) {
    AdsWorld w;
    w.build();
    SceneObject* o = w.engine.createObject("RI Button");
    auto* caller = o->addComponent<RewardedInterstitialAdCaller>();
    int success = 0, failure = 0;
    caller->OnWatchInterSuccess.addListener([&] { ++success; });
    caller->OnWatchInterFailed.addListener([&] { ++failure; });
    // Nothing held yet: the press does nothing and raises no hook.
    caller->CallRewardedInterstitial();
    w.settle();
    EXPECT_EQ(success + failure, 0);
    w.startAll();
    ASSERT_TRUE(w.rewardedInterstitial->held());
    caller->CallRewardedInterstitial();
    w.settle();
    EXPECT_TRUE(w.adShowing("AdMob rewarded_interstitial"));
    w.runFor(9);
    EXPECT_EQ(success, 1);
    EXPECT_EQ(failure, 0);
    // The reward released the ad and loaded a new one.
    w.settle();
    EXPECT_EQ(w.asked("admob", "rewarded_interstitial"), 2);
}

}  // namespace
