/*
 * Decides once per frame whether the mouse belongs to the game or to the menus. Player inputs sign
 * in and out, and the frame start combines that with the menu state and time scale, keeping the
 * answer for later readers.
 */
#include "platform/playerkit/PointerCapture.h"

#include "platform/core/Engine.h"
#include "platform/input/Cursor.h"
#include "platform/input/UiNavigator.h"
#include "platform/playerkit/PlayerInput.h"

namespace heist {

void PointerCapture::beginFrame() {
    UiNavigator& nav = UiNavigator::install(engine_);
    menuShowing_ = nav.menuShowing();
    const PlayerInput* p = player_.get();
    const bool playing = p && p->running() && p->inputsEnabled;
    const bool want = playing && !menuShowing_ && engine_.timeScale() > 0;
    // The real lock is compared too, because the window can drop it while `captured_` stays true.
    if (want != captured_ || want != cursorLocked()) setCursorLocked(want);
    captured_ = want;
}

void PointerCapture::playerStarted(PlayerInput& p) {
    player_ = Ref<PlayerInput>(&p);
}

void PointerCapture::playerStopped(PlayerInput& p) {
    // A late stop from an earlier input must not sign out its successor.
    if (player_.get() == &p) player_.reset();
}

PointerCapture& PointerCapture::install(Engine& engine) {
    if (auto* p = engine.service<PointerCapture>()) return *p;
    return engine.addService<PointerCapture>(std::make_unique<PointerCapture>(engine));
}

PointerCapture* PointerCapture::of(Engine& engine) {
    return engine.service<PointerCapture>();
}

}  // namespace heist
