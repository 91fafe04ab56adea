// The panels of the ad code: the no-internet panel, the big banner on a UI panel and the ad
// test panel.
#include <gtest/gtest.h>

#include "ads/InternetChecker.h"
#include "ads/NativeBanner.h"
#include "ads/TestAdCalls.h"
#include "platform/ui/TextLabel.h"
#include "tests/ads/AdsWorld.h"

using namespace heist;
using heist::test::AdsWorld;

namespace {

// All steps run in one world, so the panel has to open and close again as the state changes, not
// just start out right.
TEST(InternetChecker, ThePanelShowsExactlyWhileTheDeviceIsOffline) {
    AdsWorld w;
    w.build();
    SceneObject* checker = w.engine.createObject("Internet Checker");
    SceneObject* panel = w.engine.createObject("NoInternet", checker);
    checker->addComponent<InternetChecker>()->internetPanel = Ref<SceneObject>(panel);
    struct Step {
        const char* setting;
        bool system;
        bool panelShown;
    };
    // The second and fourth steps set the override against the system state, and the override
    // wins: "offline" shows the panel on a connected device, "reachable" hides it on a
    // disconnected one. In the other steps the panel follows the system.
    const Step steps[] = {{"", true, false},
                          {"offline", true, true},
                          {"", false, true},
                          {"reachable", false, false},
                          {"", true, false}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.setting);
        w.engine.settings().setString(Connectivity::kOverrideKey, s.setting);
        w.online = s.system;
        w.step(2);
        EXPECT_EQ(panel->activeSelf(), s.panelShown);
    }
    // The checker has to outlive a scene change to go on watching the connection.
    EXPECT_TRUE(checker->persistent());
}

// Consent is given and the starter is run, so the forced offline setting is the only thing left to
// hold the networks back.
TEST(InternetChecker, ForcedOfflineTheGameRequestsNothing) {
    AdsWorld w;
    // Set before build(), so that no part of the ad code ever sees the device online.
    w.engine.settings().setString(Connectivity::kOverrideKey, "offline");
    w.build();
    w.consent();
    w.starter->CallAdsNow();
    test::Requester button(w.engine);
    w.runFor(5);
    w.facade->CallInterstitialAd(Adspref::Menu, false);
    button.caller->CallRewardedVideo();
    w.runFor(5);
    EXPECT_FALSE(w.admob->IsInitialized);
    // Counts requests of all networks and formats at the server, which a check per format could
    // miss.
    EXPECT_EQ(w.server.requestCount(), 0u);
    EXPECT_EQ(w.pings, 0);
    // The rewarded press still answers its requester with one failure, although no probe was sent.
    EXPECT_EQ(button.failures, 1);
}

// A UI panel with a NativeBanner, whose two settings say what happens to the shared big banner
// when the panel opens and when it closes. The pointers refer to objects made by the engine and
// are not freed here.
struct BigBannerPanel {
    SceneObject* object;
    NativeBanner* banner;
    BigBannerPanel(Engine& e, const char* name, BigBanner onActive, BigBanner onDeactive) {
        object = e.createObject(name);
        // Deactivated before the component is added, so that OnActive and OnDeactive are set by
        // the time the panel first opens. On an active object the component could act on its
        // default settings.
        object->setActive(false);
        banner = object->addComponent<NativeBanner>();
        banner->OnActive = onActive;
        banner->OnDeactive = onDeactive;
    }
};

// Looks the object up afresh on each call, because the big banner comes and goes. A missing object
// and an inactive one both count as not shown.
bool bigBannerShown(AdsWorld& w) {
    SceneObject* o = w.engine.findByPath("Ad Banners/AdMob mrec");
    return o && o->activeInHierarchy();
}

// The panel opens once, before AdMob is started, and is not reopened afterwards. Its wish for a
// banner must therefore be remembered until the network is up.
TEST(NativeBanner, APanelOpenedEarlyShowsItsBannerOnceAdmobIsUp) {
    AdsWorld w;
    w.build();
    BigBannerPanel panel(w.engine, "Pause", BigBanner::Show, BigBanner::Hide);
    panel.object->setActive(true);
    w.runFor(1);
    EXPECT_FALSE(bigBannerShown(w));
    w.startAll();
    w.settle();
    EXPECT_TRUE(bigBannerShown(w));
    panel.object->setActive(false);
    w.step();
    EXPECT_FALSE(bigBannerShown(w));
}

