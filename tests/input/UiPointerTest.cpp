/*
 * Checks when a pointer gesture over two canvas buttons counts as a click. The fixture builds the
 * buttons on a real engine; tests set the pointer's position and button state, step the engine,
 * then read the click counters and what the pointer reports as hovered or pressed. Some call
 * clickAt instead, which needs neither input nor a step.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/input/UiPointer.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiComponents.h"

namespace heist::test {
namespace {

struct Pointer : ::testing::Test {
    static void SetUpTestSuite() { registerUiComponents(); }
    void SetUp() override {
        SceneObject* c = engine.createObject("Canvas");
        c->addComponent<Canvas>();
        play = engine.createObject("Play", c)->addComponent<UiButton>();
        play->setCentered({0.25f, 0.5f}, {200, 100});
        play->onClick.addListener([this] { ++playClicks; });
        quit = engine.createObject("Quit", c)->addComponent<UiButton>();
        quit->setCentered({0.75f, 0.5f}, {200, 100});
        quit->onClick.addListener([this] { ++quitClicks; });
        ptr = &UiPointer::install(engine);
    }
    void frame(Vec2 p, bool down) {
        engine.input().setPointer(p, down);
        engine.step(1.0 / 60);
    }
    Engine engine;
    UiButton* play = nullptr;
    UiButton* quit = nullptr;
    UiPointer* ptr = nullptr;
    int playClicks = 0, quitClicks = 0;
    // Pixel positions that match the buttons' fractional centres on a 1280 by 720 screen: 0.25 ×
    // 1280 = 320 and 0.5 × 720 = 360. Move a button and its point must move too.
    const Vec2 onPlay{320, 360}, onQuit{960, 360}, nowhere{640, 50};
};

TEST_F(Pointer, PressAndReleaseOnTheSameButtonClicksOnce) {
    frame(onPlay, false);
    EXPECT_EQ(ptr->hovered(), play);
    frame(onPlay, true);
    EXPECT_EQ(ptr->pressed(), play);
    EXPECT_EQ(playClicks, 0) << "the click lands on release";
    frame(onPlay, true);
    frame(onPlay, false);
    EXPECT_EQ(playClicks, 1);
    EXPECT_EQ(ptr->pressed(), nullptr);
    frame(onPlay, false);
    EXPECT_EQ(playClicks, 1);
}

TEST_F(Pointer, APressAndReleaseWithinOneFrameClick) {
    engine.input().setPointer(onPlay, true);
    engine.input().setPointer(onPlay, false);
    engine.step(1.0 / 60);
    EXPECT_EQ(playClicks, 1);
    engine.input().setPointer(onPlay, true);
    engine.input().setPointer(onQuit, false);  // slid off within the frame
    engine.step(1.0 / 60);
    // The total is still the 1 from the first click, so neither the button pressed nor the one
    // released on gained a click.
    EXPECT_EQ(playClicks + quitClicks, 1);
}

TEST_F(Pointer, SlidingOffOrOntoAButtonDoesNotClick) {
    frame(onPlay, true);
    frame(onQuit, false);
    frame(nowhere, true);
    frame(onQuit, false);
    EXPECT_EQ(playClicks + quitClicks, 0);
}

TEST_F(Pointer, RefusingButtonsDoNotRunTheirListeners) {
    play->interactable = false;
    frame(onPlay, true);
    frame(onPlay, false);
    EXPECT_EQ(playClicks, 0);
    EXPECT_EQ(ptr->clicks(), 0);
    std::string why;
    EXPECT_FALSE(ptr->clickAt(onPlay, &why));
    EXPECT_EQ(why, "it is not interactable");
    EXPECT_FALSE(ptr->clickAt(nowhere, &why));
    EXPECT_NE(why.find("no button"), std::string::npos);
}

TEST_F(Pointer, AClickAtAScreenPositionReachesTheButtonThere) {
    EXPECT_TRUE(ptr->clickAt(onQuit));
    EXPECT_EQ(quitClicks, 1);
    EXPECT_EQ(playClicks, 0);
    // No step runs between the resize and clickAt, so the new layout must already count. Doubling
    // gives (640, 720), again a quarter across and halfway down.
    engine.screen().resize(2560, 1440);  // positions follow the layout
    EXPECT_TRUE(ptr->clickAt(onPlay * 2.f));
    EXPECT_EQ(playClicks, 1);
}

TEST_F(Pointer, AButtonDestroyedWhilePressedIsForgotten) {
    frame(onPlay, true);
    engine.destroy(&play->object());
    // `play` dangles once its object is destroyed, so from here the test only compares against
    // nullptr.
    frame(onPlay, true);
    frame(onPlay, false);
    EXPECT_EQ(playClicks, 0);
    EXPECT_EQ(ptr->pressed(), nullptr);
}

}  // namespace
}  // namespace heist::test
