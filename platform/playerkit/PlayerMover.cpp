/*
 * Puts the player at a new place and carries the camera's follow state along in the same call.
 * MoveToObject and the yaw overload both end in the position-only moveTo, which places the body
 * first and then calls stampCamera; the order matters, because stampCamera reads the position back
 * from the object.
 */
#include "platform/playerkit/PlayerMover.h"

#include "platform/core/Codecs.h"
#include "platform/core/Engine.h"
#include "platform/playerkit/CameraRig.h"
#include "platform/playerkit/KitMath.h"
#include "platform/playerkit/LookControl.h"
#include "platform/playerkit/PlayerWalker.h"

namespace heist {

void PlayerMover::stampCamera() {
    const float now = static_cast<float>(engine().time().gameTime);
    lastMoveTime = now;
    CameraRig* rig = CameraRig::main(engine());
    if (!rig) return;
    const Vec3 pos = object().position();
    const PlayerWalker* w = getComponent<PlayerWalker>();
    rig->movingTime = now;
    rig->targetPos = pos;
    rig->tempLerpPos = pos;
    // Without a walker the eye height falls back to 0.75 above the centre.
    rig->camPos = pos + object().up() * (w ? w->camHeight : 0.75f);
}

void PlayerMover::moveTo(const Vec3& position) {
    if (PlayerWalker* w = getComponent<PlayerWalker>())
        w->teleport(position);
    else
        object().setPosition(position);
    stampCamera();
}

void PlayerMover::moveTo(const Vec3& position, float yaw) {
    object().setRotation(viewRotation(Vec3(0, yaw, 0)));
    // The look control holds a yaw of its own, so it gets the same angle as the object.
    if (CameraRig* rig = CameraRig::main(engine()))
        if (LookControl* look = rig->lookControl.get()) look->yaw = yaw;
    moveTo(position);
}

void PlayerMover::MoveToObject(SceneObject* target) {
    if (!target) return;
    moveTo(target->position(), viewAngles(target->rotation()).y);
}

void PlayerMover::reflect(TypeBuilder<PlayerMover>& t) {
    t.field("lastMoveTime", &PlayerMover::lastMoveTime)
        .op("MoveToObject", &PlayerMover::MoveToObject);
}

}  // namespace heist
