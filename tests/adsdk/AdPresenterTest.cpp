// Ads on screen: the interstitial's close button after its skip offset, the rewarded ad's
// countdown and its reward only at the end, one full-screen ad at a time, banners that show,
// hide and go, click-through, and tracking addresses requested once each.
#include <gtest/gtest.h>

#include "platform/input/UiNavigator.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiButton.h"
#include "tests/adsdk/AdTestSupport.h"

using namespace heist;
using heist::test::AdHarness;
using heist::test::inlineVast;

namespace {

// Each name doubles as the last part of its tracking path, so a hit on /t/midpoint can only come
// from that event. Progress is missing here because it also needs an offset; load() adds it.
const char* kEvents[] = {"start", "firstQuartile", "midpoint", "thirdQuartile", "complete",
                         "skip",  "closeLinear",   "close",    "creativeView"};

// A harness with one loaded ad and a count of each event it raises. The ad's handlers capture
// `this`, so the object must stay where it is once load() has run.
struct Shown : AdHarness {
    std::shared_ptr<AdClient> net;
    std::shared_ptr<Ad> ad;
    // Counts instead of flags, so that an event raised twice is noticed.
    int opened = 0, rewarded = 0, closed = 0, failedToShow = 0, clicked = 0;

    /// Loads an ad of `format` whose tracking points at /t/<event>; `skip` as the skipoffset.
    void load(AdFormat format, const std::string& skip = "") {
        std::string tracking;
        for (const char* e : kEvents)
            tracking += std::string("<Tracking event=\"") + e + "\"><![CDATA[" +
                        server.url(std::string("/t/") + e) + "]]></Tracking>";
        tracking += "<Tracking event=\"progress\" offset=\"00:00:06\"><![CDATA[" +
                    server.url("/t/progress6") + "]]></Tracking>";
        std::string extra =
            "<Impression><![CDATA[" + server.url("/t/impression") + "]]></Impression>";
        std::string doc = inlineVast(server.url("/media/trailer.webm"), "video/webm", tracking,
                                     extra, skip.empty() ? "" : " skipoffset=\"" + skip + "\"");
        // inlineVast() has no parameter for clicks, so they are spliced in before the closing tag,
        // whose length is the 9. The tag must be present, as replace() throws when find() comes
        // back with npos.
        doc.replace(doc.find("</Linear>"), 9,
                    "<VideoClicks><ClickThrough>http://127.0.0.1/landing</ClickThrough>"
                    "<ClickTracking><![CDATA[" +
                        server.url("/t/click") + "]]></ClickTracking></VideoClicks></Linear>");
        server.serve("/vast", doc);
        net = client("AdMob", server.url("/vast"));
        ad = net->createAd(format, "unit");
        bool loaded = false;
        ad->events.loaded = [&loaded] { loaded = true; };
        ad->load();
        ASSERT_TRUE(until([&] { return loaded; }));
        ad->events.opened = [this] { ++opened; };
        ad->events.rewarded = [this](const AdReward&) { ++rewarded; };
        ad->events.closed = [this] { ++closed; };
        ad->events.failedToShow = [this](const AdError&) { ++failedToShow; };
        ad->events.clicked = [this] { ++clicked; };
    }
    // The presenter names an ad's object after its network and format, for example "Ad
    // Screen/AdMob interstitial".
    std::string screen() const {
        return "Ad Screen/AdMob " + std::string(adFormatName(ad->format()));
    }
    // False both when the button is hidden and when the ad has left the screen.
    bool closeShown() {
        SceneObject* c = engine.findByPath(screen() + "/Close");
        return c && c->activeInHierarchy();
    }
    // Passes on the button's own answer, so false means either that there is no such child or that
    // the button did not take the click.
    bool click(const std::string& child) {
        SceneObject* c = engine.findByPath(screen() + "/" + child);
        return c && c->getComponent<UiButton>()->click();
    }
    std::string countdown() {
        SceneObject* c = engine.findByPath(screen() + "/Countdown");
        return c ? c->getComponent<TextLabel>()->text : "<none>";
    }
    /// Runs until `seconds` of the ad have played.
    void playTo(double seconds) {
        // Time counts from this call, not from the start of the ad, so successive calls add up:
        // playTo(2.9) and then playTo(0.2) end at about 3.1 s. The tolerance keeps a rounding
        // error from costing an extra frame.
        double start = engine.time().realTime;
        while (engine.time().realTime - start < seconds - 1e-9) step();
    }
    int hits(const char* event) {
        // Tracking goes out on workers, so the count is final only after they are done.
        sdk->waitForWorkers();
        return server.hits(std::string("/t/") + event);
    }
};

TEST(AdPresenter, AnInterstitialOffersItsCloseButtonOnlyAfterTheSkipOffset) {
    Shown h;
    h.load(AdFormat::Interstitial, "00:00:03");
    h.ad->show();
    h.step();
    EXPECT_EQ(h.opened, 1);
    EXPECT_TRUE(h.log.contains("ad shows: AdMob interstitial Test ad"));
    h.playTo(2.9);
    EXPECT_FALSE(h.closeShown());
    // The hidden button must also refuse the click, or the offset could be bypassed.
    EXPECT_FALSE(h.click("Close"));
    // About 0.1 s is left of the 3 s, and the countdown rounds it up to 1.
    EXPECT_NE(h.countdown().find("You can close this ad in 1 s"), std::string::npos);
    h.playTo(0.2);
    EXPECT_TRUE(h.closeShown());
    EXPECT_TRUE(h.click("Close"));
    EXPECT_EQ(h.closed, 1);
    // No step lies between the click and this check, so closing has to remove the screen at once.
    EXPECT_EQ(h.engine.findByPath(h.screen()), nullptr);
    EXPECT_EQ(h.ad->state(), Ad::State::Used);
    EXPECT_EQ(h.hits("skip"), 1);
    EXPECT_EQ(h.hits("closeLinear"), 1);
    EXPECT_EQ(h.hits("complete"), 0);
    // The ad was closed at about 3.1 s of 8, after the first quartile at 2 s but before the
    // midpoint at 4 s.
    EXPECT_EQ(h.hits("midpoint"), 0);
    EXPECT_EQ(h.hits("firstQuartile"), 1);
    // A used ad does not show again.
    h.ad->show();
    h.step();
    EXPECT_EQ(h.failedToShow, 1);
}

TEST(AdPresenter, ARewardedAdPaysOnceAtItsEndAndReportsEachEventOnce) {
    Shown h;
    h.load(AdFormat::Rewarded);
    h.ad->show();
    h.step();
    EXPECT_TRUE(h.closeShown()) << "a rewarded ad can be closed at any time";
    EXPECT_EQ(h.countdown(), "Reward in 8 s");
    h.playTo(4);
    EXPECT_EQ(h.countdown(), "Reward in 4 s");
    EXPECT_EQ(h.rewarded, 0);
    // Together with the 4 s above this reaches 8.1 s, just past the end of the ad.
    h.playTo(4.1);
    EXPECT_EQ(h.rewarded, 1);
    // Nobody drew a frame of it (this run has no renderer), so it closed itself once over.
    EXPECT_EQ(h.closed, 1);
    // Further frames after the end give a second reward or a repeated event the chance to show up.
    h.step(120);
    EXPECT_EQ(h.rewarded, 1);
    for (const char* e : {"impression", "start", "creativeView", "firstQuartile", "midpoint",
                          "thirdQuartile", "progress6", "complete", "closeLinear", "close"}) {
        SCOPED_TRACE(e);
        EXPECT_EQ(h.hits(e), 1);
    }
    // Watching to the end and then closing is not a skip.
    EXPECT_EQ(h.hits("skip"), 0);
}

TEST(AdPresenter, ARewardedAdClosedEarlyPaysNothing) {
    Shown h;
    h.load(AdFormat::Rewarded);
    h.ad->show();
    h.step();
    // Half a second short of the end, the closest case in which the reward must still be withheld.
    h.playTo(7.5);
    EXPECT_TRUE(h.click("Close"));
    // Runs well past the moment the ad would have ended, so a reward still pending after the close
    // would be counted.
    h.step(600);
    EXPECT_EQ(h.rewarded, 0);
    EXPECT_EQ(h.closed, 1);
    EXPECT_EQ(h.hits("complete"), 0);
    EXPECT_EQ(h.hits("close"), 1);
}

TEST(AdPresenter, OneFullScreenAdAtATimeAndNoneWithoutALoadedAd) {
    Shown h;
    h.load(AdFormat::Interstitial);
    auto other = h.net->createAd(AdFormat::Interstitial, "unit");
    int refused = 0;
    other->events.failedToShow = [&](const AdError& e) {
        EXPECT_EQ(e.code, AdErrorCode::NotReady);
        ++refused;
    };
    // The first refusal: the screen is free, but this ad has no content.
    other->show();  // nothing loaded
    h.ad->show();
    h.step();
    bool loaded = false;
    other->events.loaded = [&] { loaded = true; };
    // Loading is allowed while another ad is showing; only the screen is exclusive. The first ad
    // must still be up when this load finishes, or the second refusal would not come about.
    other->load();
    ASSERT_TRUE(h.until([&] { return loaded; }));
    other->show();  // the screen is taken
    h.step();
    // Both refusals carry the same code, so the count is what shows that each show() was turned
    // down.
    EXPECT_EQ(refused, 2);
}

TEST(AdPresenter, ClickThroughOpensTheLandingPageAndIsTracked) {
    Shown h;
    h.load(AdFormat::Interstitial);
    h.ad->show();
    h.step();
    EXPECT_TRUE(h.click("LearnMore"));
    EXPECT_EQ(h.clicked, 1);
    // The headless device remembers the address it was asked to open, which lets the test read it
    // back. On any other device the cast gives null and the test stops here.
    auto* device = dynamic_cast<HeadlessDevice*>(&h.engine.device());
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->lastOpened(), "http://127.0.0.1/landing");
    EXPECT_EQ(h.hits("click"), 1);
}

