/*
 * Tests the UI model through its results: screen rectangles, log lines for what shows and changes,
 * button clicks and immediate-mode labels. Component registration runs once for the suite, then
 * each test gets its own engine with one canvas and builds its objects under it.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/ui/Gui.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiComponents.h"

namespace heist::test {
namespace {

struct Ui : ::testing::Test {
    static void SetUpTestSuite() { registerUiComponents(); }
    Engine engine;
    // Relies on declaration order: the engine must exist before the object, and the object before
    // its canvas component.
    SceneObject* canvasObj = engine.createObject("Canvas");
    Canvas* canvas = canvasObj->addComponent<Canvas>();
};

TEST_F(Ui, AnchorsAndOffsetsScaleWithTheCanvas) {
    engine.screen().resize(2560, 1440);  // twice the reference resolution
    SceneObject* panelObj = engine.createObject("Panel", canvasObj);
    auto* panel = panelObj->addComponent<Panel>();
    panel->anchorMin = {0.5f, 0.5f};
    panel->anchorMax = {0.5f, 0.5f};
    panel->offsetMin = {-100, -50};
    panel->offsetMax = {100, 50};
    // Offsets double with the canvas while anchors are fractions of it: x is 0.5 * 2560 - 100 * 2
    // = 1080, and the width is (100 + 100) * 2 = 400.
    UiRect r = panel->screenRect();
    EXPECT_FLOAT_EQ(r.x, 1280 - 200);
    EXPECT_FLOAT_EQ(r.w, 400);
    EXPECT_FLOAT_EQ(r.h, 200);

    SceneObject* labelObj = engine.createObject("Label", panelObj);
    auto* label = labelObj->addComponent<TextLabel>();
    label->anchorMin = {0, 0};
    label->anchorMax = {1, 0.5f};
    // The label's anchors are fractions of the panel's rectangle, which is already scaled: full
    // width stays 400, and half the height is 100.
    UiRect lr = label->screenRect();
    EXPECT_FLOAT_EQ(lr.x, r.x);
    EXPECT_FLOAT_EQ(lr.w, r.w);
    EXPECT_FLOAT_EQ(lr.h, r.h / 2);
    EXPECT_TRUE(lr.contains({lr.x + 1, lr.y + 1}));
}

TEST_F(Ui, VisiblePanelsAndLabelChangesAreReported) {
    LogCapture log;
    SceneObject* p = engine.createObject("Pause", canvasObj);
    p->setActive(false);
    p->addComponent<Panel>();
    auto* label = engine.createObject("Title", p)->addComponent<TextLabel>();
    label->setText("hidden");
    EXPECT_FALSE(log.contains("hidden")) << "a hidden label shows nothing";
    // Showing the parent reports the text set while hidden, so the log tells what became visible,
    // not when it was assigned.
    p->setActive(true);
    EXPECT_TRUE(log.contains("shows Canvas/Pause"));
    EXPECT_TRUE(log.contains("text Canvas/Pause/Title = \"hidden\""));
    label->setText(" 04 : 59");
    EXPECT_TRUE(log.contains("text Canvas/Pause/Title = \" 04 : 59\""));
    label->setText(" 04 : 59");
    EXPECT_EQ(log.count(" 04 : 59"), 1) << "rewriting the same text is not a change";
    p->setActive(false);
    EXPECT_TRUE(log.contains("hides Canvas/Pause"));
}

TEST_F(Ui, ButtonsRunListenersOnlyWhenShowingAndInteractable) {
    auto* b = engine.createObject("Play", canvasObj)->addComponent<UiButton>();
    int clicks = 0;
    b->onClick.addListener([&] { ++clicks; });
    EXPECT_TRUE(b->click());
    b->setInteractable(false);
    std::string why;
    EXPECT_FALSE(b->click(&why));
    EXPECT_EQ(why, "it is not interactable");
    b->setInteractable(true);
    // The button itself stays active and interactable; a hidden ancestor alone must block the
    // click.
    canvasObj->setActive(false);
    EXPECT_FALSE(b->click(&why));
    // Only the first click ran the listener; both refused ones left the count alone.
    EXPECT_EQ(clicks, 1);
}

TEST_F(Ui, ImmediateLabelsLastOneFrame) {
    struct Fps : ScriptComponent {
        void onGui() override { Gui::label({10, 10, 100, 20}, "60 FPS"); }
    };
    installUi(engine);
    engine.createObject("F")->addComponent<Fps>();
    engine.step(1.0 / 60);
    // Each frame adds the label again, so without clearing between frames two steps would leave
    // two labels rather than one.
    engine.step(1.0 / 60);
    ASSERT_EQ(Gui::labels().size(), 1u);
    EXPECT_EQ(Gui::labels()[0].text, "60 FPS");
}

}  // namespace
}  // namespace heist::test
