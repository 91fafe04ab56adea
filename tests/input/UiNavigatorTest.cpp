// Menus without a mouse: shortcuts to the topmost listener, focus moved by direction among the
// buttons a pointer could reach, Submit pressing the focused one.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/input/UiNavigator.h"
#include "platform/input/UiPointer.h"
#include "platform/ui/KeyShortcut.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiComponents.h"

namespace heist::test {
namespace {

// The canvas comes first because button() uses it as the default parent. Clicks are gathered in
// one string, which shows their order and number as well as their names.
struct Navigation : ::testing::Test {
    static void SetUpTestSuite() { registerUiComponents(); }
    void SetUp() override {
        canvas = engine.createObject("Canvas");
        canvas->addComponent<Canvas>();
        UiPointer::install(engine);
        nav = &UiNavigator::install(engine);
    }
    // The anchor is a fraction of the parent with y counted upward, so 0.75 is in the upper half.
    // The listener copies the name, since it runs long after the parameter is gone.
    UiButton* button(const std::string& name, Vec2 anchor, SceneObject* parent = nullptr) {
        auto* b = engine.createObject(name, parent ? parent : canvas)->addComponent<UiButton>();
        b->setCentered(anchor, {200, 80});
        b->onClick.addListener([this, name] { clicks += name + " "; });
        return b;
    }
    // One frame with `button` pressed (released again on the next).
    void press(const std::string& name) {
        // Two frames: one in which the button goes down and one in which it is up again. Without
        // the second, two calls in a row would look like one long hold instead of two presses.
        engine.input().setButton(name, true);
        engine.step(1.0 / 60);
        engine.input().setButton(name, false);
        engine.step(1.0 / 60);
    }
    Engine engine;
    SceneObject* canvas = nullptr;
    UiNavigator* nav = nullptr;
    std::string clicks;
};

TEST_F(Navigation, DirectionsWalkAGridAndSubmitPressesTheFocusedButton) {
    UiButton* a = button("A", {0.25f, 0.75f});
    UiButton* b = button("B", {0.75f, 0.75f});
    button("C", {0.25f, 0.25f});
    UiButton* d = button("D", {0.75f, 0.25f});
    // Placed in the middle of the grid, nearer to B than D is, so that a search that did not skip
    // it could stop here.
    UiButton* hud = button("Hud", {0.5f, 0.5f});
    hud->navigable = false;
    // With nothing focused yet, the direction picks a starting point and does not also move: the
    // focus is on A, not on C below it.
    press("Down");
    EXPECT_EQ(nav->focused(), a) << "the first press starts at the top left";
    press("Right");
    EXPECT_EQ(nav->focused(), b);
    press("Down");
    EXPECT_EQ(nav->focused(), d) << "straight down, past the non-navigable button";
    press("Down");
    EXPECT_EQ(nav->focused(), d) << "nothing further down: the focus stays";
    EXPECT_TRUE(clicks.empty());
    press("Submit");
    EXPECT_EQ(clicks, "D ");

    // A stick held to the left moves once, then repeats after the delay.
    engine.input().setAxis("Horizontal", -0.9f);
    engine.step(1.0 / 60);
    // One frame is enough for the first move. The check asks just that the focus has left D.
    EXPECT_NE(nav->focused(), d);
    engine.input().setAxis("Horizontal", 0);
    engine.step(1.0 / 60);

    // The mouse takes over: a pointer press drops the focus.
    engine.input().setPointer({5, 5}, true);
    engine.step(1.0 / 60);
    EXPECT_EQ(nav->focused(), nullptr);
}

TEST_F(Navigation, ADialogsBackdropHidesTheButtonsUnderIt) {
    button("Under", {0.5f, 0.8f});
    // Created after Under, so the dialog and its panel lie on top of it.
    SceneObject* dialog = engine.createObject("Dialog", canvas);
    dialog->addComponent<Panel>()->color = {0, 0, 0, 0.6f};
    UiButton* ok = button("Ok", {0.4f, 0.3f}, dialog);
    UiButton* no = button("No", {0.6f, 0.3f}, dialog);
    press("Up");
    // Under is higher up, but the start is chosen among the buttons that can be reached, and Ok is
    // the left one of the two.
    EXPECT_EQ(nav->focused(), ok);
    press("Up");
    EXPECT_EQ(nav->focused(), ok) << "the button under the backdrop is out of reach";
    press("Right");
    EXPECT_EQ(nav->focused(), no);
    // The focus is still on No when the dialog goes away. Submit must not click it, nor click the
    // newly chosen button in the same press.
    dialog->setActive(false);
    press("Submit");
    EXPECT_TRUE(clicks.empty()) << "a focus that went away is not pressed";
    EXPECT_NE(nav->focused(), nullptr) << "the press picks a new starting point instead";
}

TEST_F(Navigation, AShortcutPressGoesToTheTopmostListenerOnly) {
    std::string raised;
    // Every listener waits for Cancel and adds its name to one string. That string is not cleared
    // between presses, so a second listener raised by the same press would show up as an extra
    // name.
    auto shortcut = [&](const std::string& name, SceneObject* parent, int priority = 0) {
        SceneObject* o = engine.createObject(name, parent);
        auto* k = o->addComponent<KeyShortcut>();
        k->button = "Cancel";
        k->priority = priority;
        k->onPressed.addListener([&raised, name] { raised += name + " "; });
        return o;
    };
    shortcut("Hud", canvas);
    SceneObject* dialog = shortcut("Dialog", canvas);
    press("Cancel");
    EXPECT_EQ(raised, "Dialog ") << "the later object lies on top";
    dialog->setActive(false);
    press("Cancel");
    EXPECT_EQ(raised, "Dialog Hud ");
    // Dialog is switched on again below, so three listeners compete at the next press. Urgent
    // hangs under an object of its own outside the canvas, and its 5 beats the 0 of the other two.
    shortcut("Urgent", engine.createObject("Early"), 5);
    dialog->setActive(true);
    press("Cancel");
    EXPECT_EQ(raised, "Dialog Hud Urgent ") << "priority wins over order";
    press("Pause");
    EXPECT_EQ(raised, "Dialog Hud Urgent ") << "other buttons raise nothing";
}

}  // namespace
}  // namespace heist::test
