#pragma once
// LookControl: mouse and stick look. Sits on the camera rig's pivot (the main camera's
// parent): in first person it turns the pivot to `pitch` and `yaw` and the player's object to
// `yaw`; in third person (`thirdPerson` set by the rig) it only keeps the angles, which the
// rig's orbit follows, and turns the player with them unless the rig orbits freely
// (`idleOrbit`).
//
// Angles are view angles in degrees (KitMath.h): yaw grows turning right; `pitch` grows
// looking UP (the pivot's rotation is viewRotation(-pitch, yaw, 0)). Look axes arrive as the
// control map gives them (mouse pixels x its sensitivity, stick -1..1 per frame) and turn
// `degreesPerUnit` x the device's speed degrees per unit: `sensitivity` and `invertY` for the
// mouse (and the touch look area), `stickSensitivity` and `stickInvertY` for the gamepad's
// stick. The player's choices live in the settings store (LookSettings.h).
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

class PlayerInput;

class LookControl : public ScriptComponent {
public:
    /// The player's object, turned to `yaw`; found through the camera rig when unset.
    Ref<SceneObject> playerObj;
    float sensitivity = 1;
    bool invertY = false;
    float stickSensitivity = 1;
    bool stickInvertY = false;
    float degreesPerUnit = 1.5f;
    float minPitch = -88, maxPitch = 88;
    /// How fast recoil settles, per second.
    float recoilRecovery = 8;

    // ---- State (the camera rig reads and writes it) ----
    float yaw = 0;
    float pitch = 0;
    float recoilPitch = 0;  ///< extra pitch of the last shots, degrees (up)
    float recoilYaw = 0;
    /// Yaw change of the last frame, degrees.
    float horizontalDelta = 0;
    Quat yawRotation = identityQuat();
    Quat pitchRotation = identityQuat();
    Quat baseRotation = identityQuat();
    bool thirdPerson = false;
    bool idleOrbit = false;
    /// When the player last turned the view while moving, game seconds.
    float playerMovedTime = 0;

    /// Kicks the view by a shot, degrees.
    void addRecoil(float upDegrees, float rightDegrees);
    /// Reads the look speeds and inverts from the settings store.
    void loadSettings();

    void onEnable() override;
    void onFirstFrame() override;
    void onUpdate() override;
    static void reflect(TypeBuilder<LookControl>& t);

private:
    PlayerInput* input() const;
};

}  // namespace heist
