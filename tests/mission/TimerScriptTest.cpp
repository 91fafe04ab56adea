/*
 * Checks the mission countdown inside a full gameplay scene: the read-out's format, its pace, the
 * warning colour, pausing and the failure at zero. The scene tests build a MissionRun, let its
 * first two frames activate the mission and arm the timer, then step on and compare the timer's
 * time with the label. In a frame the label is written before the time is subtracted, so the text
 * trails the field by one step.
 */
#include <gtest/gtest.h>

#include "MissionScene.h"

namespace heist::test {
namespace {

TEST(TimerReadout, WholeMinutesAndSecondsWithTwoDigits) {
    // Fractions are cut, not rounded: 119.6 is one minute and 59.6 seconds, shown as 59. Minutes
    // may grow past two digits, as 6000 s shows.
    const std::pair<float, const char*> cases[] = {
        {754.2f, " 12 : 34"}, {119.6f, " 01 : 59"},  {59.4f, " 00 : 59"}, {0.6f, " 00 : 00"},
        {600.f, " 10 : 00"},  {6000.f, " 100 : 00"}, {15.f, " 00 : 15"},
    };
    for (const auto& [seconds, expected] : cases)
        EXPECT_EQ(TimerScript::readout(seconds), expected) << seconds;
}

// The mission's model arms the timer on the mission's first frame; its read-out follows.
TEST(Timer, CountsDownInGameTimeAndShowsTheValueBeforeTheFramesSubtraction) {
    MissionRun run({}, [](SettingsStore& s) { s.setInt(keys::SelectedLevel, 2); });
    run.frame();  // controller's first frame: mission 2 activated
    run.frame();  // mission's first frame: time set, countdown started (one subtraction)
    TimerScript* t = run.timer(2);
    ASSERT_NE(t, nullptr);
    EXPECT_NEAR(t->time, 300 - 1.0 / 60, 1e-3);
    EXPECT_EQ(t->timerText.get(), run.at("Canvas/Timer")->getComponent<TextLabel>());
    run.run(60);
    EXPECT_NEAR(t->time, 240 - 1.0 / 60, 0.02);
    // The field is already just under 240, but the label was written before the last subtraction
    // and so still shows four full minutes.
    EXPECT_EQ(run.text("Canvas/Timer"), " 04 : 00");
}

// A step spans at least 0.01 s of game time, so above 100 frames per second it covers several
// frames; the clock must still lose exactly the time played.
TEST(Timer, LosesTheTimePlayedWhateverTheFrameRate) {
    for (double fps : {30.0, 60.0, 144.0, 200.0, 500.0}) {
        SCOPED_TRACE(fps);
        MissionRun run;
        run.run(1);
        TimerScript* t = run.timer(0);
        ASSERT_NE(t, nullptr);
        const float before = t->time;
        // At 500 frames per second a frame lasts 0.002 s, so one 0.01 s step spans five frames.
        // The tolerance below covers a step still unfinished at either end.
        for (int i = 0; i < static_cast<int>(10 * fps); ++i) run.engine.step(1.0 / fps);
        EXPECT_NEAR(before - t->time, 10.0, 0.03);
    }
}

TEST(Timer, TurnsRedJustBelowFifteenSecondsAndStaysRed) {
    MissionRun run;
    run.run(1);
    TimerScript* t = run.timer(0);
    auto* label = run.at("Canvas/Timer")->getComponent<TextLabel>();
    const Color scene{0, 1, 0, 1};
    // The limit is strict: exactly 15 keeps the scene's colour, and only the next frame, which
    // sees about 14.98, turns the label red.
    t->time = 15.0f;  // shown as it stands on the next step
    run.frame();
    EXPECT_EQ(label->getText(), " 00 : 15");
    EXPECT_EQ(label->color, scene);
    run.frame();
    EXPECT_LT(t->time, 15.0f);
    EXPECT_EQ(label->color, TimerScript::kWarningColor);
    t->time = 100;
    run.run(1);
    // The last of the 60 frames writes 100 - 59/60, about 99.02, hence 1 minute 39.
    EXPECT_EQ(label->getText(), " 01 : 39");
    EXPECT_EQ(label->color, TimerScript::kWarningColor) << "nothing sets the colour back";
}

TEST(Timer, PausedTheCountdownAndItsReadoutStandStill) {
    MissionRun run;
    run.run(5);
    run.controller().pauseGameDialoug();
    TimerScript* t = run.timer(0);
    float left = t->time;
    std::string shown = run.text("Canvas/Timer");
    // Ten seconds of frames still run here; only game time stands still, so the values must match
    // exactly.
    run.run(10);
    EXPECT_EQ(t->time, left);
    EXPECT_EQ(run.text("Canvas/Timer"), shown);
    run.controller().resumeGameplay();
    run.run(2);
    EXPECT_NEAR(t->time, left - 2, 0.05);
}

TEST(Timer, TimeUpReportsOneFailureDeactivatesTheTimerAndLogs) {
    SceneOptions o;
    o.missions[0].time = 2;
    MissionRun run(o);
    ASSERT_TRUE(run.runUntil([&] { return run.log.contains("hhkahlha"); }, 5));
    TimerScript* t = run.timer(0);
    EXPECT_TRUE(t->stopTimer);
    // With its object inactive the timer gets no more updates, which is why five further seconds
    // leave both counts at 1.
    EXPECT_FALSE(t->object().activeSelf());
    EXPECT_EQ(run.log.count("Analytics: level_failed_Fail_0"), 1);
    run.run(5);
    EXPECT_EQ(run.log.count("hhkahlha"), 1);
    EXPECT_EQ(run.log.count("level_failed_"), 1);
    EXPECT_TRUE(run.showing("Canvas/Failed"));
}

TEST(Timer, AMissionWithNoTimeFailsAtOnce) {
    SceneOptions o;
    o.missions[0].time = 0;
    MissionRun run(o);
    // The first frame activates the mission; the second arms the timer with 0 and fails it before
    // a read-out is written.
    run.frame();
    run.frame();
    EXPECT_TRUE(run.log.contains("hhkahlha"));
    EXPECT_EQ(run.textsOf("Canvas/Timer"), std::vector<std::string>{})
        << "no read-out before the failure";
}

}  // namespace
}  // namespace heist::test
