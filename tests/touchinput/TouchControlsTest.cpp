// The on-screen controls write the input overlay: they add to the other sources of the same
// names instead of fighting them.
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/touchinput/TouchControls.h"
#include "platform/touchinput/TouchInput.h"
#include "platform/ui/UiComponents.h"
#include "platform/ui/UiGroup.h"

namespace heist::test {
namespace {

/// Counts the presses and releases of "Jump" the game sees during its frames.
class JumpProbe : public ScriptComponent {
public:
    int downs = 0, ups = 0;
    void onUpdate() override {
        downs += engine().input().buttonDown("Jump") ? 1 : 0;
        ups += engine().input().buttonUp("Jump") ? 1 : 0;
    }
};

class Touch : public ::testing::Test {
public:
    Touch() {
        engine.screen().resize(1280, 720);
        TouchInput::install(engine);
        canvas = engine.createObject("Canvas");
        canvas->addComponent<Canvas>();
        SceneObject* s = engine.createObject("Stick", canvas);
        stick = s->addComponent<TouchStick>();
        stick->setCentered(Vec2(0.2f, 0.3f), Vec2(200, 200));  // centre at (256, 216)
        SceneObject* b = engine.createObject("Jump", canvas);
        button = b->addComponent<TouchButton>();
        button->button = "Jump";
        button->setCentered(Vec2(0.9f, 0.3f), Vec2(100, 100));  // centre at (1152, 216)
        SceneObject* l = engine.createObject("Look", canvas);
        look = l->addComponent<TouchLookArea>();
        look->anchorMin = Vec2(0.5f, 0);
        look->anchorMax = Vec2(1, 1);
        probe = engine.createObject("Probe")->addComponent<JumpProbe>();
        frame();
    }
    void frame() { engine.step(1.0 / 60); }
    void pointer(Vec2 p, bool down) { engine.input().setPointer(p, down); }

