// The ad facade: its banner operations on the AdMob banner slot under both policies, the
// interstitial entry, the rate-the-app counter and the test configuration.
#include <gtest/gtest.h>

#include "platform/adsdk/SystemPrompts.h"
#include "tests/ads/AdsWorld.h"

using namespace heist;
using heist::test::AdsWorld;

namespace {

// State of the AdMob banner slot before the operation under test. Holding rows get a banner
// requested during setup; Empty rows go straight to the call.
enum class Slot { Empty, Holding };
// What the operation must do to the slot. Request is recognised by the server's count going up,
// Show and Hide by the banner's wish to be visible, Destroy by its state, and Nothing by the same
// banner, if any, still being there undestroyed.
enum class Outcome { Nothing, Request, Show, Hide, Destroy };

// Runs five facade operations through one loop by way of a member pointer. Each row fixes the
// policy and the slot, makes the single call and compares the slot before and after.
TEST(AdsFacade, BannerOperationsFollowTheSlotAndThePolicy) {
    using Op = void (AdsManager_QT::*)();
    struct Case {
        const char* name;
        Op op;
        ShowBannerEnum policy;
        Slot slot;
        Outcome outcome;
    };
    const auto S = ShowBannerEnum::showBanner, H = ShowBannerEnum::hideBanner;
    // The hide policy turns ShowBanner and HideBanner on a held banner into a destroy and makes
    // RequestBanner do nothing, but ShowMyBanner still requests, even over a held banner.
    // ShowBanner on an empty slot also requests under that policy, so the policy alone does not
    // stop requests.
    const Case cases[] = {
        {"ShowMyBanner, empty", &AdsManager_QT::ShowMyBanner, S, Slot::Empty, Outcome::Request},
        {"ShowMyBanner, held", &AdsManager_QT::ShowMyBanner, S, Slot::Holding, Outcome::Request},
        {"ShowMyBanner, held, hide policy", &AdsManager_QT::ShowMyBanner, H, Slot::Holding,
         Outcome::Request},
        {"ShowBanner, empty, hide policy", &AdsManager_QT::ShowBanner, H, Slot::Empty,
         Outcome::Request},
        {"ShowBanner, held", &AdsManager_QT::ShowBanner, S, Slot::Holding, Outcome::Show},
        {"ShowBanner, held, hide policy", &AdsManager_QT::ShowBanner, H, Slot::Holding,
         Outcome::Destroy},
        {"HideBanner, empty", &AdsManager_QT::HideBanner, S, Slot::Empty, Outcome::Nothing},
        {"HideBanner, held", &AdsManager_QT::HideBanner, S, Slot::Holding, Outcome::Hide},
        {"HideBanner, held, hide policy", &AdsManager_QT::HideBanner, H, Slot::Holding,
         Outcome::Destroy},
        {"DestoryBanner, empty", &AdsManager_QT::DestoryBanner, S, Slot::Empty, Outcome::Nothing},
        {"DestoryBanner, held", &AdsManager_QT::DestoryBanner, H, Slot::Holding, Outcome::Destroy},
        {"RequestBanner, empty", &AdsManager_QT::RequestBanner, S, Slot::Empty, Outcome::Request},
        {"RequestBanner, empty, hide policy", &AdsManager_QT::RequestBanner, H, Slot::Empty,
         Outcome::Nothing},
        {"RequestBanner, held", &AdsManager_QT::RequestBanner, S, Slot::Holding, Outcome::Show},
        {"RequestBanner, held, hide policy", &AdsManager_QT::RequestBanner, H, Slot::Holding,
         Outcome::Nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each row, so no banner, policy or request count carries over from the
        // row before.
        AdsWorld w;
        w.build([&](AdsManager_QT& f) { f.showBanner = c.policy; });
        w.startAll();
        // The slot is filled through the AdMob object and not the facade, because the facade's own
        // RequestBanner does nothing under the hide policy and those rows would then start empty.
        if (c.slot == Slot::Holding) {
            w.admob->RequestBanner();
            w.settle();
            if (c.outcome == Outcome::Show) w.admob->HideBanner();  // so that a show is seen
        }
        // Both baselines are taken after the setup, so the banner requested there is not mistaken
        // for the operation's work.
        auto before = w.admob->bannerSlot();
        const int asked = w.asked("admob", "banner");
        (w.facade->*c.op)();
        w.settle();
        auto after = w.admob->bannerSlot();
        bool requested = w.asked("admob", "banner") > asked;
        // Checked for each row in both directions: a Show, Hide, Destroy or Nothing row fails if
        // the call also reached the ad server.
        EXPECT_EQ(requested, c.outcome == Outcome::Request);
        switch (c.outcome) {
            case Outcome::Request:
                // For a held slot this means the old banner was replaced; for an empty one, that
                // the slot is now filled.
                EXPECT_NE(after, before);
                break;
            case Outcome::Destroy:
                // A destroyed banner stays in the slot, so its state is read here; the slot does
                // not become null.
                EXPECT_EQ(after->state(), Ad::State::Destroyed);
                break;
            case Outcome::Show:
                EXPECT_TRUE(after->wantsVisible());
                break;
            case Outcome::Hide:
                EXPECT_FALSE(after->wantsVisible());
                break;
            case Outcome::Nothing:
                EXPECT_EQ(after, before);
                // An empty slot is null before and after, hence the guard. For a held one,
                // identity is not enough: a destroyed banner would still be the same object in the
                // slot.
                if (after) {
                    EXPECT_NE(after->state(), Ad::State::Destroyed);
                }
                break;
        }
    }
}

// A destroyed banner does not count as an empty slot. RequestBanner and ShowBanner can both
// request when the slot is empty, as the table above shows, yet here neither they nor BannerCalled
// bring anything back.
TEST(AdsFacade, ADestroyedBannerComesBackOnlyThroughShowMyBanner) {
    AdsWorld w;
    w.build();
    w.startAll();
    w.runFor(1.1);  // the banner routine's first banner
    ASSERT_TRUE(w.admob->bannerSlot());
    w.facade->DestoryBanner();
    const int asked = w.asked("admob", "banner");
    w.facade->RequestBanner();
    w.facade->ShowBanner();
    w.admob->BannerCalled();
    // Three seconds leave time for delayed work, such as the banner routine, to make a request
    // that would break the count below.
    w.runFor(3);
    EXPECT_EQ(w.asked("admob", "banner"), asked);
    EXPECT_EQ(w.engine.findByPath("Ad Banners/AdMob banner"), nullptr);
    w.facade->ShowMyBanner();
    w.settle();
    // Exactly one new request: the three ignored calls must not have queued any of their own.
    EXPECT_EQ(w.asked("admob", "banner"), asked + 1);
    SceneObject* shown = w.engine.findByPath("Ad Banners/AdMob banner");
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->activeInHierarchy());
}

TEST(AdsFacade, UnderTheHidePolicyTheBannerRoutineKeepsWaitingAndNeverRequests) {
    AdsWorld w;
    w.build([](AdsManager_QT& f) { f.showBanner = ShowBannerEnum::hideBanner; });
    w.startAll();
    // Far beyond the 1.1 seconds after which the previous test already has its first banner, so a
    // routine that ignored the policy would have asked by now.
    w.runFor(10);
    EXPECT_EQ(w.asked("admob", "banner"), 0);
}

// The stored counter decides where the cycle starts. From 0 the first call prompts, then every
// third one: 1, 4, 7. From 1 the opening prompt counts as already given, leaving 4 and 7.
TEST(AdsFacade, RateUsOpensThePromptOnCallsOneFourSevenOfAFreshInstall) {
    struct Case {
        int storedAtStart;
        std::vector<int> promptedOn;
    };
    const Case cases[] = {{0, {1, 4, 7}}, {1, {4, 7}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.storedAtStart);
        AdsWorld w;
        // Written before build(), so the facade finds the count already stored, as after an
        // earlier session.
        w.engine.settings().setInt("RateUs", c.storedAtStart);
        w.build();
        std::vector<int> prompted;
        for (int call = 1; call <= 7; ++call) {
            // Cleared before each call, or the dialog line from call 1 would make all later calls
            // look prompted.
            w.log.clear();
            w.facade->RateUs();
            if (w.log.contains("rate-the-app dialog opens")) prompted.push_back(call);
            // Dismisses an open dialog so that the next call starts without one. On calls that do
            // not prompt the lookup gives null and nothing is clicked.
            if (SceneObject* later = w.engine.findByPath("System Prompts/RateDialog/Box/Later"))
                later->getComponent<UiButton>()->click();
            w.step();
        }
        EXPECT_EQ(prompted, c.promptedOn);
        // The default of -1 tells a missing key from a stored value. Call 7 prompts in both cases,
        // and the stored and in-memory counts both stand at 1 after it.
        EXPECT_EQ(w.engine.settings().getInt("RateUs", -1), 1);
        EXPECT_EQ(w.facade->rateCount(), 1);
    }
}

TEST(AdsFacade, TheRatePromptsLinkOpensTheStorePage) {
    AdsWorld w;
    w.build([](AdsManager_QT& f) { f.rateUsUrl = "http://127.0.0.1/store/heist"; });
    // One call is enough, since a fresh world prompts on the first.
    w.facade->RateUs();
    EXPECT_TRUE(ratePromptOpen(w.engine));
    SceneObject* rate = w.engine.findByPath("System Prompts/RateDialog/Box/Rate");
    ASSERT_NE(rate, nullptr);
    EXPECT_TRUE(rate->getComponent<UiButton>()->click());
    w.step();
    EXPECT_FALSE(ratePromptOpen(w.engine));
    // The cast is to a reference, so a device of another type throws and fails the test; it cannot
    // yield a null to dereference.
    EXPECT_EQ(dynamic_cast<HeadlessDevice&>(w.engine.device()).lastOpened(),
              "http://127.0.0.1/store/heist");
}

// Some formats share an identifier in test mode: the failover banner uses the banner's, and the
// rewarded interstitial uses the plain interstitial's.
TEST(AdsFacade, TestModeReplacesEveryIdentifierAndUsesTheHouseCatalogue) {
    AdsWorld w;
    w.build([](AdsManager_QT& f) { f.isTestOn = true; });
    const AdsManager_QT& f = *w.facade;
    EXPECT_EQ(f.admobAppID, "ca-app-pub-3940256099942544~3347511713");
    EXPECT_EQ(f.admobBanner, "ca-app-pub-3940256099942544/6300978111");
    EXPECT_EQ(f.admobFailoverBanner, f.admobBanner);
    EXPECT_EQ(f.admobInterstial, "ca-app-pub-3940256099942544/1033173712");
    EXPECT_EQ(f.admobRewardedInterstial, f.admobInterstial);
    EXPECT_EQ(f.admobRewarded, "ca-app-pub-3940256099942544/5224354917");
    EXPECT_EQ(f.RewardedInterstitialAdUnitId, "#");
    // The AppLovin units are checked by shape only, 16 lower-case hexadecimal digits each, so
    // their values can change without touching this test.
    for (const std::string* unit :
         {&f.BannerAdUnitId, &f.InterstitialAdUnitId, &f.RewardedAdUnitId, &f.MRecAdUnitId}) {
        EXPECT_EQ(unit->size(), 16u);
        EXPECT_EQ(unit->find_first_not_of("0123456789abcdef"), std::string::npos);
    }
    EXPECT_EQ(f.AppLovinSdkKey.size(), 86u);
    EXPECT_TRUE(f.admobAdServer.empty());
    EXPECT_TRUE(f.applovinAdServer.empty());
    EXPECT_TRUE(f.object().persistent());
    EXPECT_LT(w.engine.device().sleepTimeout(), 0);
}

}  // namespace
