/*
 * Samples the engine's input once a frame into plain fields that the other player components read.
 * poll filters each control by two conditions, whether input is enabled at all and whether a menu
 * holds the pointer. Most fields describe the current frame, but jump, crouch and prone presses
 * are kept until a take function collects them. Enabling and disabling the component is reported
 * to the pointer capture.
 */
#include "platform/playerkit/PlayerInput.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Codecs.h"
#include "platform/core/Engine.h"
#include "platform/playerkit/PointerCapture.h"

namespace heist {

void PlayerInput::poll() {
    Engine& e = engine();
    const unsigned long long frame = e.time().frame;
    // The first caller in a frame does the work and later ones return. A second pass would compare
    // fireHold with itself and lose the press and release edges.
    if (frame == polledFrame_) return;
    polledFrame_ = frame;
    PointerCapture& capture = PointerCapture::install(e);
    // A dialog with buttons (a shop's shelves, the objective) has the pointer: the view holds
    // still and clicks on it fire nothing, but the feet still walk (the shop is left on foot).
    const bool live = inputsEnabled;
    // Look, zoom, fire, aim, grenade, melee and use depend on this; movement, lean, sprint, jump,
    // stance, camera, reload and weapon changes need only live.
    const bool pointerFree = live && !(blockedByMenus && capture.menuShowing());
    const Input& in = e.input();
    auto axis = [&](const std::string& n) { return live ? in.axis(n) : 0.f; };
    auto held = [&](const std::string& n) { return live && in.button(n); };
    auto down = [&](const std::string& n) { return live && in.buttonDown(n); };
    auto pointerAxis = [&](const std::string& n) { return pointerFree ? in.axis(n) : 0.f; };
    auto pointerHeld = [&](const std::string& n) { return pointerFree && in.button(n); };
    auto pointerDown = [&](const std::string& n) { return pointerFree && in.buttonDown(n); };

    moveX = std::clamp(axis(moveXAxis), -1.f, 1.f);
    moveY = std::clamp(axis(moveYAxis), -1.f, 1.f);
    // Keeps diagonals from being faster: (1, 1) has length 1.41 and becomes about (0.71, 0.71).
    // Shorter vectors stay as they are, so a half-tilted stick still gives half the movement.
    if (const float len = std::sqrt(moveX * moveX + moveY * moveY); len > 1) {
        moveX /= len;
        moveY /= len;
    }
    lookX = pointerAxis(lookXAxis);
    lookY = pointerAxis(lookYAxis);
    stickLookX = pointerAxis(stickLookXAxis);
    stickLookY = pointerAxis(stickLookYAxis);
    lean = std::clamp(axis(leanAxis), -1.f, 1.f);
    zoom = pointerAxis(zoomAxis);
    // Must be read before fireHold is overwritten, since both edges below compare the two frames.
    const bool fireWas = fireHold;
    fireHold = pointerHeld(fireButton);
    // The second case covers a button already down when input becomes free again, for example as a
    // menu closes: no new button press arrives, yet the hold begins here.
    firePress = pointerDown(fireButton) || (fireHold && !fireWas);
    // Also true when a menu opens or input is disabled during fire, because fireHold is then
    // forced to false; a held trigger is thus let go.
    fireRelease = fireWas && !fireHold;
    aimHold = pointerHeld(aimButton);
    sprintHold = held(sprintButton);
    cameraPress = down(cameraButton);
    cameraHold = held(cameraButton);
    grenadeHold = pointerHeld(grenadeButton);
    meleePress = pointerDown(meleeButton);
    reloadPress = down(reloadButton);
    usePress = pointerDown(useButton);
    nextWeaponPress = down(nextWeaponButton);
    previousWeaponPress = down(previousWeaponButton);
    // Adds to the flag instead of overwriting it, so a press survives frames in which nobody calls
    // takeJump.
    jumpHeld_ = jumpHeld_ || down(jumpButton);
    crouchHeld_ = crouchHeld_ || down(crouchButton);
    proneHeld_ = proneHeld_ || down(proneButton);
    // Drops presses not yet collected, which would otherwise trigger a jump or stance change once
    // input is enabled again.
    if (!live) jumpHeld_ = crouchHeld_ = proneHeld_ = false;
}

void PlayerInput::onEnable() {
    PointerCapture::install(engine()).playerStarted(*this);
}

void PlayerInput::onDisable() {
    // Uses the pointer lookup rather than install, so shutting down tolerates a missing capture.
    if (PointerCapture* p = PointerCapture::of(engine())) p->playerStopped(*this);
}

bool PlayerInput::takeJump() {
    // Reads and clears in one step, so one press yields one jump however often this is asked.
    return std::exchange(jumpHeld_, false);
}

bool PlayerInput::takeCrouch() {
    return std::exchange(crouchHeld_, false);
}

bool PlayerInput::takeProne() {
    return std::exchange(proneHeld_, false);
}

void PlayerInput::reflect(TypeBuilder<PlayerInput>& t) {
    using P = PlayerInput;
    t.field("moveXAxis", &P::moveXAxis)
        .field("moveYAxis", &P::moveYAxis)
        .field("lookXAxis", &P::lookXAxis)
        .field("lookYAxis", &P::lookYAxis)
        .field("stickLookXAxis", &P::stickLookXAxis)
        .field("stickLookYAxis", &P::stickLookYAxis)
        .field("leanAxis", &P::leanAxis)
        .field("zoomAxis", &P::zoomAxis)
        .field("fireButton", &P::fireButton)
        .field("aimButton", &P::aimButton)
        .field("jumpButton", &P::jumpButton)
        .field("useButton", &P::useButton)
        .field("sprintButton", &P::sprintButton)
        .field("crouchButton", &P::crouchButton)
        .field("proneButton", &P::proneButton)
        .field("cameraButton", &P::cameraButton)
        .field("grenadeButton", &P::grenadeButton)
        .field("meleeButton", &P::meleeButton)
        .field("reloadButton", &P::reloadButton)
        .field("nextWeaponButton", &P::nextWeaponButton)
        .field("previousWeaponButton", &P::previousWeaponButton)
        .field("inputsEnabled", &P::inputsEnabled)
        .field("blockedByMenus", &P::blockedByMenus)
        .field("moveX", &P::moveX)
        .field("moveY", &P::moveY);
}

}  // namespace heist
