// The way from the splash to the main menu: the one-time consent, the delayed menu load and
// the immediate loader.
#include <gtest/gtest.h>

#include "FrontendFixture.h"
#include "frontend/PolicyManager.h"
#include "frontend/SceneLoad.h"
#include "frontend/Splash.h"
#include "platform/ui/TextLabel.h"

namespace heist {
namespace {

// Consent hook -> the splash's delayed load, and a marker that shows when the hook ran.
std::string splashScene(bool policyFirst = false,
                        const std::string& url = "http://127.0.0.1/privacy") {
    // Accepting has two listeners: one asks the splash for its delayed load, the other switches on
    // WentOn. That object starts inactive, so its active flag records that the hook ran.
    const std::string policy = R"(
  - name: Policy
    components:
      - type: PolicyManager
        PolicyPanel: Canvas/PolicyPanel
        url: ")" + url + R"("
        OnAcceptPolicy:
          - {target: Splash, component: Splash, op: loadscene}
          - {target: WentOn, component: ObjectSwitch, op: Show}
)";
    const std::string splash = R"(
  - name: Splash
    components:
      - {type: Splash, SplashImage: Canvas/Image, splashSprite: ui/splash.png}
)";
    // The order of the two objects can be swapped, so a test can show that the consent hook
    // reaches the splash whichever of them comes first in the scene.
    return std::string("objects:\n  - name: Analytics\n    components: [{type: analytics}]\n") +
           (policyFirst ? policy + splash : splash + policy) + R"(
  - name: WentOn
    active: false
    components: [{type: ObjectSwitch}]
  - name: Canvas
    components: [{type: Canvas}]
    children:
      - name: Image
        components: [{type: ImageView}]
      - name: PolicyPanel
        active: false
        components: [{type: Panel}]
        children:
          - name: Accept
            components:
              - type: UiButton
                onClick: [{target: Policy, component: PolicyManager, op: AcceptOurPrivacyPolicy}]
)";
}

struct Consent : test::FrontendTest {
    PolicyManager& policy() { return comp<PolicyManager>("Policy"); }
    bool hookRan() { return at("WentOn").activeSelf(); }
};

TEST_F(Consent, FirstStartWaitsForAcceptThenGoesOnToTheMenu) {
    // The splash is scene 0 and an empty scene stands in for the menu at index 1, so reaching the
    // menu shows as an active index of 1.
    start({splashScene(), "", ""});
    EXPECT_TRUE(shown("Canvas/PolicyPanel"));
    // Ten seconds is far more than the 3 s load delay, so a load that started without consent
    // would have shown by now.
    run(10);
    EXPECT_FALSE(hookRan()) << "no hook before the user accepts";
    EXPECT_EQ(engine.activeSceneIndex(), 0);
    EXPECT_FALSE(engine.settings().hasKey("PrivacyPolicy"));
    EXPECT_EQ(comp<ImageView>("Canvas/Image").picture, "ui/splash.png");

    // -1 would mean the listener never ran. The 0 expected below is what the store returns for a
    // missing key at the moment of the hook.
    int storedAtHook = -1;
    policy().OnAcceptPolicy.addListener(
        [&] { storedAtHook = engine.settings().getInt("PrivacyPolicy", 0); });
    // Clearing the log here means the line positions searched below come from the click alone.
    log.clear();
    click("Canvas/PolicyPanel/Accept");
    // The listener captures a local variable by reference, so it must be gone before this test
    // body returns.
    policy().OnAcceptPolicy.removeAllListeners();
    EXPECT_TRUE(hookRan());
    EXPECT_EQ(storedAtHook, 0) << "the hook goes first, then the consent is stored";
    EXPECT_EQ(engine.settings().getInt("PrivacyPolicy", 0), 1);
    EXPECT_FALSE(shown("Canvas/PolicyPanel"));
    // The event is reported after the panel is hidden.
    int hidden = -1, reported = -1;
    // This keeps the position of the last match, or -1 if there is none. Requiring hidden to be at
    // least 0 and reported to be greater proves that both lines exist and in which order.
    for (int i = 0; i < static_cast<int>(log.lines().size()); ++i) {
        const std::string& t = log.lines()[static_cast<std::size_t>(i)].text;
        if (t == "hides Canvas/PolicyPanel") hidden = i;
        if (t == "Analytics: level_startedPolicy_Accept_") reported = i;
    }
    EXPECT_GE(hidden, 0);
    EXPECT_GT(reported, hidden);

    // 2.95 s and then 0.1 s put the load between 2.95 and 3.05 s after the click. The ten seconds
    // waited earlier do not count.
    run(2.95);
    EXPECT_EQ(engine.activeSceneIndex(), 0) << "3 s from the accept, not from the scene start";
    run(0.1);
    EXPECT_EQ(engine.activeSceneIndex(), 1);
}

