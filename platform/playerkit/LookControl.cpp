/*
 * Turns look input into yaw and pitch and writes them to the pivot and the player's object. Each
 * unpaused update polls the input, adds the scaled axes to the angles, lets recoil decay and then
 * sets rotations according to the view mode. Recoil is kept apart from `yaw` and `pitch`, so a
 * kick shifts the view and drains away without altering the angles the player chose.
 */
#include "platform/playerkit/LookControl.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Codecs.h"
#include "platform/core/Engine.h"
#include "platform/playerkit/CameraRig.h"
#include "platform/playerkit/KitMath.h"
#include "platform/playerkit/LookSettings.h"
#include "platform/playerkit/PlayerInput.h"

namespace heist {

PlayerInput* LookControl::input() const {
    SceneObject* p = playerObj.get();
    return p ? p->getComponent<PlayerInput>() : nullptr;
}

void LookControl::loadSettings() {
    sensitivity = lookkeys::sensitivity(engine());
    invertY = lookkeys::invertY(engine());
    stickSensitivity = lookkeys::stickSensitivity(engine());
    stickInvertY = lookkeys::stickInvertY(engine());
}

void LookControl::addRecoil(float upDegrees, float rightDegrees) {
    recoilPitch += upDegrees;
    recoilYaw += rightDegrees;
}

void LookControl::onEnable() {
    loadSettings();
}

void LookControl::onFirstFrame() {
    if (!playerObj)
        if (CameraRig* rig = CameraRig::main(engine())) playerObj = rig->playerObj;
    // Starts from the player's present heading, so the first update does not snap him to yaw 0.
    if (SceneObject* p = playerObj.get()) yaw = viewAngles(p->rotation()).y;
}

void LookControl::onUpdate() {
    const Time& t = engine().time();
    if (!(t.timeScale > 0) || !(t.delta > 0)) return;  // paused: the view holds still
    float dx = 0, dy = 0;
    if (PlayerInput* in = input()) {
        in->poll();
        // At sensitivity 1 and 1.5 degrees per unit, a mouse axis of 4 turns the view 6 degrees.
        dx = (in->lookX * sensitivity + in->stickLookX * stickSensitivity) * degreesPerUnit;
        dy = (in->lookY * sensitivity * (invertY ? -1.f : 1.f) +
              in->stickLookY * stickSensitivity * (stickInvertY ? -1.f : 1.f)) *
             degreesPerUnit;
    }
    horizontalDelta = dx;
    // fmod keeps the sign: 350 plus 20 becomes 10, -350 minus 20 becomes -10.
    yaw = std::fmod(yaw + dx, 360.f);
    pitch = std::clamp(pitch + dy, minPitch, maxPitch);
    // The share of recoil removed this frame: 0.16 at a rate of 8 and a delta of 0.02. The cap at
    // 1 keeps a long frame from swinging recoil past zero.
    const float settle = std::min(1.f, recoilRecovery * t.delta);
    recoilPitch -= recoilPitch * settle;
    recoilYaw -= recoilYaw * settle;
    if (dx != 0 || dy != 0) playerMovedTime = static_cast<float>(t.gameTime);

    yawRotation = viewRotation(Vec3(0, yaw + recoilYaw, 0));
    // Clamped again with recoil added: pitch 87 plus a kick of 5 stops at 88. The minus converts
    // from up-positive pitch to the down-positive view angle.
    pitchRotation = viewRotation(Vec3(-std::clamp(pitch + recoilPitch, minPitch, maxPitch), 0, 0));
    SceneObject* player = playerObj.get();
    if (!thirdPerson) {
        object().setRotation(baseRotation * yawRotation * pitchRotation);
        // The player gets yaw without pitch, so his body does not tip when he looks up or down.
        if (player) player->setRotation(baseRotation * yawRotation);
    } else if (!idleOrbit && player) {
        player->setRotation(baseRotation * yawRotation);
    }
}

void LookControl::reflect(TypeBuilder<LookControl>& t) {
    using L = LookControl;
    t.field("playerObj", &L::playerObj)
        .field("sensitivity", &L::sensitivity)
        .field("invertY", &L::invertY)
        .field("stickSensitivity", &L::stickSensitivity)
        .field("stickInvertY", &L::stickInvertY)
        .field("degreesPerUnit", &L::degreesPerUnit)
        .field("minPitch", &L::minPitch)
        .field("maxPitch", &L::maxPitch)
        .field("recoilRecovery", &L::recoilRecovery)
        .field("yaw", &L::yaw)
        .field("pitch", &L::pitch)
        .field("recoilPitch", &L::recoilPitch)
        .field("recoilYaw", &L::recoilYaw)
        .field("horizontalDelta", &L::horizontalDelta)
        .field("thirdPerson", &L::thirdPerson)
        .field("idleOrbit", &L::idleOrbit)
        .field("playerMovedTime", &L::playerMovedTime);
}

}  // namespace heist
