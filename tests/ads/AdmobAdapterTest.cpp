// The AdMob adapter: its start-up and what a missing rewarded-interstitial loader does to it,
// the banner failure count with its failover unit, availability queries that request, the
// child-directed flag on every request, and the two messages of a watched rewarded video.
#include <gtest/gtest.h>

#include "tests/ads/AdsWorld.h"

using namespace heist;
using heist::test::AdsWorld;

namespace {

// Gives the value of `key` in the latest /admob request for `placement`. The result is empty both
// when no request matched and when the last match lacked the key, so a caller must first be sure
// that the request went out.
std::string lastQuery(AdsWorld& w, const char* placement, const char* key) {
    w.sdk->waitForWorkers();
    std::string v;
    for (const auto& r : w.server.requests()) {
        auto p = r.query.find("placement");
        if (r.path != "/admob" || p == r.query.end() || p->second != placement) continue;
        auto k = r.query.find(key);
        // Overwritten on each match, even with an empty value, so an older request that carried
        // the key cannot hide a newer one that does not.
        v = k == r.query.end() ? "" : k->second;
    }
    return v;
}

TEST(AdmobAdapter, StartsUpLoadingEveryFormatAndTheBannerASecondLater) {
    AdsWorld w;
    w.build();
    w.startAll();
    EXPECT_TRUE(w.admob->IsInitialized);
    EXPECT_EQ(w.asked("admob", "interstitial"), 1);
    EXPECT_EQ(w.asked("admob", "rewarded"), 1);
    EXPECT_EQ(w.asked("admob", "rewarded_interstitial"), 1);
    EXPECT_EQ(w.asked("admob", "banner"), 0);
    // The banner was still at 0 requests right after start-up; 1.1 seconds takes the run just past
    // its one-second delay.
    w.runFor(1.1);
    EXPECT_EQ(w.asked("admob", "banner"), 1);
    EXPECT_TRUE(w.admob->BannerAdLoaded);
    w.runFor(5);
    EXPECT_EQ(w.asked("admob", "banner"), 1) << "the routine ends once the slot holds a banner";
}

TEST(AdmobAdapter, AMissingRewardedInterstitialLoaderLeavesItUninitialisedAndSilent) {
    AdsWorld w;
    w.build({}, false);
    w.consent();
    w.admob->CallAds();
    w.runFor(3);
    EXPECT_FALSE(w.admob->IsInitialized);
    EXPECT_TRUE(w.log.contains("no RewardedInterstitial component"));
    // Taken as a baseline instead of expecting 0: the check below is only that the two queries and
    // RequestBanner add nothing to whatever start-up had already sent.
    const int interstitials = w.asked("admob", "interstitial");
    EXPECT_FALSE(w.admob->HasAdmobInterstialAvaible());
    EXPECT_FALSE(w.admob->HasRewardedAvaiable());
    w.admob->RequestBanner();
    w.settle();
    EXPECT_EQ(w.asked("admob", "interstitial"), interstitials);
    EXPECT_EQ(w.asked("admob", "banner"), 0);
}

TEST(AdmobAdapter, BannerFailuresAreCountedAndTheFailoverUnitIsTriedOncePerStreak) {
    struct Case {
        int countAtStart;
        int countAfter;
        int failoverRequests;
    };
    // From 0, the first failure makes the count 1 and the failover unit is tried; it gets the same
    // 204 and makes the count 2. From 2, the failure makes it 3 and no failover goes out, as the
    // streak was already under way.
    const Case cases[] = {{0, 2, 1}, {2, 3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.countAtStart);
        AdsWorld w;
        w.server.servePlacement("/admob", "banner", "", 204);
        w.engine.settings().setInt("Banner", c.countAtStart);
        w.build();
        w.startAll();
        w.runFor(4);
        EXPECT_EQ(w.engine.settings().getInt("Banner", -1), c.countAfter);
        int failover = 0;
        // Both units ask for the same "banner" placement, so only the `unit` parameter tells a
        // failover request from a normal one.
        for (const auto& r : w.server.requests())
            if (r.path == "/admob" && r.query.count("unit") &&
                r.query.find("unit")->second == "admob-failover")
                ++failover;
        EXPECT_EQ(failover, c.failoverRequests);
        EXPECT_TRUE(w.log.contains("Failed to load here " + std::to_string(c.countAtStart + 1)));
        // The failed banner stays in the slot: the routine does not ask again.
        EXPECT_EQ(w.asked("admob", "banner"), 1 + c.failoverRequests);
    }
    // A banner that loads after a streak resets the count.
    AdsWorld w;
    // Starts in the middle of a streak; this world keeps the default banner answer, so the first
    // load succeeds and must bring 5 back to 0.
    w.engine.settings().setInt("Banner", 5);
    w.build();
    w.startAll();
    w.runFor(1.5);
    EXPECT_EQ(w.engine.settings().getInt("Banner", -1), 0);
}

TEST(AdmobAdapter, AnAvailabilityQueryWhileLoadingRequestsAgainAndReplacesTheAd) {
    AdsWorld w;
    w.server.servePlacement("/admob", "interstitial",
                            test::inlineVast(w.server.url("/media/trailer.webm")), 200, 0.5);
    w.build();
    // startAll() is not used here because it settles, which would finish the load; the queries
    // below have to come while the interstitial is still pending.
    w.consent();
    w.admob->CallAds();
    ASSERT_TRUE(w.until([&] { return w.admob->IsInitialized; }));
    // Held across the queries so that the replaced ad can still be compared and its state read.
    auto first = w.admob->interstitialSlot();
    EXPECT_FALSE(w.admob->HasAdmobInterstialAvaible());
    EXPECT_FALSE(w.admob->HasAdmobInterstialAvaible());
    EXPECT_NE(w.admob->interstitialSlot(), first);
    EXPECT_EQ(first->state(), Ad::State::Destroyed);
    w.settle();
    // One request from start-up and one from each of the two queries.
    EXPECT_EQ(w.asked("admob", "interstitial"), 3);
    EXPECT_TRUE(w.admob->HasAdmobInterstialAvaible());
}

TEST(AdmobAdapter, EveryInterstitialAndRewardedRequestCarriesTheFamilyFlag) {
    for (bool family : {false, true}) {
        SCOPED_TRACE(family);
        AdsWorld w;
        // The flag is set through `configure`, which runs before the objects become active, so
        // even the first requests carry it.
        w.build([&](AdsManager_QT& f) { f.IsForFamily = family; });
        w.startAll();
        // Without this wait no banner request would exist yet and lastQuery would return an empty
        // string for it.
        w.runFor(1.1);
        const char* want = family ? "1" : "0";
        for (const char* p : {"interstitial", "rewarded", "rewarded_interstitial", "banner"}) {
            SCOPED_TRACE(p);
            EXPECT_EQ(lastQuery(w, p, "child_directed"), want);
        }
    }
}

TEST(AdmobAdapter, AWatchedRewardedVideoSendsVideoWatchesThenRewardedVideoFailed) {
    AdsWorld w;
    w.build();
    w.startAll();
    test::Requester button(w.engine);
    std::vector<std::string> order;
    // Requester's own counters cannot show which hook fired first, so both hooks also append to
    // one list.
    button.caller->OnWatchVideoSuccess.addListener([&] { order.push_back("success"); });
    button.caller->OnWatchVideoFailed.addListener([&] { order.push_back("failure"); });
    WatchRewardedVideoAd::callBackObject = Ref<SceneObject>(button.object);
    ASSERT_TRUE(w.admob->HasRewardedAvaiable());
    w.admob->ShowRewardedAds();
    w.runFor(8.5);  // nobody watches this run's screen: the ad closes itself at its end
    EXPECT_EQ(order, (std::vector<std::string>{"success", "failure"}));
    EXPECT_TRUE(w.log.contains("HandleRewardBasedVideoRewarded event received for 1 reward"));
    // The reward reloaded the same rewarded video.
    w.settle();
    // One request at start-up plus the reload set off by the reward.
    EXPECT_EQ(w.asked("admob", "rewarded"), 2);
    EXPECT_TRUE(w.admob->HasRewardedAvaiable());

    // An event after the callback object has gone sends nothing.
    w.engine.destroy(button.object);
    w.step();
    w.admob->ShowRewardedAds();
    w.runFor(8.5);
    // The second ad also ran to its end, yet the list keeps the two entries of the first.
    EXPECT_EQ(order.size(), 2u);
}

}  // namespace
