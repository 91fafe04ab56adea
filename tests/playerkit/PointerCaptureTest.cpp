// Who has the pointer: captured while playing, released for menus and while paused; while a
// dialog with buttons shows the pointer's controls are the dialog's.
#include "platform/input/Cursor.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiElement.h"
#include "tests/playerkit/KitFixture.h"

namespace heist::test {
namespace {

// Adds a dialog with one button under a canvas. It starts inactive, so each test begins in
// ordinary play and toggles the dialog itself.
class Capture : public KitFixture {
public:
    Capture() {
        SceneObject* c = engine.createObject("Canvas");
        c->addComponent<Canvas>();
        dialog = engine.createObject("Dialog", c);
        dialog->addComponent<Panel>()->color = Color{0, 0, 0, 0.8f};
        SceneObject* b = engine.createObject("Start", dialog);
        b->addComponent<UiButton>()->setCentered(Vec2(0.5f), Vec2(200, 60));
        dialog->setActive(false);
    }
    SceneObject* dialog = nullptr;
};

TEST_F(Capture, CapturedWhilePlayingReleasedForADialogAndForThePause) {
    run(0.1);
    EXPECT_TRUE(cursorLocked());
    dialog->setActive(true);
    run(0.1);
    EXPECT_FALSE(cursorLocked()) << "a dialog with a button takes the pointer";
    dialog->setActive(false);
    run(0.1);
    EXPECT_TRUE(cursorLocked());
    // The frames of run() go on at time scale 0, so the pointer has to be released by logic that
    // still runs while game time stands still.
    engine.setTimeScale(0);
    run(0.1);
    EXPECT_FALSE(cursorLocked()) << "paused";
    engine.setTimeScale(1);
    run(0.1);
    EXPECT_TRUE(cursorLocked());
    controller->TakeDamage(1000);
    run(0.1);
    EXPECT_FALSE(cursorLocked()) << "nobody plays once the player is dead";
}

// The controls are set once and stay held to the end. When the dialog closes, the same axis value
// 10 and the same button reach the input again without a new press, so the dialog masks them
// rather than clearing them.
TEST_F(Capture, ADialogTakesLookFireAndUseButTheFeetStillWalk) {
    run(0.2);
    dialog->setActive(true);
    run(0.1);
    engine.input().setAxis("Vertical", 1);
    engine.input().setAxis("Mouse X", 10);
    engine.input().setButton("Fire1", true);
    run(1);
    EXPECT_GT(pos().z, 2) << "the shop is left on foot";
    EXPECT_FLOAT_EQ(input->lookX, 0) << "the mouse is the dialog's";
    EXPECT_FALSE(input->fireHold) << "a click on the dialog fires nothing";
    dialog->setActive(false);
    run(0.1);
    EXPECT_FLOAT_EQ(input->lookX, 10);
    EXPECT_TRUE(input->fireHold);
}

}  // namespace
}  // namespace heist::test
