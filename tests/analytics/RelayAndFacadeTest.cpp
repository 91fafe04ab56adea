/*
 * Runs the analytics relay and the ad facade inside an Engine and reads back the names they leave
 * in the event file. The fixtures build on each other: the first registers the components and adds
 * the relay to an object, the second calls that setup and adds the facade. Both components publish
 * themselves through a static instance pointer, and the SDK's directory is process-wide too, so
 * what one step sets stays in force for the next. The facade writes its own colon-separated names
 * and lets a write error reach its caller.
 */
#include <gtest/gtest.h>

#include "AnalyticsTestSupport.h"
#include "ads/AdsComponents.h"
#include "ads/AdsManager_QT.h"
#include "analytics/AnalyticsComponents.h"
#include "analytics/SendAnalyticsDetails.h"
#include "analytics/analytics.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiComponents.h"
#include "progress/SavedKeys.h"

namespace heist {
namespace {

// Members are destroyed in reverse order, so the event directory is unset and removed before the
// engine goes. The relay pointer does not own its component and is stale once the object is
// destroyed.
struct Relay : ::testing::Test {
    Engine engine;
    test::EventLog events;
    analytics* relay = nullptr;
    void SetUp() override {
        registerUiComponents();
        registerAnalyticsComponents();
        registerAdsComponents();
        relay = engine.createObject("Analytics")->addComponent<analytics>();
    }
};

TEST_F(Relay, EveryOperationSendsItsNameExactly) {
    // Supplies the number at the end of the names whose operation gets no argument here, such as
    // level_failed_Fail_6.
    engine.settings().setInt(keys::SelectedLevel, 6);
    // The first strings are method names looked up at run time, so a renamed method would still
    // compile and fail only when called. The second keep blanks as they are, and end in an
    // underscore where the second part is empty.
    const std::pair<const char*, const char*> cases[] = {
        {"Accept_PolicyPanel", "level_started_Policy_Accept_"},
        {"Yes_ExitPanel", "level_started_Exit_Yes_"},
        {"No_Exitpanel", "level_started_Exit_No_"},
        {"More_Mainmeu", "level_started_More _"},
        {"Rateus_Mainmenu", "level_started_Rate _"},
        {"show_Privacy", "level_started_Privacy Panel_"},
        {"Exitbtn_Mainmenu", "level_started_Exit _"},
        {"Playbtn_Mainmenu", "level_started_Play _"},
        {"PlayerSelectionbtn", "level_started_PlayerSelectBtn_PlayerSelection"},
        {"lvl_Backbtn", "level_started_levelBackBtn_levelSelection"},
        {"lvl_Playbtn", "level_started_levelPlayBtn_levelSelection"},
        {"lvl_Selectbtn", "level_started_LevelSelection_6"},
        {"Pauselvlbtn", "level_started_GP_Pause_Home_"},
        {"Pause_Resumebtn", "level_started_GP_Resume_"},
        {"Pasue_Restart", "level_started_GP_Pause_Restart_"},
        {"Complete_Mainmenu", "level_started_GP_Success_Home_"},
        {"Complete_Nextbtn", "level_started_CompleteNextBtn_6"},
        {"lvl_fail", "level_failed_Fail_6"},
        {"lvl_win", "level_completed_Success_6"},
        {"TimesUpLvlFail", "level_failed_TimesUp!!_6"},
        {"Loading", "Loading"},
    };
    std::vector<std::string> expected;
    for (const auto& [op, name] : cases) {
        // By name, as a button binding or a script calls it.
        EXPECT_EQ(engine.findByName("Analytics")->sendMessage(op), 1) << op;
        // Collected in call order, so the comparison after the loop also proves that each
        // operation sent exactly one event.
        expected.push_back(name);
    }
    EXPECT_EQ(events.names(), expected);
}

TEST_F(Relay, MissionSelectionKeepsTheBlankWhereAFailureLabelGetsAnUnderscore) {
    relay->MissionSelection("Night Shift");
    // With an argument the number comes from the caller; called by name above, the same operation
    // took it from the setting.
    relay->lvl_Selectbtn(3);
    EXPECT_EQ(events.names(),
              (std::vector<std::string>{"level_started_MissionSelection_Night Shift",
                                        "level_started_LevelSelection_3"}));
}

TEST_F(Relay, TheLatestRelayRegistersAndAMissingOneIsReportedOnce) {
    EXPECT_EQ(analytics::instance.get(), relay);
    auto* second = engine.createObject("Analytics2")->addComponent<analytics>();
    // The newer component takes over the static pointer while the older one still exists.
    EXPECT_EQ(analytics::instance.get(), second);
    engine.destroy(&second->object());
    engine.destroy(&relay->object());
    engine.step(1.0 / 60);
    LogCapture log;
    EXPECT_EQ(analytics::live("pause"), nullptr);
    EXPECT_EQ(analytics::live("resume"), nullptr);
    // Two lookups fail but one line is logged, and it names the first caller.
    EXPECT_EQ(log.count("no analytics relay"), 1);
    EXPECT_TRUE(log.contains("pause"));
    // A relay created later is found again, so the earlier miss is not remembered as final.
    engine.createObject("Analytics3")->addComponent<analytics>();
    EXPECT_NE(analytics::live("x"), nullptr);
}

// The base setup has to run first, because it registers the ad components that are added here.
struct Facade : Relay {
    AdsManager_QT* ads = nullptr;
    void SetUp() override {
        Relay::SetUp();
        ads = engine.createObject("Ads")->addComponent<AdsManager_QT>();
    }
};

TEST_F(Facade, IsLongLivedKeepsTheDisplayAwakeAndLogsInterstitialRequests) {
    EXPECT_EQ(AdsManager_QT::instance.get(), ads);
    EXPECT_TRUE(ads->object().persistent());
    // Only the sign is checked: a negative timeout keeps the display awake.
    EXPECT_LT(engine.device().sleepTimeout(), 0);
    LogCapture log;
    ads->CallInterstitialAd(Adspref::Menu, false);
    ads->CallInterstitialAd(Adspref::GamePause, true);
    // Both requests count, whatever their second argument is.
    EXPECT_EQ(ads->interstitialRequests(), 2);
    EXPECT_TRUE(log.contains("interstitial requested at placement Menu"));
    EXPECT_TRUE(log.contains("interstitial requested at placement GamePause"));
}

TEST_F(Facade, AnalyticsEntriesSendTheirOwnSchemeAndLetFailuresThrough) {
    LogCapture log;
    // The single-argument form passes its text on unchanged, blank included.
    ads->SendAnalytics("Shop Open");
    ads->SendAnalytics("RewardedAd", "MainMenu", "Get Coins");  // records nothing
    ads->LevelStart("Vault", "9");
    // The 12.5 does not appear in the event name, which holds just the level, the number and the
    // state.
    ads->LevelComplete("Vault", 12.5f, "9");
    ads->LevelFail("Vault", "Caught", "9");
    EXPECT_EQ(events.names(),
              (std::vector<std::string>{"Shop Open", "Vault:9:Started", "Vault:9:Completed",
                                        "Vault:9:Failed:Caught"}));
    EXPECT_TRUE(log.lines().empty());
    // Comes after the names were read, because it removes the event file.
    events.breakSink();
    EXPECT_THROW(ads->LevelStart("Vault", "9"), AnalyticsSdkError);
}

TEST_F(Facade, ReadinessCheckOnTheFirstFrameLogsTheOutcome) {
    struct Case {
        bool sinkUsable;
        std::vector<std::string> lines;
    };
    // The unusable sink comes last, since the directory set for it stays in place until the
    // fixture is torn down.
    const Case cases[] = {
        {true, {"Analytics: the analytics service is ready"}},
        {false,
         {"Analytics: the analytics service cannot be used",
          "Analytics: could not resolve all dependencies: UnavailableInvalid"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sinkUsable);
        // A separate engine gives each case a new facade. The fixture's own engine is not stepped
        // here, so its facade adds no lines.
        Engine e;
        if (!c.sinkUsable) AnalyticsSdk::instance().setDirectory((events.dir / "nowhere").string());
        LogCapture log;
        e.createObject("Ads")->addComponent<AdsManager_QT>();
        std::vector<std::string> seen;
        EXPECT_FALSE(log.contains("Analytics:"))
            << "the answer is read on a frame, not at creation";
        // Goes past the first frame to show that the outcome is logged once and not repeated.
        for (int i = 0; i < 3; ++i) {
            e.step(1.0 / 60);
            // The capture returns all its lines each time, so without clearing, a later frame
            // would add the same ones again.
            seen.clear();
            for (const auto& l : log.lines())
                if (l.text.rfind("Analytics:", 0) == 0) {
                    // The ready line is logged at error level as well.
                    EXPECT_EQ(l.level, LogLevel::Error);
                    seen.push_back(l.text);
                }
        }
        EXPECT_EQ(seen, c.lines);
    }
}

TEST_F(Facade, ButtonReporterForwardsClicksToTheFacadeWhichRecordsNothing) {
    auto* o = engine.createObject("GetCoins");
    auto* button = o->addComponent<UiButton>();
    auto* reporter = o->addComponent<SendAnalyticsDetails>();
    EXPECT_EQ(reporter->SceneName, "MainMenu");
    EXPECT_EQ(reporter->ReasonForCallingAd, "Get Coins");
    engine.step(1.0 / 60);
    LogCapture log;
    EXPECT_TRUE(button->click());
    EXPECT_EQ(button->onClick.listenerCount(), 1u);
    EXPECT_TRUE(events.lines().empty());
    // An empty event file would also result if no facade had been found; this rules that out.
    EXPECT_FALSE(log.contains("no ad facade"));
}

}  // namespace
}  // namespace heist
