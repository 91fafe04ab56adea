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
    if (frame == polledFrame_) return;
    polledFrame_ = frame;
    PointerCapture& capture = PointerCapture::install(e);
    const bool live = inputsEnabled && !(blockedByMenus && capture.menuShowing());
    const Input& in = e.input();
    auto axis = [&](const std::string& n) { return live ? in.axis(n) : 0.f; };
    auto held = [&](const std::string& n) { return live && in.button(n); };
    auto down = [&](const std::string& n) { return live && in.buttonDown(n); };

    moveX = std::clamp(axis(moveXAxis), -1.f, 1.f);
    moveY = std::clamp(axis(moveYAxis), -1.f, 1.f);
    if (const float len = std::sqrt(moveX * moveX + moveY * moveY); len > 1) {
        moveX /= len;
        moveY /= len;
    }
    lookX = axis(lookXAxis);
    lookY = axis(lookYAxis);
    lean = std::clamp(axis(leanAxis), -1.f, 1.f);
    zoom = axis(zoomAxis);
    const bool fireWas = fireHold;
    fireHold = held(fireButton);
    firePress = down(fireButton) || (fireHold && !fireWas);
    fireRelease = fireWas && !fireHold;
    aimHold = held(aimButton);
    sprintHold = held(sprintButton);
    cameraPress = down(cameraButton);
    cameraHold = held(cameraButton);
    grenadeHold = held(grenadeButton);
    meleePress = down(meleeButton);
    reloadPress = down(reloadButton);
    usePress = down(useButton);
    nextWeaponPress = down(nextWeaponButton);
    previousWeaponPress = down(previousWeaponButton);
    jumpHeld_ = jumpHeld_ || down(jumpButton);
    crouchHeld_ = crouchHeld_ || down(crouchButton);
    proneHeld_ = proneHeld_ || down(proneButton);
    if (!live) jumpHeld_ = crouchHeld_ = proneHeld_ = false;
}

void PlayerInput::onEnable() {
    PointerCapture::install(engine()).playerStarted(*this);
}

void PlayerInput::onDisable() {
    if (PointerCapture* p = PointerCapture::of(engine())) p->playerStopped(*this);
}

bool PlayerInput::takeJump() {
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