TEST_F(Consent, ALaterStartGoesOnAtOnceWithoutThePanel) {
    for (bool policyFirst : {false, true}) {
        SCOPED_TRACE(policyFirst ? "consent object before the splash"
                                 : "splash before the consent object");
        engine.settings().setInt("PrivacyPolicy", 1);
        // The log is emptied before the start because the panel would be shown during it.
        log.clear();
        start({splashScene(policyFirst), "", ""});
        EXPECT_TRUE(hookRan());
        EXPECT_FALSE(shown("Canvas/PolicyPanel"));
        // The check above sees only the final state; the log also rules out a panel that was shown
        // and hidden again.
        EXPECT_FALSE(log.contains("shows Canvas/PolicyPanel"));
        run(2.95);
        EXPECT_EQ(engine.activeSceneIndex(), 0);
        run(0.1);
        EXPECT_EQ(engine.activeSceneIndex(), 1);
    }
}

TEST_F(Consent, OnIPhoneTheConsentObjectSwitchesItselfOff) {
    // The platform is set before the scene starts, so the consent object finds it from its first
    // moment.
    static_cast<HeadlessDevice&>(engine.device()).setPlatform("IPhonePlayer");
    start({splashScene(), "", ""});
    EXPECT_FALSE(at("Policy").activeSelf());
    EXPECT_FALSE(shown("Canvas/PolicyPanel"));
    // Five seconds pass the 3 s delay, but with the hook never run nobody asked the splash to
    // load, so the scene stays at 0.
    run(5);
    EXPECT_FALSE(hookRan());
    EXPECT_FALSE(engine.settings().hasKey("PrivacyPolicy"));
    EXPECT_EQ(engine.activeSceneIndex(), 0);
}

TEST_F(Consent, TheLinkOpensOnlyWebAddresses) {
    struct Case {
        std::string url;
        bool opens;
    };
    // One web address that must open, and two other schemes that must be refused with a log line.
    const Case cases[] = {{"http://127.0.0.1/privacy", true},
                          {"javascript:alert(1)", false},
                          {"file:///etc/passwd", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        auto& device = static_cast<HeadlessDevice&>(engine.device());
        start({splashScene(false, c.url), "", ""});
        // The device remembers the last address across the cases. In the second case this is still
        // the http address opened by the first, and a refused link must leave it there.
        const std::string before = device.lastOpened();
        log.clear();
        policy().VisitWebsite();
        EXPECT_EQ(device.lastOpened() == c.url, c.opens);
        EXPECT_EQ(log.contains("not an http or https address"), !c.opens);
        if (!c.opens) {
            EXPECT_EQ(device.lastOpened(), before);
        }
    }
}

TEST_F(Consent, SplashAloneLoadsTheMenuThreeSecondsAfterItIsAsked) {
    // With no image set the splash logs a message but can still load the menu.
    start({"objects:\n  - name: Splash\n    components: [{type: Splash}]\n", "", ""});
    run(2);
    EXPECT_TRUE(log.contains("Splash on Splash: 'SplashImage' is not set"));
    // The 2 s that ran before this call must not shorten the delay: 2.95 s later the scene is 4.95
    // s old and the menu is not loaded yet.
    comp<Splash>("Splash").loadscene();
    run(2.95);
    EXPECT_EQ(engine.activeSceneIndex(), 0);
    run(0.1);
    EXPECT_EQ(engine.activeSceneIndex(), 1);
}

TEST_F(Consent, SceneLoadGoesToTheMenu) {
    start({"objects:\n  - name: Loader\n    components: [{type: SceneLoad}]\n", "", ""});
    comp<SceneLoad>("Loader").LoadScene();
    // A single frame is enough, as this loader has no delay.
    frames(1);
    EXPECT_EQ(engine.activeSceneIndex(), 1);
}

}  // namespace
}  // namespace heist
