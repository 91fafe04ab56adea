#pragma once
// CameraRig: the part of the game's camera rig (on the main camera) that the player kit
// reads and writes. The game's rig component derives from it; its reflect function adds
// these fields with `base<CameraRig>()`.
//
// Times are game seconds (Time::gameTime); distances world units.
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

class Engine;
class LookControl;
class PlayerBodyModel;

class CameraRig : public ScriptComponent {
public:
    // ---- Read by the kit (and the guards) ----
    /// The player's object. Read by the guards.
    Ref<SceneObject> playerObj;
    /// The player's weapon object (it carries the weapon set). Read by the guards and the kit.
    Ref<SceneObject> weaponObj;
    /// The camera object itself.
    Ref<SceneObject> myTransform;
    /// The look component on the rig's pivot (the camera's parent).
    Ref<LookControl> lookControl;
    /// Third-person view is on.
    bool thirdPersonActive = false;
    /// The camera button is held: free orbit.
    bool rotating = false;
    /// Eased pull-in of the orbit by the line of sight (0 or negative).
    float currentDistance = 0;
    /// Wanted orbit distance.
    float zoomDistance = 0;
    /// Current follow smoothing time, seconds.
    float lerpSpeedAmt = 0;
    /// When the camera button was last pressed.
    float tpPressTime = 0;
    /// Follow smoothing time while the player sits in his usual place, seconds.
    float camSmoothSpeed = 0.075f;

    // ---- Written by the kit ----
    /// Keeps the third-person camera from orbiting on its own while the player stands still.
    bool constantLooking = false;
    Ref<SceneObject> playerBodyObj;
    Ref<PlayerBodyModel> playerBodyModel;
    /// The camera is under water.
    bool viewUnderwater = false;
    /// Stamped by the kit's mover when it moves player and camera directly; the follow does
    /// not smooth for 0.75 s after it.
    float movingTime = 0;
    /// The point the camera follows.
    Vec3 targetPos{1, 1, 1};
    /// The smoothed follow point.
    Vec3 tempLerpPos{1, 1, 1};
    /// This frame's camera position before the view mode places it.
    Vec3 camPos{0, 0, 0};

    /// The running rig on the engine's main camera, or null.
    static CameraRig* main(Engine& engine);

    static void reflect(TypeBuilder<CameraRig>& t);
};

}  // namespace heist
