/*
 * Places the player's view each late update, either at the head or on an orbit behind the player.
 * onFirstFrame caches the components that the rest reads; onLateUpdate then settles the mode,
 * smooths a follow point into camPos and hands it to firstPerson or thirdPerson. thirdPersonActive
 * is the wanted mode, while tpState records that the orbit's setup is in force, so the two
 * differing is what triggers the entry or return work. The camera's parent is the pivot, and both
 * modes move it as well as the camera. The landing dip runs last and feeds the weapon offset.
 */
#include "camera/CameraControl.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/playerkit/KitMath.h"
#include "platform/playerkit/LookControl.h"
#include "platform/playerkit/OriginShifter.h"
#include "platform/playerkit/PlayerAim.h"
#include "platform/playerkit/PlayerBodyModel.h"
#include "platform/playerkit/PlayerController.h"
#include "platform/playerkit/PlayerInput.h"
#include "platform/playerkit/PlayerWalker.h"
#include "platform/playerkit/PlayerWeaponSet.h"
#include "platform/playerkit/ViewAnimOffsets.h"
#include "platform/playerkit/WeaponSlot.h"
#include "platform/playerkit/WeaponSway.h"
#include "platform/touchinput/TouchInput.h"

namespace heist {

namespace {
/// The world's forward and the viewer's right of an unturned view.
const Vec3 kWorldForward{0, 0, 1};
// Right is -x because the frame is right-handed with y up: forward (0, 0, 1) cross up (0, 1, 0)
// gives (-1, 0, 0).
const Vec3 kWorldRight{-1, 0, 0};

// Returns the target itself once it is within one step, so the value lands exactly and cannot
// swing around it: from 0.095 to 0.1 with a step of 0.02 gives 0.1, not 0.115.
float moveTowards(float from, float to, float maxStep) {
    if (std::fabs(to - from) <= maxStep) return to;
    return from + (to > from ? maxStep : -maxStep);
}
}  // namespace

float CameraControl::ClampAngle(float angle, float min, float max) {
    return clampAngle(angle, min, max);
}

// Null when the camera has no parent, so callers test the result before using it.
SceneObject* CameraControl::pivot() const {
    return object().parent();
}

// Counts as not aiming when there is no controller.
bool CameraControl::aiming() const {
    const PlayerController* pc = playerController.get();
    return pc && pc->aiming;
}

// Returns a correction to add to the zoom distance, not a distance: 0 for a clear path, otherwise
// usually negative. With zoomDistance 3, a hit at 2 and a padding of 0.2 the result is -0.8, which
// puts a settled camera at 2.2. The cast is only as long as zoomDistance, so that must be up to
// date before the call.
float CameraControl::AdjustLineOfSight(Vec3 target, Vec3 dir) {
    PhysicsWorld* world = engine().service<PhysicsWorld>();
    if (!world) return 0;
    RaycastHit h;
    if (world->sphereCast(target, sphereSizeTpCol, dir, zoomDistance, &h, clipMask.bits,
                          QueryTriggers::Ignore) &&
        h.object && !h.object->compareTag("Usable") && !h.object->compareTag("NoHitMark")) {
        // Written for hits that count; after a clear cast the field still holds the previous
        // obstacle.
        hit = h;
        return h.distance - zoomDistance + rayTestPadding;
    }
    // A missing physics world, a miss and a hit on a "Usable" or "NoHitMark" object all leave the
    // camera at full distance.
    return 0;
}

// Looks up the components once. The order matters: the controller comes from the player, weaponObj
// from the controller, and the sway and weapon set from weaponObj. Whatever is not found stays
// null, which the per-frame code checks for.
void CameraControl::onFirstFrame() {
    myTransform = Ref<SceneObject>(&object());
    playerObjTransform = playerObj;
    mainCameraTransform = Ref<SceneObject>(&object());
    SceneObject* player = playerObj.get();
    if (player) {
        playerController = Ref<PlayerController>(player->getComponent<PlayerController>());
        playerWalker = Ref<PlayerWalker>(player->getComponent<PlayerWalker>());
        playerAim = Ref<PlayerAim>(player->getComponent<PlayerAim>());
        InputComponent = Ref<PlayerInput>(player->getComponent<PlayerInput>());
        originShifter = Ref<OriginShifter>(player->getComponent<OriginShifter>());
    }
    if (PlayerController* pc = playerController.get()) weaponObj = pc->weaponObj;
    if (SceneObject* p = pivot()) {
        lookControl = Ref<LookControl>(p->getComponent<LookControl>());
        viewAnimOffsets = Ref<ViewAnimOffsets>(p->getComponent<ViewAnimOffsets>());
    }
    if (SceneObject* w = weaponObj.get()) {
        weaponSway = Ref<WeaponSway>(w->getComponent<WeaponSway>());
        playerWeaponSet = Ref<PlayerWeaponSet>(w->getComponent<PlayerWeaponSet>());
    }
    AnimatorComponent = Ref<Animator>(getComponent<Animator>());
    // A landing plays the camera's own landing clip, when its animator has one.
    if (PlayerWalker* w = playerWalker.get()) {
        // The listener captures a copy of this Ref instead of the component itself, so the
        // callback touches no CameraControl state.
        Ref<Animator> anim = AnimatorComponent;
        w->onLand.addListener([anim] {
            if (Animator* a = anim.get(); a && a->controllerFile()) a->setTrigger("Land");
        });
    }
    currentDistance = 0;
    zoomDistance = 0;
    offsetAmt = offset;
}

// Runs the numbered steps in a fixed order: the weapon must be known before the scope rule, the
// mode before the follow target, and camPos before either placement method reads it.
void CameraControl::onLateUpdate() {
    const Time& t = engine().time();
    const float now = static_cast<float>(t.gameTime);
    const float dt = t.delta;
    const float sdt = t.smoothDelta;
    SceneObject* player = playerObj.get();
    PlayerWalker* walker = playerWalker.get();
    // Skips placement while paused or before time has advanced. thirdPerson divides by timeScale
    // and relies on this check to keep it above zero.
    if (player && walker && t.timeScale > 0 && dt > 0 && sdt > 0 && t.gameTime > 0) {
        // 1. The current weapon.
        PlayerWeaponSet* set = playerWeaponSet.get();
        currentWeapon = Ref<WeaponSlot>(set ? set->current() : nullptr);
        // 2. The camera button, then the scoped-weapon rule.
        if (allowThirdPerson) cameraButton(now, dt);
        // Comes after the button so that the scope rule has the last word on the mode used this
        // frame.
        scopedWeaponRule(now);
        // 3. The camera animation's angle offsets end with its clip.
        if (const Animator* a = AnimatorComponent.get(); a && a->normalizedTime(0) > 0.99f)
            CameraAnglesAnim = Vec3(0);
        // 4. Follow target.
        targetPos = thirdPersonActive ? player->position()
                                      : player->position() + viewRight(*player) * walker->leanPos;
        // 5. Follow smoothing time.
        float smoothing = 0;
        // For 0.1 s of unscaled time after an origin shift, the smoothed point is put straight on
        // the player. Otherwise it would still hold pre-shift coordinates and the view would glide
        // across the jump. At timeScale 0.5 the window is 0.05 s of game time.
        const OriginShifter* shifter = originShifter.get();
        if (shifter && now < shifter->lastShiftTime + 0.1f * t.timeScale) {
            tempLerpPos = player->position();
            smoothing = lerpSpeedAmt;
        } else if (now < movingTime + 0.75f) {
            // Within 0.75 s of movingTime the smoothing stays at zero, and the ramp below then
            // starts again from there.
            lerpSpeedAmt = 0;
        } else {
            const PlayerController* pc = playerController.get();
            const bool usual = (pc && pc->containerRemoved)
                                   ? player->parent() == nullptr
                                   : player->parent() == walker->mainObj.get();
            // Smoothing grows by one unit per second, so reaching a camSmoothSpeed of 0.1 from
            // zero takes 0.1 s. While the player hangs under some parent other than the usual one,
            // the target is 0.01, which keeps the camera close to the player.
            lerpSpeedAmt = moveTowards(lerpSpeedAmt, usual ? camSmoothSpeed : 0.01f, dt);
            smoothing = lerpSpeedAmt;
        }
        // 6. and 7. Smoothed follow point and camera height.
        tempLerpPos = smoothDamp(tempLerpPos, targetPos, dampVel, smoothing, sdt);
        // Height is damped apart from position, with the walker's own damping time. Only the
        // first-person branch below adds it to camPos.
        dampOrg = smoothDamp(dampOrg, walker->camHeight, dampVelocity, walker->camDampTime, sdt);
        // 8. Stance offset (third person).
        if (walker->crouched && walker->moving)
            stancePos = offsetAmt.y * 0.5f;
        else if (walker->prone)
            stancePos = offsetAmt.y * -0.7f;
        else if (walker->swimming && aiming())
            stancePos = offsetAmt.y * -0.3f;
        else
            stancePos = 0;
        // Closes a share of the gap each frame, 8% at dt 0.02, so a change of stance glides
        // instead of jumping.
        stancePosAmt = lerpClamped(stancePosAmt, stancePos, 4 * dt);
        // 9. This frame's camera position, then the mode's placement.
        if (thirdPersonActive) {
            camPos = tempLerpPos + player->up() * stancePosAmt;
        } else {
            // Animation and bob offsets are multiplied per axis, so with either one missing the
            // product is zero and the view gets no offset.
            Vec2 posAnim{0, 0};
            Vec2 posBob{0, 0};
            if (const ViewAnimOffsets* v = viewAnimOffsets.get()) posAnim = v->camPosAnim;
            if (const PlayerAim* a = playerAim.get()) posBob = a->camPosBobAmt;
            camPos = tempLerpPos + viewRight(*player) * (posAnim.x * posBob.x);
            camPos.y += dampOrg + posAnim.y * posBob.y;
        }
        if (thirdPersonActive)
            thirdPerson(now, dt, sdt);
        else
            firstPerson(now, dt);
    }
    // 10. Landing dip and weapon dip, every frame.
    landing(now, dt);
}

// Tells a tap from a hold. A press in first person enters the orbit at once; in third person the
// decision waits for the release or for the hold to last.
void CameraControl::cameraButton(float now, float dt) {
    const PlayerInput* in = InputComponent.get();
    if (!in) return;
    if (in->cameraPress) {
        tpPressTime = now;
        tpPressState = false;
        if (!thirdPersonActive) {
            thirdPersonActive = true;
            // Marks the press as used up, so that releasing the same press does not send the view
            // straight back to first person.
            tpPressState = true;
        }
    }
    if (in->cameraHold) {
        // After 0.2 s the press becomes an orbit, unless the player is aiming.
        if (now - tpPressTime > 0.2f && !aiming()) rotating = true;
    } else {
        // The tap window is 30 frames long, not a fixed time: 0.5 s at 60 frames per second, 1 s
        // at 30.
        if (now < tpPressTime + 30 * dt && !tpPressState) {
            if (!thirdPersonActive)
                thirdPersonActive = true;
            else if (allowFirstPerson && !tpSwitching)
                tpSwitching = true;
        }
        rotating = false;
        // rotated remembers that the player moved during an orbit. If the last orbit frame was an
        // idle one it is dropped, and the next follow frame then keeps the orbited yaw.
        if (idleRotating) rotated = false;
        tpPressState = true;
    }
}

// Weapons with fpZoomInTp aim in first person even when the player is using the orbit.
// tpScopeState marks a switch made by this rule, so ending the aim restores third person only in
// that case.
void CameraControl::scopedWeaponRule(float now) {
    const WeaponSlot* w = currentWeapon.get();
    if (!w || !w->fpZoomInTp) {
        tpScopeState = false;
        return;
    }
    const PlayerWeaponSet* set = playerWeaponSet.get();
    // A weapon drawn at 10 s with a readyTime of 0.6 cannot force the switch until after 10.6 s.
    const bool ready = set && set->lastSwitchTime + w->readyTime < now;
    if (aiming() && thirdPersonActive && ready) {
        thirdPersonActive = false;
        tpScopeState = true;
    }
    if (tpScopeState && !aiming()) {
        tpScopeState = false;
        thirdPersonActive = true;
    }
}

// Puts pivot and camera at camPos, then tilts the camera locally with animation, bob, lean and
// strafe. The tilt builds on last frame's local rotation, which is first eased back towards zero.
void CameraControl::firstPerson(float now, float dt) {
    if (tpState) restoreFirstPerson(now);
    SceneObject& cam = object();
    // The pivot moves first: it is the camera's parent, so moving it afterwards would carry the
    // camera off camPos.
    if (SceneObject* p = pivot()) p->setPosition(camPos);
    cam.setPosition(camPos);
    LookControl* look = lookControl.get();
    if (look) look->thirdPerson = false;

    const PlayerAim* aim = playerAim.get();
    const PlayerWalker* walker = playerWalker.get();
    const Time& t = engine().time();
    // A high rate in the first second after loading quickly clears any tilt the camera starts
    // with.
    if (t.sinceSceneLoad < 1)
        returnSpeedAmt = 32;
    else if (aim)
        returnSpeedAmt = viewUnderwater ? aim->swimRollReturnSpeed : aim->rollReturnSpeed;

    const float ts = t.timeScale;
    if (aim) {
        if (walker && walker->sprintActive) {
            rollAmt = aim->sprintStrafeRoll;
            // Zero at normal speed and growing as time slows: at timeScale 0.5 with slowMoLookRoll
            // 1 it is -500 here and -250 when walking out of water. The minus sign cancels against
            // the subtraction in the roll sum.
            lookRollAmt = (1 - ts) * -1000 * aim->slowMoLookRoll;
        } else {
            rollAmt = aim->walkStrafeRoll;
            if (viewUnderwater)
                lookRollAmt = aim->swimLookRoll * -100;
            else if (ts < 1)
                lookRollAmt = (1 - ts) * -500 * aim->slowMoLookRoll;
            else
                lookRollAmt = aim->lookRoll * -100;
        }
    }

    // This decay is what bounds the tilt. Each frame removes a share k of the roll and adds, say,
    // -rollAmt * k, so strafing with input 1 and rollAmt 2 settles near -2 at any frame rate.
    // Without it the roll would keep growing.
    cam.setLocalRotation(slerpClamped(cam.localRotation(), identityQuat(), dt * returnSpeedAmt));
    // Reaches full strength at frames of 1/75 s or longer and scales down for shorter ones: 0.5 at
    // 150 frames per second.
    deltaAmt = std::clamp(75 * dt, 0.f, 1.f);

    Vec3 anim{0, 0, 0};
    Vec3 bob{0, 0, 0};
    if (const ViewAnimOffsets* v = viewAnimOffsets.get()) anim = v->camAngleAnim;
    if (aim) bob = aim->camAngleBobAmt;
    const Vec3 e = viewAngles(cam.localRotation());
    const float k = dt * returnSpeedAmt;
    const float lean = walker ? walker->leanAmt : 0.f;
    const float strafe = walker ? walker->inputX : 0.f;
    const float side = aim ? aim->sideOffset : 0.f;
    const float pitch = e.x - anim.y * bob.y * deltaAmt + CameraAnglesAnim.x * deltaAmt;
    const float yaw = e.y - anim.x * bob.x * deltaAmt + CameraAnglesAnim.y * deltaAmt;
    const float roll = e.z - anim.z * bob.z * deltaAmt + CameraAnglesAnim.z * deltaAmt -
                       3 * lean * k - strafe * rollAmt * k - side * lookRollAmt * k;
    tempCamAngles = viewRotation(Vec3(pitch, yaw, roll));
    cam.setLocalRotation(tempCamAngles);
}

// Works out orbit angles, then distance, then placement. The distance is the sum of
// smoothedDistance, which eases towards the chosen zoom, and currentDistance, the obstacle
// correction.
void CameraControl::thirdPerson(float now, float dt, float sdt) {
    SceneObject& cam = object();
    SceneObject* piv = pivot();
    SceneObject* player = playerObj.get();
    LookControl* look = lookControl.get();
    PlayerWalker* walker = playerWalker.get();
    if (!piv || !player || !look || !walker) return;
    const Vec3 up = player->up();

    if (!tpState) {
        // Entering: the orbit grows out of the player's head.
        look->playerMovedTime = now;
        // Starts from the pivot's present facing so the view does not turn when the mode changes.
        look->yaw = viewAngles(piv->rotation()).y;
        camRotation = piv->rotation();
        currentDistance = 0;
        zoomDistance = 0.65f * maxZoom;
        // Starts the camera close to the head; the easing below then draws it out towards 0.65 of
        // maxZoom, for example 2.6 when maxZoom is 4.
        smoothedDistance = tpModeSwitchZoomDist - (walker->sprintActive ? 0.35f : 0.2f);
        // Stays off for the whole orbit, during which the weapon copies the camera's rotation;
        // restoreFirstPerson turns it on again.
        if (WeaponSway* sway = weaponSway.get()) sway->setEnabled(false);
        tpState = true;
    }

    if (SceneObject* w = weaponObj.get()) w->setRotation(cam.rotation());
    look->thirdPerson = true;
    horizontal = look->yaw;
    vertical = ClampAngle(look->pitch + look->recoilPitch, verticalMin, verticalMax);
    horizontal = ClampAngle(horizontal, -360, 360);
    smoothedDistance = lerpClamped(smoothedDistance, zoomDistance, 9 * sdt);
    targetPos2 = camPos + up * offsetAmt.y * 1.25f;
    const float ts = engine().time().timeScale;
    // Dividing by timeScale keeps the turn rate steady in slow motion. At 60 frames per second the
    // share is 0.35; at half speed a scaled sdt of 1/120 divided by 0.5 gives 0.35 again.
    camRotation = slerpClamped(camRotation, viewRotation(Vec3(-vertical, horizontal, 0)),
                               sdt * 0.35f * 60 / ts);
    // The side offset is divided by the distance because placement multiplies by it again: 0.4 at
    // distance 2 becomes 0.2, then 0.4. When an obstacle shortens the total to 1, the shift
    // shrinks to 0.2 too. At distance zero the last direction is kept.
    if (smoothedDistance != 0)
        direction = camRotation * -(kWorldForward + kWorldRight * offsetAmt.x / smoothedDistance);

    if (tpSwitching) {
        offsetAmt.x = lerpClamped(offsetAmt.x, 0, 6 * sdt);
        offsetAmt.y = lerpClamped(offsetAmt.y, fpZoomHeadHeight, 6 * sdt);
        zoomDistance = tpModeSwitchZoomDist;
        currentDistance = smoothDamp(currentDistance, 0, distanceVelocity, 0.075f, sdt);
        // The easing only approaches its goal, so a margin of 0.2 ends the move. thirdPersonActive
        // goes false here while tpState stays true, which makes the next firstPerson call do the
        // restoring.
        if (smoothedDistance < tpModeSwitchZoomDist + 0.2f) {
            smoothedDistance = targetDistance = currentDistance = zoomDistance = 0;
            if (PlayerBodyModel* body = playerBodyModel.get()) body->fpSwitchTime = now;
            thirdPersonActive = false;
            tpSwitching = false;
            targetPos2 = camPos + up * offsetAmt.y * 0.5f * walker->capsuleHeight();
        }
    } else {
        targetDistance = AdjustLineOfSight(targetPos2, direction);
        // Damping may lag behind a sudden obstacle by at most 0.5: with a target of -1.5 and a
        // damped value of -0.2, the result is -1.0.
        currentDistance =
            std::min(targetDistance + 0.5f,
                     smoothDamp(currentDistance, targetDistance, distanceVelocity, 0.15f, sdt));
        offsetAmt.x = lerpClamped(offsetAmt.x, offset.x, 6 * sdt);
        offsetAmt.y = lerpClamped(offsetAmt.y, offset.y, 6 * sdt);
        const WeaponSlot* w = currentWeapon.get();
        if (aiming()) {
            // Saves the zoom on the first aiming frame alone; saving on later frames would store
            // minZoom and lose the distance to return to.
            if (!zoomState) {
                zoomState = true;
                previousZoomDist = zoomDistance;
            }
            const PlayerWeaponSet* set = playerWeaponSet.get();
            const bool ready = !w || (set && set->lastSwitchTime + w->readyTime < now);
            // Weapons with a melee swing delay keep the current zoom while aiming.
            if (ready && (!w || w->meleeSwingDelay == 0)) zoomDistance = minZoom;
        } else {
            if (zoomState) {
                zoomState = false;
                zoomDistance = previousZoomDist;
            }
            // Scrolling zooms during an orbit hold only. A scroll of 0.1 moves the goal 0.5
            // closer, within minZoom and maxZoom.
            if (rotating)
                zoomDistance =
                    std::clamp(zoomDistance - 5 * TouchInput::axis(engine(), "Mouse Scroll Wheel"),
                               minZoom, maxZoom);
        }
    }

    const PlayerInput* in = InputComponent.get();
    const WeaponSlot* w = currentWeapon.get();
    const PlayerWeaponSet* set = playerWeaponSet.get();
    // Any movement, attack, throw or aim ends the idle orbit, and a weapon holds it off for 0.1 s
    // after its releaseTime.
    const bool idle = in && in->moveX == 0 && in->moveY == 0 && !in->fireHold && !in->grenadeHold &&
                      !in->meleePress && !(w && w->releaseTime + 0.1f > now) &&
                      !(set && set->offhandThrowActive) && !constantLooking && !aiming();
    const Vec3 placed =
        camPos + direction * (smoothedDistance + currentDistance) + up * offsetAmt.y;
    if (rotating || idle) {
        // Free orbit: the player keeps his facing.
        if (angleState) {
            piv->setRotation(cam.rotation());
            angleState = false;
        }
        if (rotating && in && (in->moveX != 0 || in->moveY != 0)) {
            rotated = true;
            idleRotating = false;
        } else {
            idleRotating = true;
        }
        look->idleOrbit = true;
        cam.setRotation(camRotation);
        cam.setPosition(placed);
    } else {
        // Follow: the player turns with the camera.
        if (!angleState) {
            // Moving during the orbit leaves the player's direction in charge, so yaw returns to
            // the pivot's facing. Without that movement, the player turns to where the camera
            // looks.
            if (rotated) {
                look->yaw = viewAngles(piv->rotation()).y;
                rotated = false;
            }
            // Lines the camera up with its parent once, so that from here on moving the pivot
            // carries the camera with it and no local offset remains.
            cam.setPosition(piv->position());
            cam.setRotation(piv->rotation());
            angleState = true;
        }
        idleRotating = false;
        look->idleOrbit = false;
        piv->setRotation(camRotation);
        piv->setPosition(placed);
    }
    if (!walker->moving)
        if (PlayerAim* a = playerAim.get()) a->sideOffset = a->raiseOffset = 0;
    (void)dt;
}

// Hands the orbit's final angles to LookControl. Clearing tpState at the end makes this run once
// per return.
void CameraControl::restoreFirstPerson(float now) {
    LookControl* look = lookControl.get();
    SceneObject* piv = pivot();
    if (look) {
        look->playerMovedTime = now;
        look->setEnabled(false);
    }
    if (piv) {
        // Uses the target angles instead of the eased camRotation, so the view agrees with the yaw
        // and pitch stored below.
        piv->setRotation(viewRotation(Vec3(-vertical, horizontal, 0)));
        object().setRotation(piv->rotation());
    }
    if (look) {
        look->setEnabled(true);
        look->yaw = horizontal;
        look->pitch = vertical;
        look->horizontalDelta = 0;
        // vertical already includes recoilPitch, so leaving the recoil in place would count it
        // twice.
        look->recoilPitch = look->recoilYaw = 0;
        look->yawRotation = look->pitchRotation = look->baseRotation = identityQuat();
    }
    if (WeaponSway* sway = weaponSway.get()) {
        sway->setEnabled(true);
        sway->sideOffset = sway->raiseOffset = 0;
    }
    tpState = false;
}

void CameraControl::landing(float now, float dt) {
    const PlayerWalker* walker = playerWalker.get();
    if (walker) {
        if (walker->fallingDistance < 1.25f && !walker->jumping) {
            // Starts one dip per landing. The flag is rearmed by a jump or a fall of 1.25 or more
            // once the last dip is over, so small steps do not trigger it.
            if (!landState) {
                landStartTime = now;
                landState = true;
            }
        } else if (landState && landStartTime + landTime < now) {
            landState = false;
        }
    }
    if (now < landStartTime + landTime) {
        // Capping dt at 0.1 keeps one long frame from producing a deep jolt. While paused the step
        // is zero and the dip holds still.
        const float step = landAmt * std::min(0.1f, dt);
        landValue += now < landStartTime + landTime / 2 ? -step : step;
    } else {
        // Up and down steps rarely cancel exactly with uneven frames, so the remainder is cleared
        // here.
        landValue = 0;
    }
    // Aiming cuts the weapon's share to a third: -0.075 gives -0.0225 normally and -0.0075 when
    // aiming.
    gunDown = landValue * (aiming() ? 0.1f : 0.3f);
    if (PlayerAim* a = playerAim.get()) a->jumpOffset = now > movingTime + 0.75f ? gunDown : 0.f;
}

// The strings are the names reflection knows the fields by, so renaming a member must not change
// its string while data still uses it. Running state such as tpState and landValue is listed
// beside the tunable values.
void CameraControl::reflect(TypeBuilder<CameraControl>& t) {
    using C = CameraControl;
    t.base<CameraRig>()
        .field("playerObjTransform", &C::playerObjTransform)
        .field("mainCameraTransform", &C::mainCameraTransform)
        .field("playerController", &C::playerController)
        .field("playerWalker", &C::playerWalker)
        .field("playerAim", &C::playerAim)
        .field("InputComponent", &C::InputComponent)
        .field("originShifter", &C::originShifter)
        .field("viewAnimOffsets", &C::viewAnimOffsets)
        .field("weaponSway", &C::weaponSway)
        .field("playerWeaponSet", &C::playerWeaponSet)
        .field("currentWeapon", &C::currentWeapon)
        .field("AnimatorComponent", &C::AnimatorComponent)
        .field("CameraAnglesAnim", &C::CameraAnglesAnim)
        .field("tempCamAngles", &C::tempCamAngles)
        .field("deltaAmt", &C::deltaAmt)
        .field("returnSpeedAmt", &C::returnSpeedAmt)
        .field("rollAmt", &C::rollAmt)
        .field("lookRollAmt", &C::lookRollAmt)
        .field("landState", &C::landState)
        .field("landStartTime", &C::landStartTime)
        .field("landTime", &C::landTime)
        .field("landAmt", &C::landAmt)
        .field("landValue", &C::landValue)
        .field("gunDown", &C::gunDown)
        .field("dampVel", &C::dampVel)
        .field("dampOrg", &C::dampOrg)
        .field("dampVelocity", &C::dampVelocity)
        .field("stancePos", &C::stancePos)
        .field("stancePosAmt", &C::stancePosAmt)
        .field("allowThirdPerson", &C::allowThirdPerson)
        .field("allowFirstPerson", &C::allowFirstPerson)
        .field("offset", &C::offset)
        .field("offsetAmt", &C::offsetAmt)
        .field("minZoom", &C::minZoom)
        .field("maxZoom", &C::maxZoom)
        .field("previousZoomDist", &C::previousZoomDist)
        .field("zoomState", &C::zoomState)
        .field("smoothedDistance", &C::smoothedDistance)
        .field("targetDistance", &C::targetDistance)
        .field("distanceVelocity", &C::distanceVelocity)
        .field("vertical", &C::vertical)
        .field("horizontal", &C::horizontal)
        .field("verticalMin", &C::verticalMin)
        .field("verticalMax", &C::verticalMax)
        .field("camRotation", &C::camRotation)
        .field("direction", &C::direction)
        .field("targetPos2", &C::targetPos2)
        .field("sphereSizeTpCol", &C::sphereSizeTpCol)
        .field("rayTestPadding", &C::rayTestPadding)
        .field("clipMask", &C::clipMask)
        .field("tpState", &C::tpState)
        .field("tpPressState", &C::tpPressState)
        .field("idleRotating", &C::idleRotating)
        .field("rotated", &C::rotated)
        .field("angleState", &C::angleState)
        .field("tpSwitching", &C::tpSwitching)
        .field("tpScopeState", &C::tpScopeState)
        .field("fpZoomHeadHeight", &C::fpZoomHeadHeight)
        .field("tpModeSwitchZoomDist", &C::tpModeSwitchZoomDist)
        .field("gun", &C::gun)
        .field("bobAngles", &C::bobAngles)
        .field("dampOriginX", &C::dampOriginX)
        .field("dampOriginY", &C::dampOriginY)
        .field("horizontalRotateSpeed", &C::horizontalRotateSpeed)
        .field("verticalRotateSpeed", &C::verticalRotateSpeed);
}

}  // namespace heist
