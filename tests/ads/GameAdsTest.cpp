// The whole game with its own start-up objects, scenes and house-ad catalogue: nothing is
// asked of an ad network before the privacy policy is accepted, the menu's "+200 coins" pays
// only for a video watched to the end, and with reachability forced offline nothing is
// requested and the no-internet panel shows.
#include <gtest/gtest.h>

#include "platform/adsdk/AdClient.h"
#include "platform/adsdk/AdSdk.h"
#include "platform/device/Connectivity.h"
#include "tests/ads/AdsWorld.h"
#include "tests/app/FrontendGame.h"

using namespace heist;

namespace {

constexpr const char* kMain = "Canvas/SafeArea/MainMenu";

struct GameAds : test::FrontendGame {
    int pings = 0;
    void start(const char* reachability) {
        boot("0");
        engine->settings().setString(Connectivity::kOverrideKey, reachability);
        // A ping that answers in 10 ms, whatever this machine allows.
        Connectivity::of(*engine)->setPinger([this](const std::string& t) {
            ++pings;
            return std::make_unique<test::FakePing>(t, 10, 0);
        });
    }
    AdSdk& sdk() { return *AdSdk::of(*engine); }
    /// Runs `seconds` of 60 fps frames, letting the ad workers finish before each.
    void play(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) {
            sdk().waitForWorkers();
            engine->step(1.0 / 60);
        }
    }
    int requests() const { return log.count(" request "); }
};

TEST_F(GameAds, NothingIsRequestedBeforeThePrivacyPolicyIsAccepted) {
    start("reachable");
    play(8);
    EXPECT_TRUE(shown("Canvas/SafeArea/PolicyPanel"));
    EXPECT_EQ(requests(), 0);
    EXPECT_TRUE(log.contains("AppLovin waits for the privacy policy to be accepted"));
    EXPECT_FALSE(log.contains("SDK starting"));
    click("Canvas/SafeArea/PolicyPanel/Accept");
    play(3);
    EXPECT_TRUE(log.contains("Ads: AppLovin interstitial loaded"));
    EXPECT_TRUE(log.contains("Ads: AdMob rewarded loaded 'Watch the trailer for coins'"));
    EXPECT_GT(requests(), 0);
}

TEST_F(GameAds, TheMenusCoinsComeOnlyForAVideoWatchedToTheEnd) {
    start("reachable");
    play(0.5);
    click("Canvas/SafeArea/PolicyPanel/Accept");
    play(4);
    ASSERT_TRUE(shown(kMain));
    ASSERT_EQ(text(std::string(kMain) + "/Coins/Amount"), "500");
    // AdMob's video, closed after two seconds: nothing.
    click(std::string(kMain) + "/FreeCoins");
    play(0.2);
    ASSERT_TRUE(shown("Ad Screen/AdMob rewarded"));
    play(2);
    click("Ad Screen/AdMob rewarded/Close");
    play(0.5);
    EXPECT_EQ(text(std::string(kMain) + "/Coins/Amount"), "500");
    // The next press gets AppLovin's (AdMob's closed video is not reloaded), watched to the end.
    click(std::string(kMain) + "/FreeCoins");
    play(0.2);
    ASSERT_TRUE(shown("Ad Screen/AppLovin rewarded"));
    play(9);
    EXPECT_FALSE(shown("Ad Screen/AppLovin rewarded"));
    EXPECT_EQ(text(std::string(kMain) + "/Coins/Amount"), "700");
    EXPECT_EQ(stored("TotalCoinsEarned"), 700);
    EXPECT_EQ(pings, 2);
}

TEST_F(GameAds, ForcedOfflineNothingIsRequestedAndTheNoInternetPanelShows) {
    start("offline");
    play(0.5);
    click("Canvas/SafeArea/PolicyPanel/Accept");
    play(4);
    ASSERT_TRUE(shown(kMain));
    EXPECT_TRUE(shown("Internet Checker/Canvas/NoInternet"));
    click(std::string(kMain) + "/Play");
    click("Canvas/SafeArea/LevelSelection/Back");
    click(std::string(kMain) + "/FreeCoins");
    play(3);
    EXPECT_TRUE(log.contains("No, Network Available"));
    EXPECT_EQ(requests(), 0);
    EXPECT_EQ(pings, 0);
    EXPECT_EQ(text(std::string(kMain) + "/Coins/Amount"), "500");
    // Back online: the panel goes; AdMob starts within its 31-second rhythm.
    engine->settings().setString(Connectivity::kOverrideKey, "reachable");
    play(1);
    EXPECT_FALSE(shown("Internet Checker/Canvas/NoInternet"));
    play(31);
    EXPECT_TRUE(log.contains("Ads: AdMob SDK initialised"));
}

}  // namespace