// The banner belongs to no single panel: the first leaves it up on closing, and the second, which
// never showed it, takes it down on opening.
TEST(NativeBanner, PanelsShareOneBigBanner) {
    AdsWorld w;
    w.build();
    w.startAll();
    BigBannerPanel keeps(w.engine, "Keeps", BigBanner::Show, BigBanner::Show);
    BigBannerPanel clears(w.engine, "Clears", BigBanner::Hide, BigBanner::Hide);
    keeps.object->setActive(true);
    w.settle();
    keeps.object->setActive(false);
    w.settle();
    EXPECT_TRUE(bigBannerShown(w)) << "OnDeactive = Show leaves the banner up";
    clears.object->setActive(true);
    w.settle();
    EXPECT_FALSE(bigBannerShown(w)) << "OnActive = Hide takes another panel's banner down";
    // Hiding the big banner empties its slot, so showing it again needs a new one.
    EXPECT_EQ(w.admob->bigBannerSlot(), nullptr);
}

TEST(NativeBanner, ADirectRequestBeforeAdmobIsUpShowsTheToast) {
    AdsWorld w;
    w.build();
    BigBannerPanel panel(w.engine, "Panel", BigBanner::Show, BigBanner::Hide);
    // Called on a panel that is still inactive, so the request comes from this call and not from
    // the panel opening.
    panel.banner->RequestBanner();
    // The text is matched exactly as the code sends it, spelling and trailing space included.
    EXPECT_TRUE(w.log.contains("toast: \"not initilized \""));
    EXPECT_NE(w.engine.findByPath("System Prompts/Toast"), nullptr);
    // Long enough for the toast to remove itself.
    w.runFor(2.1);
    EXPECT_EQ(w.engine.findByPath("System Prompts/Toast"), nullptr);
    EXPECT_EQ(w.asked("admob", "mrec"), 0);
}

TEST(TestAdCalls, CountsRewardsShowsBothNetworksAndReachesEveryFormat) {
    AdsWorld w;
    w.build();
    w.startAll();
    SceneObject* panel = w.engine.createObject("AdTestPanel");
    SceneObject* value = w.engine.createObject("Value", panel);
    auto* score = value->addComponent<TextLabel>();
    SceneObject* a = w.engine.createObject("AdMob", panel);
    SceneObject* b = w.engine.createObject("AppLovin", panel);
    auto* calls = panel->addComponent<TestAdCalls>();
    calls->RewardedText = Ref<TextLabel>(score);
    calls->admobStatus = Ref<TextLabel>(a->addComponent<TextLabel>());
    calls->applovinStatus = Ref<TextLabel>(b->addComponent<TextLabel>());
    w.step();
    EXPECT_EQ(score->text, "0");
    // Each reward adds 300 to the running score, and the label is updated within the call, with no
    // frame in between.
    for (const char* want : {"300", "600", "900"}) {
        calls->AddReward();
        EXPECT_EQ(score->text, want);
    }
    EXPECT_EQ(w.engine.settings().getInt("Score", 0), 900);
    // Gives the status labels time to be filled in before their text is read.
    w.runFor(0.5);
    const std::string admob = a->getComponent<TextLabel>()->text;
    const std::string applovin = b->getComponent<TextLabel>()->text;
    EXPECT_NE(admob.find("AdMob: initialised"), std::string::npos) << admob;
    EXPECT_NE(admob.find("interstitial: loaded, fill 1/1"), std::string::npos) << admob;
    EXPECT_NE(applovin.find("AppLovin: initialised"), std::string::npos) << applovin;
    EXPECT_NE(applovin.find("rewarded"), std::string::npos) << applovin;
    // The panel's own buttons reach both networks.
    calls->Show("AppLovin interstitial");
    w.settle();
    EXPECT_TRUE(w.adShowing("AppLovin interstitial"));
    calls->Load("AdMob rewarded");
    w.settle();
    // The first of the two requests was made at start-up; the second comes from this Load.
    EXPECT_EQ(w.asked("admob", "rewarded"), 2);
    // An unknown name is reported in the log, and the panel carries on.
    calls->Load("Nowhere banner");
    EXPECT_TRUE(w.log.contains("cannot load 'Nowhere banner'"));
}

// build() is left out on purpose: without it there is no facade to pass the call on to.
TEST(TestAdCalls, WithoutAFacadeShowBannerOnlyLogs) {
    AdsWorld w;
    SceneObject* panel = w.engine.createObject("Panel");
    auto* calls = panel->addComponent<TestAdCalls>();
    w.log.clear();
    calls->ShowBanner();
    EXPECT_TRUE(w.log.contains("Calling Banner"));
    // The two log lines differ only in the case of one letter and a trailing space, so a search
    // that ignored case would confuse them.
    EXPECT_FALSE(w.log.contains("Calling banner "));
}

}  // namespace
