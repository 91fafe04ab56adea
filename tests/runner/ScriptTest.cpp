/*
 * Checks timed scripts from text to effect: Script::parse turns lines into actions or an error,
 * and runHeadless or Script::execute applies them to an engine. Component types must be registered
 * before parsing, because call lines are checked against the registry at that point. Counter is
 * the shared probe, recording what calls and clicks did and at which run time. The tests rest on
 * two clocks: actions follow real time, while timescale affects game time alone. The last test
 * covers the log line format and needs no engine.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/runner/HeadlessRunner.h"
#include "platform/runner/Script.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiComponents.h"

namespace heist::test {
namespace {

// A call target whose two operations differ in shape: Add needs an int and Mark takes nothing, so
// the parser's argument checks can be tried both ways.
class Counter : public ScriptComponent {
public:
    int value = 0;
    std::vector<double> runTimes;
    void Add(int n) { value += n; }
    // Stores real time, not game time, so a call made during a pause still shows when it ran.
    void Mark() { runTimes.push_back(engine().time().realTime); }
    static void reflect(TypeBuilder<Counter>& t) {
        t.op("Add", &Counter::Add).op("Mark", &Counter::Mark);
    }
};

struct Scripts : ::testing::Test {
    // Runs once before the first test of the suite. The registry is global and outlives each
    // fixture, whereas the engine below is made anew for every test.
    static void SetUpTestSuite() {
        registerUiComponents();
        TypeRegistry::global().add<Counter>("Counter");
    }
    Engine engine;
};

TEST_F(Scripts, BadLinesAreRejectedWithTheirLineNumber) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"soon click A", "s.txt:1: expected a time"},
        {"# comment\n\n1 dance", "s.txt:3: unknown action 'dance'"},
        {"1 click", "s.txt:1: click needs an object path"},
        {"1 call A Nope.op", "unknown component type 'Nope'"},
        {"1 call A Counter.Fly", "Counter has no operation 'Fly'"},
        {"1 call A Counter.Add", "takes a int argument"},
        {"1 call A Counter.Add many", "got 'many'"},
        {"1 call A Counter.Mark 3", "takes no argument"},
        {"1 set Coins long 5", "type must be int, float or string"},
        {"1 set Coins int 5.5", "'5.5' is not a valid int"},
        {"1 timescale -1", "timescale needs a number from 0 to 100"},
        {"-2 quit", "expected a time"},
        // Numbers that would poison or stall the clock, or wrap into another value.
        {"nan quit", "s.txt:1: expected a time in seconds, got 'nan'"},
        {"inf quit", "expected a time"},
        {"1e400 quit", "expected a time"},
        {"0.5 timescale nan", "timescale needs a number from 0 to 100, got 'nan'"},
        {"0.5 timescale inf", "timescale needs a number"},
        {"0.5 timescale 1e30", "timescale needs a number"},
        {"1 axis Horizontal nan", "axis needs"},
        {"1 tap inf 3", "tap needs"},
        {"1 set Vol float nan", "'nan' is not a valid float"},
        {"1 set Vol float 1e39", "'1e39' is not a valid float"},
        {"1 set Coins int 4294967298", "'4294967298' is not a valid int"},
        {"1 call A Counter.Add 4294967298", "got '4294967298'"},
        {"1 load 4294967298", "s.txt:1: load: scene number 4294967298 is out of range"},
        // Words after a complete action.
        {"1 quit now", "s.txt:1: unexpected 'now' after the quit action"},
        {"1 timescale 1 please", "unexpected 'please' after the timescale action"},
        {"1 load 2 now", "unexpected 'now' after the load action"},
        {"1 button Fire down hard", "unexpected 'hard'"},
        {"1 axis Horizontal 1 2", "unexpected '2'"},
        {"1 call A Counter.Mark now", "takes no argument"},
        {"1 call A Counter.Add 5 more", "got '5 more'"},
    };
    for (const Case& c : cases) {
        std::string error;
        // No engine is involved: each of these mistakes has to be found while parsing, before any
        // action could run.
        EXPECT_FALSE(Script::parse(c.text, "s.txt", error)) << c.text;
        // A substring match, so a case may give just the telling part of the message, with or
        // without the file and line prefix.
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " -> " << error;
    }
}

TEST_F(Scripts, ActionsRunAtTheirRunTimeEvenWhileThePauseHoldsGameTime) {
    SceneObject* o = engine.createObject("Panel Root");
    auto* counter = o->addComponent<Counter>();
    SceneObject* b = engine.createObject("Play Button", o);
    auto* button = b->addComponent<UiButton>();
    // The listener adds 100 and the scripted call adds 2, so the final 102 proves that both
    // arrived, once each.
    button->onClick.addListener([counter] { counter->Add(100); });
    std::string error;
    // Game time stops at 0.5 while later actions keep coming due on real time. The "*" target
    // reaches Counter components wherever they are; there is one here, hence a single recorded
    // time.
    auto script = Script::parse(
        "0.5 timescale 0\n"
        "1.0 call Panel Root Counter.Add 2\n"
        "1.0 click Panel Root/Play Button\n"
        "1.5 call * Counter.Mark\n"
        "1.5 set Coins int 42\n"
        "2.0 quit\n",
        "s", error);
    ASSERT_TRUE(script) << error;
    RunLimits limits;
    // Frames are 0.1 s long, so 0.5 s is five frames and the quit at 2.0 s comes after twenty. The
    // 10 s limit lies far beyond that and would show as a real time of 10 if quit were ignored.
    limits.fps = 10;
    limits.seconds = 10;
    // The script is passed by pointer and stays owned by this test, so it must outlive the run.
    int code = runHeadless(engine, limits, &*script);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(counter->value, 102);
    ASSERT_EQ(counter->runTimes.size(), 1u);
    EXPECT_NEAR(counter->runTimes[0], 1.5, 1e-6) << "run time counts frames, paused or not";
    // Near rather than equal, since repeated steps of 0.1 do not add up exactly in binary.
    EXPECT_NEAR(engine.time().gameTime, 0.5, 1e-6);
    EXPECT_EQ(engine.settings().getInt("Coins"), 42);
    EXPECT_NEAR(engine.time().realTime, 2.0, 1e-6) << "quit ends the run";
}

TEST_F(Scripts, ClicksOnHiddenOrDisabledButtonsAreRefused) {
    SceneObject* b = engine.createObject("B");
    auto* button = b->addComponent<UiButton>();
    int clicks = 0;
    button->onClick.addListener([&] { ++clicks; });
    LogCapture log;
    // Built by hand to skip the parser; line and the "s" argument together give the "s:4:" prefix
    // in the log.
    ScriptAction a;
    a.kind = ScriptAction::Kind::Click;
    a.target = "B";
    a.line = 4;
    // One obstacle at a time: the button is showing but not interactable here, then interactable
    // but hidden below, so each refusal has a single possible reason.
    button->interactable = false;
    Script::execute(engine, a, "s");
    EXPECT_TRUE(log.contains("s:4: click on 'B' refused: it is not interactable"));
    button->interactable = true;
    b->setActive(false);
    Script::execute(engine, a, "s");
    // The capture still holds the first refusal, but its wording differs, so this can be met only
    // by the second click.
    EXPECT_TRUE(log.contains("refused: it is not showing"));
    b->setActive(true);
    Script::execute(engine, a, "s");
    // The two refused clicks must not have reached the listener; the third, with both obstacles
    // removed, does.
    EXPECT_EQ(clicks, 1);
}

TEST(LogLine, CarriesGameTimeLevelAndTheTextVerbatim) {
    // Time is rounded to three decimals and right-aligned in nine columns, so 12.3456 becomes
    // three spaces and "12.346". The level is padded to ten columns: "info" is followed by six
    // spaces.
    EXPECT_EQ(formatLogLine(12.3456, "info", "hhkahlha"), "[   12.346] info      hhkahlha");
    // "error" takes five spaces of padding; the sixth is the text's own leading space. The "%" has
    // to come through unchanged, so the text must not be used as a format string.
    EXPECT_EQ(formatLogLine(0, "error", " MM : SS %"), "[    0.000] error      MM : SS %");
}

}  // namespace
}  // namespace heist::test
