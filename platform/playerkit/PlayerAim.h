#pragma once
// PlayerAim: how the view and the weapon react to the player's movement and aim. On the
// player's object.
//
// Holding the aim control sets the controller's aiming flag and narrows the main camera's
// field of view from the player's setting ("FieldOfView" in the settings store, default 65
// degrees) to `aimFieldOfView` (`scopeFieldOfView` for a scoped weapon in first person).
// Look movement feeds `sideOffset` and `raiseOffset`, the lag the camera rolls by and the
// weapon sways by; the camera rig sets them to 0 in third person while the player stands.
#include "platform/core/Math.h"
#include "platform/core/Registry.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

class PlayerAim : public ScriptComponent {
public:
    // ---- Bob and roll amounts (the camera rig reads them) ----
    Vec2 camPosBobAmt{0.035f, 0.05f};  ///< x sideways, y up; world units per unit offset
    /// Degrees per unit offset (x yaw, y pitch, z roll) added each frame; the camera's return
    /// to level (about 1/15 of the way a frame) holds the swing at a few times this.
    Vec3 camAngleBobAmt{0.03f, 0.03f, 0.025f};
    /// Roll per frame while strafing (sprinting, walking) and per unit of look lag; the
    /// strafe rolls settle at about their own size in degrees.
    float sprintStrafeRoll = 1.2f;
    float walkStrafeRoll = 0.6f;
    float lookRoll = 0.2f;
    float slowMoLookRoll = 0.1f;
    float swimLookRoll = 0.1f;
    float rollReturnSpeed = 4;
    float swimRollReturnSpeed = 2;

    // ---- Aim ----
    float aimFieldOfView = 45;
    float scopeFieldOfView = 20;
    /// How fast the field of view follows, per second.
    float zoomSpeed = 10;
    /// Look lag: how much of the look movement shows as offsets, and how fast it settles.
    float swayFromLook = 0.004f;
    float swaySettle = 6;

    // ---- Written by the camera rig ----
    float jumpOffset = 0;   ///< weapon dip of a landing, world units (negative down)
    float sideOffset = 0;   ///< sideways look lag
    float raiseOffset = 0;  ///< vertical look lag

    /// The field of view the player chose ("FieldOfView", degrees, 50..100).
    float baseFieldOfView = 65;

    void onEnable() override;
    void onUpdate() override;
    static void reflect(TypeBuilder<PlayerAim>& t);
};

}  // namespace heist
