// The AppLovin adapter: it waits for the privacy consent, retries failed loads after growing
// delays in game time (which stand still while the game is paused), and reports rewarded
// load failures to the last callback object.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/ads/AdsWorld.h"

using namespace heist;
using heist::test::AdsWorld;

namespace {

TEST(ApplovinAdapter, NothingStartsBeforeThePrivacyPolicyIsAccepted) {
    AdsWorld w;
    w.build();
    w.runFor(5);
    EXPECT_FALSE(w.applovin->sdkReady());
    EXPECT_FALSE(w.applovin->HasAdmobInterstialAvaible());
    EXPECT_FALSE(w.applovin->HasRewardedAvaiable());
    w.settle();
    EXPECT_EQ(w.server.requestCount(), 0u);
    EXPECT_TRUE(w.log.contains("AppLovin waits for the privacy policy to be accepted"));
    w.consent();
    ASSERT_TRUE(w.until([&] { return w.applovin->sdkReady(); }));
    EXPECT_TRUE(w.log.contains("MAX SDK Initialized"));
    // The queries' loads before initialisation failed without a request, so the client holds
    // the first real ones back for up to a second.
    ASSERT_TRUE(w.until([&] {
        return w.asked("applovin", "interstitial") == 1 && w.asked("applovin", "rewarded") == 1;
    }));
}

TEST(ApplovinAdapter, FailedLoadsAreRetriedAfterGrowingDelaysUntilOneSucceeds) {
    AdsWorld w;
    w.server.servePlacement("/applovin", "interstitial", "", 204);
    w.build();
    w.startAll();
    // Game time of each failure; the next request goes out 2^min(6, n) seconds after the n-th.
    std::vector<double> failures;
    int seen = w.applovin->interstitialRetryAttempt;
    ASSERT_EQ(seen, 1);
    failures.push_back(w.engine.time().gameTime);
    while (failures.size() < 8) {
        w.sdk->waitForWorkers();
        w.step();
        if (w.applovin->interstitialRetryAttempt != seen) {
            seen = w.applovin->interstitialRetryAttempt;
            failures.push_back(w.engine.time().gameTime);
        }
        ASSERT_LT(w.engine.time().gameTime, 400);
    }
    const double expected[] = {2, 4, 8, 16, 32, 64, 64};
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        // The answer comes on the frame after the request.
        EXPECT_NEAR(
            failures[static_cast<std::size_t>(i) + 1] - failures[static_cast<std::size_t>(i)],
            expected[i], 0.05);
    }
    // A success resets the count: the next failure waits 2 seconds again.
    w.server.servePlacement("/applovin", "interstitial",
                            test::inlineVast(w.server.url("/media/trailer.webm")));
    ASSERT_TRUE(w.until([&] { return w.applovin->interstitialRetryAttempt == 0; }, 4000));
    EXPECT_EQ(ApplovinAds::retryDelay(1), 2);
}

TEST(ApplovinAdapter, AScheduledRetryWaitsWhileTheGameIsPaused) {
    AdsWorld w;
    w.server.servePlacement("/applovin", "rewarded", "", 204);
    w.build();
    w.startAll();
    const int asked = w.asked("applovin", "rewarded");
    w.engine.setTimeScale(0);
    w.runFor(120);
    EXPECT_EQ(w.asked("applovin", "rewarded"), asked);
    w.engine.setTimeScale(1);
    w.runFor(2.1);
    EXPECT_EQ(w.asked("applovin", "rewarded"), asked + 1);
}

TEST(ApplovinAdapter, AReadinessQueryLoadsAtOnceOnTopOfTheScheduledRetry) {
    AdsWorld w;
    w.server.servePlacement("/applovin", "interstitial", "", 204);
    w.build();
    w.startAll();
    w.runFor(1.1);  // past the client's one-second floor after a failure
    const int asked = w.asked("applovin", "interstitial");
    EXPECT_FALSE(w.applovin->HasAdmobInterstialAvaible());
    w.settle();
    EXPECT_EQ(w.asked("applovin", "interstitial"), asked + 1);
    EXPECT_EQ(w.applovin->interstitialRetryAttempt, 2);
}

TEST(ApplovinAdapter, RewardedLoadFailuresReachTheLastRequesterShowWithNothingSendsNothing) {
    AdsWorld w;
    w.server.servePlacement("/applovin", "rewarded", "", 204);
    w.build();
    test::Requester button(w.engine);
    WatchRewardedVideoAd::callBackObject = Ref<SceneObject>(button.object);
    w.startAll();
    EXPECT_EQ(button.failures, 1);
    w.applovin->ShowRewardedAd();
    w.settle();
    EXPECT_EQ(button.failures, 1);
    EXPECT_EQ(button.successes, 0);
    // The adapter's own retry, minutes later, still reports to that requester.
    w.runFor(2.1);
    EXPECT_EQ(button.failures, 2);
}

}  // namespace