TEST(AdPresenter, BannersShowOnceLoadedHideAndGo) {
    AdHarness h;
    h.server.serve("/banner",
                   R"(<VAST version="4.0"><Ad><InLine><AdSystem>x</AdSystem><AdTitle>b</AdTitle>
      <Impression><![CDATA[)" +
                       h.server.url("/imp") + R"(]]></Impression><Creatives><Creative>
      <CompanionAds><Companion width="300" height="250"><StaticResource creativeType="image/png"><![CDATA[)" +
                       h.server.url("/media/poster.png") +
                       R"(]]></StaticResource></Companion></CompanionAds>
      </Creative></Creatives></InLine></Ad></VAST>)");
    auto client = h.client("AdMob", h.server.url("/banner"));
    auto ad = client->createAd(AdFormat::MediumRectangle, "mrec");
    // Set before loading, because a banner appears as soon as it has loaded, without a call to
    // show().
    ad->setLayout(AdPosition::Center, 300, 250);
    bool loaded = false;
    ad->events.loaded = [&] { loaded = true; };
    ad->load();
    ASSERT_TRUE(h.until([&] { return loaded; }));
    // Banners are found by network and unit. The second ad below uses the same unit and so the
    // same path, which is why the first has to be gone by then.
    auto shown = [&] {
        SceneObject* o = h.engine.findByPath("Ad Banners/AdMob mrec");
        return o && o->activeInHierarchy();
    };
    EXPECT_TRUE(shown());
    // On screen through play as well as menus, a banner is no menu: a menu holds the player's
    // view still, and its focus would let Submit open the ad.
    EXPECT_FALSE(UiNavigator::install(h.engine).menuShowing());
    h.step(3);
    ad->hide();
    // Hiding and showing take effect at once, with no frame in between.
    EXPECT_FALSE(shown());
    ad->show();
    EXPECT_TRUE(shown());
    h.step(3);
    h.sdk->waitForWorkers();
    // Coming back after hide() is not a new impression.
    EXPECT_EQ(h.server.hits("/imp"), 1);
    ad->destroy();
    h.step();
    EXPECT_EQ(h.engine.findByPath("Ad Banners/AdMob mrec"), nullptr);
    ad->show();  // a destroyed banner never comes back
    h.step();
    EXPECT_EQ(h.engine.findByPath("Ad Banners/AdMob mrec"), nullptr);

    // A banner whose owner lets go of its ad leaves the screen too.
    auto other = client->createAd(AdFormat::MediumRectangle, "mrec");
    // Still true from the first ad; left so, the wait below would end before the second one had
    // loaded.
    loaded = false;
    other->events.loaded = [&] { loaded = true; };
    other->load();
    ASSERT_TRUE(h.until([&] { return loaded; }));
    EXPECT_TRUE(shown());
    // Nothing calls destroy() this time. The presenter must not keep the ad alive itself, and it
    // clears the banner away within the next frames.
    other.reset();
    h.step(2);
    EXPECT_EQ(h.engine.findByPath("Ad Banners/AdMob mrec"), nullptr);
}

}  // namespace
