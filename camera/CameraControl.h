#pragma once
// CameraControl: the camera rig on the main camera. Every frame it places and turns the
// camera so that it follows the player of the player kit: in first person at his eye with
// view bob, stance and lean offsets, strafe and look roll and a landing dip of the weapon; in
// third person orbiting behind his shoulder, pulled in when scenery blocks the view. The
// guards find the player through its `playerObj` and `weaponObj`.
//
// The rig is two objects: a look pivot carrying the kit's LookControl and ViewAnimOffsets,
// and, as its child, the main camera with this component, a Camera and an Animator (its clips
// drive CameraAnglesAnim). Angles are degrees (view angles, KitMath.h: pitch down, yaw right,
// roll top-left positive), distances world units, times game seconds.
//
// Per frame (after the every-frame calls and the animation, so the player has moved and
// turned): while the time scale, the frame durations and the game time are all above 0 the
// rig follows and places the camera; the landing dip runs every frame, also while paused.
#include <cstdint>

#include "platform/anim/Animator.h"
#include "platform/core/Codecs.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/playerkit/CameraRig.h"
#include "platform/playerkit/KitLayers.h"

namespace heist {

class PlayerController;
class PlayerWalker;
class PlayerAim;
class PlayerInput;
class OriginShifter;
class ViewAnimOffsets;
class WeaponSway;
class PlayerWeaponSet;
class WeaponSlot;

class CameraControl : public CameraRig {
public:
    // ---- References (taken on the first frame) ----
    Ref<SceneObject> playerObjTransform;
    Ref<SceneObject> mainCameraTransform;
    Ref<PlayerController> playerController;
    Ref<PlayerWalker> playerWalker;
    Ref<PlayerAim> playerAim;
    Ref<PlayerInput> InputComponent;
    Ref<OriginShifter> originShifter;
    Ref<ViewAnimOffsets> viewAnimOffsets;
    Ref<WeaponSway> weaponSway;
    Ref<PlayerWeaponSet> playerWeaponSet;
    /// The weapon set's current weapon, refreshed every frame.
    Ref<WeaponSlot> currentWeapon;
    Ref<Animator> AnimatorComponent;

    // ---- First-person view and landing ----
    /// Animated angle offsets (pitch, yaw, roll), scaled by deltaAmt.
    Vec3 CameraAnglesAnim{0, 0, 0};
    Quat tempCamAngles = identityQuat();
    float deltaAmt = 0;
    float returnSpeedAmt = 4;
    float rollAmt = 0;
    float lookRollAmt = 0;
    bool landState = false;
    float landStartTime = 0;
    float landTime = 0.35f;
    float landAmt = 1;
    float landValue = 0;
    float gunDown = 0;

    // ---- Follow and smoothing ----
    Vec3 dampVel{0, 0, 0};
    float dampOrg = 0;
    float dampVelocity = 0;
    float stancePos = 0;
    float stancePosAmt = 0;

    // ---- Third person ----
    bool allowThirdPerson = true;
    bool allowFirstPerson = true;
    /// Shoulder offset: x sideways (to the view's right), y up.
    Vec2 offset{0.45f, 0.5f};
    Vec2 offsetAmt{0, 0};
    float minZoom = 1.45f;
    float maxZoom = 10;
    float previousZoomDist = 0;
    bool zoomState = false;
    float smoothedDistance = 0;
    float targetDistance = 0;
    float distanceVelocity = 0;
    float vertical = 0;
    float horizontal = 0;
    float verticalMin = -25;
    float verticalMax = 85;
    Quat camRotation = identityQuat();
    Vec3 direction{0, 0, -1};
    Vec3 targetPos2{0, 0, 0};
    float sphereSizeTpCol = 0.3f;
    float rayTestPadding = -0.5f;
    /// Layers that block the camera (by default all but the player's own and the ignored).
    LayerMask clipMask{kPlayerQueryLayers};
    bool tpState = false;
    bool tpPressState = true;
    bool idleRotating = false;
    bool rotated = false;
    bool angleState = false;
    bool tpSwitching = false;
    bool tpScopeState = false;
    float fpZoomHeadHeight = 1.27f;
    float tpModeSwitchZoomDist = 0.65f;

    // ---- Carried, read by nothing ----
    Ref<SceneObject> gun;
    Vec3 bobAngles{0, 0, 0};
    float dampOriginX = 0;
    float dampOriginY = 0;
    float horizontalRotateSpeed = 5;
    float verticalRotateSpeed = 5;
    RaycastHit hit;

    /// `angle` reduced modulo 360 keeping its sign, then clamped to [min, max].
    static float ClampAngle(float angle, float min, float max);
    /// 0 when the way from `target` along `dir` for zoomDistance is clear, otherwise the
    /// (negative) change of orbit distance that puts the camera rayTestPadding in front of
    /// the obstacle. Objects tagged "Usable" or "NoHitMark" never block.
    float AdjustLineOfSight(Vec3 target, Vec3 dir);

    void onFirstFrame() override;
    void onLateUpdate() override;
    static void reflect(TypeBuilder<CameraControl>& t);

private:
    void cameraButton(float now, float dt);
    void scopedWeaponRule(float now);
    void firstPerson(float now, float dt);
    void thirdPerson(float now, float dt, float sdt);
    void restoreFirstPerson(float now);
    void landing(float now, float dt);
    bool aiming() const;
    SceneObject* pivot() const;
};

}  // namespace heist
