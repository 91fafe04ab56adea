/*
 * Turns look input into two small lag offsets and eases the main camera's field of view towards
 * the one that suits the current aim. Each update reads the input, moves the offsets, then picks a
 * target angle from the controller's aiming flag, the current weapon and the camera mode. The
 * easing steps scale with the frame time.
 */
#include "platform/playerkit/PlayerAim.h"

#include <algorithm>

#include "platform/core/Codecs.h"
#include "platform/core/Engine.h"
#include "platform/playerkit/CameraRig.h"
#include "platform/playerkit/LookSettings.h"
#include "platform/playerkit/PlayerController.h"
#include "platform/playerkit/PlayerInput.h"
#include "platform/playerkit/PlayerWeaponSet.h"
#include "platform/playerkit/WeaponSlot.h"
#include "platform/render/Camera.h"

namespace heist {

void PlayerAim::onEnable() {
    // The stored setting is read here and not in onUpdate, so a change to it shows after the
    // component is next enabled.
    baseFieldOfView = lookkeys::fieldOfView(engine());
}

void PlayerAim::onUpdate() {
    const float dt = engine().time().delta;
    if (!(dt > 0)) return;
    float lookX = 0, lookY = 0;
    if (PlayerInput* in = getComponent<PlayerInput>()) {
        // Polling again in the same frame does nothing, so this need not know whether the
        // controller has polled already.
        in->poll();
        lookX = in->lookX + in->stickLookX;
        lookY = in->lookY + in->stickLookY;
    }
    // The share of the gap closed this frame: 6 per second at 0.02 s gives 0.12. The cap at 1
    // stops a long frame from overshooting the target.
    const float settle = std::min(1.f, swaySettle * dt);
    // With swayFromLook at 0.004 the target reaches its 0.05 limit at a look movement of 12.5;
    // without look movement the target is 0 and the offset decays.
    sideOffset += (std::clamp(lookX * swayFromLook, -0.05f, 0.05f) - sideOffset) * settle;
    raiseOffset += (std::clamp(lookY * swayFromLook, -0.05f, 0.05f) - raiseOffset) * settle;

    const PlayerController* pc = getComponent<PlayerController>();
    const bool aiming = pc && pc->aiming;
    const CameraRig* rig = CameraRig::main(engine());
    const bool thirdPerson = rig && rig->thirdPersonActive;
    float want = baseFieldOfView;
    if (aiming) {
        const PlayerWeaponSet* set = pc->weaponSet();
        const WeaponSlot* w = set ? set->current() : nullptr;
        want = (w && w->fpZoomInTp && !thirdPerson) ? scopeFieldOfView : aimFieldOfView;
    }
    // From 65 towards 45 with zoomSpeed 10 and a 0.02 s frame, the step is a fifth of the gap, so
    // the angle goes to 61 first.
    if (Camera* cam = Camera::main(engine()))
        cam->fieldOfView += (want - cam->fieldOfView) * std::min(1.f, zoomSpeed * dt);
}

void PlayerAim::reflect(TypeBuilder<PlayerAim>& t) {
    using A = PlayerAim;
    t.field("camPosBobAmt", &A::camPosBobAmt)
        .field("camAngleBobAmt", &A::camAngleBobAmt)
        .field("sprintStrafeRoll", &A::sprintStrafeRoll)
        .field("walkStrafeRoll", &A::walkStrafeRoll)
        .field("lookRoll", &A::lookRoll)
        .field("slowMoLookRoll", &A::slowMoLookRoll)
        .field("swimLookRoll", &A::swimLookRoll)
        .field("rollReturnSpeed", &A::rollReturnSpeed)
        .field("swimRollReturnSpeed", &A::swimRollReturnSpeed)
        .field("aimFieldOfView", &A::aimFieldOfView)
        .field("scopeFieldOfView", &A::scopeFieldOfView)
        .field("zoomSpeed", &A::zoomSpeed)
        .field("swayFromLook", &A::swayFromLook)
        .field("swaySettle", &A::swaySettle)
        .field("jumpOffset", &A::jumpOffset)
        .field("sideOffset", &A::sideOffset)
        .field("raiseOffset", &A::raiseOffset)
        .field("baseFieldOfView", &A::baseFieldOfView);
}

}  // namespace heist