    Engine engine;
    SceneObject* canvas = nullptr;
    TouchStick* stick = nullptr;
    TouchButton* button = nullptr;
    TouchLookArea* look = nullptr;
    JumpProbe* probe = nullptr;
};

TEST_F(Touch, TheStickDrivesTheMoveAxesWhileHeldAndLetsGoOnRelease) {
    pointer(Vec2(256, 216), true);
    frame();
    pointer(Vec2(256 + 200, 216 + 45), true);  // past full travel to the right, a little up
    frame();
    Input& in = engine.input();
    EXPECT_NEAR(in.axis("Horizontal"), 0.97f, 0.01f);
    EXPECT_NEAR(in.axis("Vertical"), 0.22f, 0.01f);
    EXPECT_LE(glm::length(stick->value), 1.0001f) << "full travel at the rim";
    pointer(Vec2(456, 261), false);
    frame();
    EXPECT_EQ(in.axis("Horizontal"), 0);
    EXPECT_EQ(in.axis("Vertical"), 0);
}

TEST_F(Touch, TheOverlayReadsWhicheverSourceIsPushedFurther) {
    Input& in = engine.input();
    in.setAxis("Vertical", 0.5f);  // a script, a key
    pointer(Vec2(256, 216), true);
    frame();
    pointer(Vec2(256, 216 + 18), true);  // the stick a fifth of the way up
    frame();
    EXPECT_FLOAT_EQ(in.axis("Vertical"), 0.5f);
    pointer(Vec2(256, 216 - 90), true);  // full travel down
    frame();
    EXPECT_FLOAT_EQ(in.axis("Vertical"), -1);
}

TEST_F(Touch, AButtonIsHeldWhileTouchedAndOnePressIsOnePressWhoeverHoldsIt) {
    Input& in = engine.input();
    pointer(Vec2(1152, 216), true);
    frame();
    EXPECT_TRUE(in.button("Jump"));
    frame();
    EXPECT_EQ(probe->downs, 1);
    // The key goes down too while the finger holds: no second press; the key's release
    // while the finger holds releases nothing.
    in.setButton("Jump", true);
    frame();
    in.setButton("Jump", false);
    frame();
    EXPECT_EQ(probe->downs, 1);
    EXPECT_EQ(probe->ups, 0);
    EXPECT_TRUE(in.button("Jump"));
    pointer(Vec2(1152, 216), false);
    frame();
    EXPECT_FALSE(in.button("Jump"));
    EXPECT_EQ(probe->ups, 1);
}

TEST_F(Touch, ATapWithinOneFrameStillPresses) {
    pointer(Vec2(1152, 216), true);
    pointer(Vec2(1152, 216), false);
    frame();
    EXPECT_EQ(probe->downs, 1);
    EXPECT_FALSE(engine.input().button("Jump"));
}

TEST_F(Touch, TheLookAreaTurnsDragsIntoLookAxesAndButtonsOnItComeFirst) {
    Input& in = engine.input();
    pointer(Vec2(900, 400), true);
    frame();
    pointer(Vec2(920, 390), true);
    frame();
    EXPECT_NEAR(in.axis("Mouse X"), 20 / 1.f * look->sensitivity, 1e-4f);
    EXPECT_NEAR(in.axis("Mouse Y"), -10 * look->sensitivity, 1e-4f);
    frame();
    EXPECT_EQ(in.axis("Mouse X"), 0) << "a finger held still does not turn";
    pointer(Vec2(920, 390), false);
    frame();
    // The Jump button lies inside the look area: it takes its own touches.
    pointer(Vec2(1152, 216), true);
    frame();
    pointer(Vec2(1160, 230), true);
    frame();
    EXPECT_TRUE(in.button("Jump"));
    EXPECT_EQ(in.axis("Mouse X"), 0);
}

TEST_F(Touch, TheControlsShowWithATouchScreenOrTheSetting) {
    SceneObject* root = engine.createObject("TouchControls", canvas);
    SceneObject* set = engine.createObject("Controls", root);
    set->setActive(false);
    auto* tc = root->addComponent<TouchControls>();
    tc->controls = Ref<SceneObject>(set);
    frame();
    EXPECT_FALSE(set->activeSelf());
    engine.settings().setInt(kTouchControlsKey, 1);
    tc->refresh();
    frame();
    EXPECT_TRUE(set->activeSelf());
    engine.settings().setInt(kTouchControlsKey, 0);
    tc->refresh();
    frame();
    EXPECT_FALSE(set->activeSelf());
    TouchInput::of(engine)->feedFinger(3, Vec2(10, 10), true);
    frame();
    EXPECT_TRUE(set->activeSelf()) << "a finger on the screen brings them up";
}

TEST_F(Touch, FingersAreTouchesOfTheirOwnBesideThePointer) {
    TouchInput& t = *TouchInput::of(engine);
    t.feedFinger(1, Vec2(256, 216), true);   // on the stick
    t.feedFinger(2, Vec2(1152, 216), true);  // on the button
    frame();
    t.feedFinger(1, Vec2(256 + 90, 216), true);
    frame();
    EXPECT_NEAR(engine.input().axis("Horizontal"), 1, 1e-4f);
    EXPECT_TRUE(engine.input().button("Jump"));
    t.feedFinger(2, Vec2(1152, 216), false);
    frame();
    EXPECT_FALSE(engine.input().button("Jump"));
    EXPECT_NEAR(engine.input().axis("Horizontal"), 1, 1e-4f) << "the other finger still holds";
}

// The player's size and opacity for the controls: each grows round its own place, takes
// touches over its new area, and the stick's travel grows with it; the look area does not turn
// faster for it.
TEST_F(Touch, TheControlsTakeThePlayersSizeAndOpacity) {
    SceneObject* root = engine.createObject("TouchControls", canvas);
    stick->object().setParent(root);
    button->object().setParent(root);
    look->object().setParent(root);
    auto* tc = root->addComponent<TouchControls>();
    tc->controls = Ref<SceneObject>(root);
    tc->alwaysShow = true;
    engine.settings().setFloat(kTouchSizeKey, 1.5f);
    engine.settings().setFloat(kTouchOpacityKey, 0.4f);
    tc->refresh();
    frame();
    const UiGroup* g = root->getComponent<UiGroup>();
    ASSERT_NE(g, nullptr);
    EXPECT_FLOAT_EQ(g->alpha, 0.4f);
    const UiRect r = button->screenRect();
    EXPECT_FLOAT_EQ(r.w, 150);
    EXPECT_FLOAT_EQ(r.x + r.w / 2, 1152) << "it grows round its own place";

    Input& in = engine.input();
    pointer(Vec2(1152 + 70, 216), true);  // outside the 100-pixel button, inside the grown one
    frame();
    EXPECT_TRUE(in.button("Jump"));
    pointer(Vec2(1152 + 70, 216), false);
    frame();

    pointer(Vec2(256, 216), true);
    frame();
    pointer(Vec2(256 + 90, 216), true);  // full travel before; half of the grown stick's
    frame();
    EXPECT_NEAR(in.axis("Horizontal"), 90 / (90 * 1.5f), 0.01f);
    pointer(Vec2(256 + 90, 216), false);
    frame();

    pointer(Vec2(900, 400), true);
    frame();
    pointer(Vec2(920, 400), true);
    frame();
    EXPECT_NEAR(in.axis("Mouse X"), 20 * look->sensitivity, 1e-4f);

    engine.settings().setFloat(kTouchSizeKey, 9);  // out of range: the largest size
    tc->refresh();
    EXPECT_FLOAT_EQ(g->scale, kMaxTouchSize);
}

}  // namespace
}  // namespace heist::test
