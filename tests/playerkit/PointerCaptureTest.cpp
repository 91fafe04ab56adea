// Who has the pointer: captured while playing, released for menus and while paused; the
// player's controls are dead while a dialog with buttons shows.
#include "platform/input/Cursor.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiElement.h"
#include "tests/playerkit/KitFixture.h"

namespace heist::test {
namespace {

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

TEST_F(Capture, ThePlayersControlsAreDeadWhileADialogShows) {
    run(0.2);
    dialog->setActive(true);
    engine.input().setAxis("Vertical", 1);
    engine.input().setButton("Jump", true);
    run(1);
    EXPECT_NEAR(pos().z, 0, 1e-4f);
    EXPECT_TRUE(walker->grounded);
    dialog->setActive(false);
    run(1);
    EXPECT_GT(pos().z, 2) << "the held control counts again once the dialog is gone";
}

}  // namespace
}  // namespace heist::test
