/*
 * Finds the active camera rig and binds the rig's fields to the names used for reflection. The
 * lookup starts from the engine's main camera on each call and keeps no pointer, so a change of
 * main camera shows up in the next call.
 */
#include "platform/playerkit/CameraRig.h"

#include "platform/core/Codecs.h"
#include "platform/core/Engine.h"
#include "platform/playerkit/LookControl.h"
#include "platform/playerkit/PlayerBodyModel.h"

namespace heist {

CameraRig* CameraRig::main(Engine& engine) {
    SceneObject* cam = engine.mainCamera();
    CameraRig* rig = cam ? cam->getComponent<CameraRig>() : nullptr;
    // Null covers three cases: no main camera, no rig on it, or a rig that is not running. Callers
    // have to check the result before using it.
    return rig && rig->running() ? rig : nullptr;
}

void CameraRig::reflect(TypeBuilder<CameraRig>& t) {
    using C = CameraRig;
    t.field("playerObj", &C::playerObj)
        .field("weaponObj", &C::weaponObj)
        .field("myTransform", &C::myTransform)
        .field("lookControl", &C::lookControl)
        .field("thirdPersonActive", &C::thirdPersonActive)
        .field("rotating", &C::rotating)
        .field("currentDistance", &C::currentDistance)
        .field("zoomDistance", &C::zoomDistance)
        .field("lerpSpeedAmt", &C::lerpSpeedAmt)
        .field("tpPressTime", &C::tpPressTime)
        .field("camSmoothSpeed", &C::camSmoothSpeed)
        .field("constantLooking", &C::constantLooking)
        .field("playerBodyObj", &C::playerBodyObj)
        .field("playerBodyModel", &C::playerBodyModel)
        .field("viewUnderwater", &C::viewUnderwater)
        .field("movingTime", &C::movingTime)
        .field("targetPos", &C::targetPos)
        .field("tempLerpPos", &C::tempLerpPos)
        .field("camPos", &C::camPos);
}

}  // namespace heist
