// Display helpers: frame-rate read-outs, safe-area fitting, the debug-log switch and the
// enable relays.
#include <gtest/gtest.h>

#include "FrontendFixture.h"
#include "frontend/DisableLogs.h"
#include "frontend/EnableAndDisable.h"
#include "frontend/ObjectSwitch.h"
#include "frontend/OnEnableDisable.h"
#include "frontend/SafeAera.h"
#include "frontend/ShowFps.h"
#include "frontend/fpsDisplay.h"
#include "platform/ui/Gui.h"
#include "platform/ui/TextLabel.h"

namespace heist {
namespace {

using test::FrontendTest;

// Puts the read-out and its label on one object in an empty scene. The label is wired before any
// frame runs, because the refresh routine starts on the first frame.
struct ShowFpsTest : FrontendTest {
    TextLabel* label = nullptr;
    ShowFps* fps = nullptr;
    void SetUp() override {
        start({""});
        SceneObject* o = engine.createObject("Fps");
        label = o->addComponent<TextLabel>();
        fps = o->addComponent<ShowFps>();
        fps->label = Ref<TextLabel>(label);
    }
};

TEST_F(ShowFpsTest, ShowsTheRateGreenAboveThirtyAndRedOtherwise) {
    struct Case {
        double fps;
        const char* text;
        Color color;
    };
    // The limit is strict: 31 is green, while exactly 30 is already red.
    const Case cases[] = {
        {60, "FPS :60", {0, 1, 0, 1}},
        {31, "FPS :31", {0, 1, 0, 1}},
        {30, "FPS :30", {1, 0, 0, 1}},
        {25, "FPS :25", {1, 0, 0, 1}},
    };
    // The same component runs through all the cases, so each one also has to replace the text and
    // colour left by the one before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fps);
        // One refresh cycle (0.6 s) at this rate, and a little more.
        run(0.7, 1.0 / c.fps);
        EXPECT_EQ(label->text, c.text);
        EXPECT_EQ(label->color, c.color);
    }
}

TEST_F(ShowFpsTest, RefreshesEverySixTenthsOfGameTime) {
    frames(1);  // first frame: the routine starts and waits 0.1 s
    // Emptying the label makes the next refresh visible even when it writes the same text again.
    label->setText("");
    run(0.1);
    EXPECT_EQ(label->text, "FPS :60");
    label->setText("");
    // At 60 frames a second this is 33 frames, or 0.55 s since the label was emptied. The 6 frames
    // that follow bring it to 0.65 s, past the 0.6 s period.
    run(0.55);
    EXPECT_EQ(label->text, "") << "no refresh before 0.6 s";
    run(0.1);
    EXPECT_EQ(label->text, "FPS :60");
}

TEST_F(ShowFpsTest, ReadsPauseWhileTheGameIsFrozenAndResumesAfter) {
    run(1);
    engine.setTimeScale(0);
    run(1);
    EXPECT_EQ(label->text, "Pause");
    run(5);
    EXPECT_EQ(label->text, "Pause") << "the game-time wait does not run out while frozen";
    engine.setTimeScale(1);
    // Long enough for the wait that was held up by the freeze to finish and for a whole new cycle
    // to follow.
    run(1.5);
    EXPECT_EQ(label->text, "FPS :60");
    engine.setTimeScale(0.5f);
    // At half speed 2 s of frames give only 1 s of game time, which still covers a 0.6 s cycle.
    run(2);
    EXPECT_EQ(label->text, "Pause") << "any scale but exactly 1 reads as paused";
}

// The read-out is a static function, so no engine is needed. The two ties tell the rounding apart:
// 60.5 goes down to 60 and 61.5 up to 62, where rounding halves upwards would give 61 for the
// first.
TEST(ShowFpsReadout, RoundsHalvesToEven) {
    EXPECT_EQ(ShowFps::readout(59.4f), "FPS :59");
    EXPECT_EQ(ShowFps::readout(59.6f), "FPS :60");
    EXPECT_EQ(ShowFps::readout(60.5f), "FPS :60");
    EXPECT_EQ(ShowFps::readout(61.5f), "FPS :62");
}

TEST_F(FrontendTest, FpsDisplayStripAndFontFollowTheScreenHeight) {
    start({""});
    engine.screen().resize(1920, 1080);
    auto* d = engine.createObject("Fps")->addComponent<fpsDisplay>();
    // Each frame closes a tenth of the gap, so after 180 frames the part left is 0.9 to the power
    // of 180, far below the tolerance used here.
    run(3);  // the smoothed frame time settles on the frame length
    // One label after 180 frames shows that labels from earlier frames do not pile up.
    ASSERT_EQ(Gui::labels().size(), 1u);
    const GuiLabel& l = Gui::labels()[0];
    EXPECT_EQ(l.rect.x, 0);
    EXPECT_EQ(l.rect.y, 0);
    EXPECT_EQ(l.rect.w, 1920);
    // 2160 / 100 is 21.6 and the fraction is cut off, not rounded up to 22.
    EXPECT_EQ(l.rect.h, 21) << "2 x 1080 / 100 in whole numbers";
    EXPECT_EQ(l.fontSize, 108) << "2 x 1080 / 20";
    EXPECT_EQ(l.color, Color::white());
    EXPECT_EQ(l.text, "16.7 ms (60 fps)");
    EXPECT_NEAR(d->smoothedDelta(), 1.0 / 60, 1e-4);
    EXPECT_EQ(fpsDisplay::readout(0.04f), "40.0 ms (25 fps)");
}

TEST_F(FrontendTest, FpsDisplaySmoothsTowardsTheFrameLength) {
    start({""});
    auto* d = engine.createObject("Fps")->addComponent<fpsDisplay>();
    frames(1, 0.1);
    EXPECT_NEAR(d->smoothedDelta(), 0.01, 1e-6) << "a tenth of the way from 0";
    frames(1, 0.1);
    // The second step starts from 0.01 and adds a tenth of the remaining 0.09, giving 0.019.
    EXPECT_NEAR(d->smoothedDelta(), 0.019, 1e-6);
}

TEST_F(FrontendTest, SafeAeraAnchorsThePanelToTheSafeArea) {
    struct Case {
        Screen::Rect safe;
        Vec2 min, max;
    };
    // Anchors are fractions of the screen. In the second case the left edge is 96 / 1920 = 0.05
    // and the right edge (96 + 1728) / 1920 = 0.95; in the third the same sums on the height give
    // 54 / 1080 and 1026 / 1080.
    const Case cases[] = {
        {{0, 0, 1920, 1080}, {0, 0}, {1, 1}},
        {{96, 0, 1728, 1080}, {0.05f, 0}, {0.95f, 1}},  // notch left, bar right
        {{0, 54, 1920, 972}, {0, 0.05f}, {1, 0.95f}},   // bars top and bottom
    };
    start({""});
    for (const Case& c : cases) {
        engine.screen().resize(1920, 1080);
        engine.screen().safeArea = c.safe;
        SceneObject* o = engine.createObject("Panel");
        auto* panel = o->addComponent<Panel>();
        // The panel has to be on the object first, because the fitting happens while this
        // component is being added: the anchors are checked before any frame runs.
        auto* fit = o->addComponent<SafeAera>();
        EXPECT_NEAR(panel->anchorMin.x, c.min.x, 1e-6);
        EXPECT_NEAR(panel->anchorMin.y, c.min.y, 1e-6);
        EXPECT_NEAR(panel->anchorMax.x, c.max.x, 1e-6);
        EXPECT_NEAR(panel->anchorMax.y, c.max.y, 1e-6);
        EXPECT_EQ(fit->minAnchor(), panel->anchorMin);
        // Fitted once: a later change of the safe area is not followed.
        engine.screen().safeArea = {0, 0, 10, 10};
        frames(1);
        EXPECT_NEAR(panel->anchorMax.x, c.max.x, 1e-6);
    }
}

TEST_F(FrontendTest, SafeAeraWithoutAPanelReportsIt) {
    start({""});
    // The report is expected without a frame, at the moment the component is added.
    engine.createObject("Bare")->addComponent<SafeAera>();
    EXPECT_TRUE(log.contains("SafeAera on Bare: needs a UI element"));
}

TEST_F(FrontendTest, EnableRelayRaisesItsHookThenNotesIt) {
    start({""});
    SceneObject* o = engine.createObject("Door");
    // Hidden before the relay is added, so that the first enabling happens with the listeners in
    // place. On an active object that enabling would come too early for them.
    o->setActive(false);
    auto* relay = o->addComponent<EnableAndDisable>();
    std::vector<std::string> order;
    // Each listener records how many matching log lines exist when it runs. A 0 on the first
    // enabling proves that the hook comes before the log line; the second enabling sees the 1 left
    // by the first.
    relay->OnEnableEvent.addListener(
        [&] { order.push_back("enable hook, " + std::to_string(log.count("enabled"))); });
    relay->OnDisableEvent.addListener(
        [&] { order.push_back("disable hook, " + std::to_string(log.count("disabled"))); });
    o->setActive(true);
    o->setActive(false);
    o->setActive(true);
    EXPECT_EQ(order,
              (std::vector<std::string>{"enable hook, 0", "disable hook, 0", "enable hook, 1"}));
    EXPECT_EQ(log.count("EnableAndDisable: Door enabled"), 2);
    EXPECT_EQ(log.count("EnableAndDisable: Door disabled"), 1);
    // The listeners hold this test's locals; the engine outlives them.
    relay->OnEnableEvent.removeAllListeners();
    relay->OnDisableEvent.removeAllListeners();
}

TEST_F(FrontendTest, DisableLogsSilencesTheDebugLogButNotTheTraces) {
    start({""});
    SceneObject* sw = engine.createObject("Logs");
    sw->addComponent<DisableLogs>()->ShowLogs = false;
    // The switch is set after the component is added and before this frame, which is when it takes
    // effect.
    frames(1);
    EXPECT_FALSE(Log::enabled());
    log.clear();
    SceneObject* o = engine.createObject("Relay");
    o->addComponent<EnableAndDisable>();
    // With the log on, this would write a "disabled" line, so its absence below is a real check.
    o->setActive(false);
    Log::info("any debug line");
    Log::error("any error line");
    engine.createObject("Panel")->addComponent<Panel>();
    EXPECT_FALSE(log.contains("EnableAndDisable"));
    EXPECT_FALSE(log.contains("any "));
    EXPECT_TRUE(log.contains("shows Panel")) << "traces stand for the screen, not the debug log";
    // Stays off for the run, also when the switch's own scene goes.
    engine.destroy(sw);
    frames(1);
    EXPECT_FALSE(Log::enabled());
}

TEST_F(FrontendTest, StoreViewBringsItsModelsAlongAndTakesThemAway) {
    start({""});
    SceneObject* models = engine.createObject("Models");
    models->setActive(false);
    SceneObject* view = engine.createObject("View");
    view->setActive(false);
    // Wired while both objects are hidden, so the first showing of the view already carries the
    // models with it.
    view->addComponent<OnEnableDisable>()->Guns = Ref<SceneObject>(models);
    view->setActive(true);
    EXPECT_TRUE(models->activeSelf());
    view->setActive(false);
    EXPECT_FALSE(models->activeSelf());
}

TEST_F(FrontendTest, ObjectSwitchShowsAndHidesItsTargetOrItself) {
    start({""});
    SceneObject* popup = engine.createObject("Popup");
    // With no target set the switch acts on its own object, here the popup.
    auto* own = popup->addComponent<ObjectSwitch>();
    popup->setActive(false);
    own->Show();  // works while the switch's own object is hidden
    EXPECT_TRUE(popup->activeSelf());
    auto* remote = engine.createObject("Button")->addComponent<ObjectSwitch>();
    // With a target set the switch acts on that object instead of on the button that carries it.
    remote->target = Ref<SceneObject>(popup);
    remote->Hide();
    EXPECT_FALSE(popup->activeSelf());
    remote->SetActive(true);
    EXPECT_TRUE(popup->activeSelf());
}

}  // namespace
}  // namespace heist
