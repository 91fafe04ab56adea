/*
 * Tests the typing of dialog lines on a small panel built by hand, without the mission scene. The
 * fixture wires the panel to a source label and a target label; open() gets the first activation
 * out of the way, after which ShowDlgBar starts a line and stepped frames reveal it one character
 * per wait.
 */
#include <gtest/gtest.h>

#include "MissionScene.h"

namespace heist::test {
namespace {

struct Typing : ::testing::Test {
    // Declared before the engine, so it also captures what the engine logs while it is built and
    // destroyed.
    LogCapture quiet;
    Engine engine;
    TextLabel* source = nullptr;
    TextLabel* shown = nullptr;
    SceneObject* panel = nullptr;
    TypingText* typing = nullptr;
    void SetUp() override {
        registerEverything();
        panel = engine.createObject("Dialog");
        // Kept inactive while the component is added and wired, so typing cannot start before both
        // labels are set.
        panel->setActive(false);
        shown = engine.createObject("Text", panel)->addComponent<TextLabel>();
        source = engine.createObject("Source")->addComponent<TextLabel>();
        typing = panel->addComponent<TypingText>();
        typing->DlgBar_Text = Ref<TextLabel>(shown);
        typing->obj = Ref<TextLabel>(source);
    }
    void frame() { engine.step(1.0 / 60); }
    /// Shows the panel and lets the typing of the (empty) source line finish: its first frame
    /// starts it, the next frame ends its one wait.
    void open() {
        // Activation itself types the source line; finishing that empty line first keeps it from
        // mixing with the line a test passes to ShowDlgBar.
        panel->setActive(true);
        frame();
        frame();
        ASSERT_FALSE(typing->isTyping());
    }
};

TEST_F(Typing, ALineOfNCharactersTakesNPlusOneWaits) {
    open();
    typing->TimePause = 1;  // one game second per wait
    typing->ShowDlgBar("Hello");
    EXPECT_EQ(shown->getText(), "H") << "the first character shows at once";
    // "H" is there from the start, four waits add the rest, the fifth changes nothing and the
    // sixth ends the typing: 5 + 1 waits.
    const char* afterWait[] = {"He", "Hel", "Hell", "Hello", "Hello"};
    for (int wait = 1; wait <= 5; ++wait) {
        for (int f = 0; f < 60; ++f) frame();
        EXPECT_EQ(shown->getText(), afterWait[wait - 1]) << "after wait " << wait;
        EXPECT_TRUE(typing->isTyping()) << "after wait " << wait;
    }
    for (int f = 0; f < 60; ++f) frame();
    EXPECT_FALSE(typing->isTyping()) << "ends after the sixth wait";
    EXPECT_EQ(shown->getText(), "Hello");
}

TEST_F(Typing, ThePanelTypesTheSourceAsWrittenInTheFrameOfItsActivation) {
    source->setText("old");
    panel->setActive(true);
    // The source is read in the panel's first frame, not at activation, so "old" must not appear.
    source->setText("Break in.");  // same frame, after the activation
    for (int f = 0; f < 20; ++f) frame();
    EXPECT_EQ(shown->getText(), "Break in.");
    EXPECT_TRUE(shown->enabled());
}

TEST_F(Typing, OpeningWhilePausedRestoresTheTimeScale) {
    open();
    engine.setTimeScale(0);
    typing->ShowDlgBar("Go");
    // Waits run on game time, so at scale 0 the line would stay at "G".
    EXPECT_EQ(engine.timeScale(), 1);
    frame();
    frame();
    EXPECT_EQ(shown->getText(), "Go");
}

TEST_F(Typing, MultiByteCharactersAreNeverSplitAndAnEmptyLineClears) {
    open();
    // In UTF-8 é takes two bytes and ☕ three, so stepping by bytes would add broken texts to the
    // list of six.
    typing->ShowDlgBar("Café ☕");
    std::vector<std::string> seen{shown->getText()};
    while (typing->isTyping()) {
        frame();
        if (seen.back() != shown->getText()) seen.push_back(shown->getText());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"C", "Ca", "Caf", "Café", "Café ", "Café ☕"}));
    typing->ShowDlgBar("");
    EXPECT_EQ(shown->getText(), "");
    // An empty line still has its one wait, N + 1 with N = 0.
    frame();
    frame();
    EXPECT_FALSE(typing->isTyping());
}

TEST_F(Typing, WithoutASourceLabelItSaysSoInsteadOfCrashing) {
    // Undoes the reference made in SetUp, leaving the component with no line to type.
    typing->obj = nullptr;
    LogCapture log;
    panel->setActive(true);
    frame();
    EXPECT_TRUE(log.contains("TypingText on Dialog: no source label"));
}

}  // namespace
}  // namespace heist::test
