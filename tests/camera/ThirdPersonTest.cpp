// The third-person orbit: the camera button, line of sight, aiming, zoom and the way back.
#include <cmath>

#include "tests/camera/RigFixture.h"

namespace heist::test {
namespace {

// The orbit camera is taken through its switches by the same button and axis input a player gives,
// and its flags and distances are read back from the rig. Entering means a tap of the camera
// button followed by time for the orbit to reach its distance; holding, aiming or walking then
// changes it from there. thirdPersonActive flips as soon as a view is chosen, while tpState drops
// only once first person is restored, so tests on the way back let time pass between the two.
// Buttons and axes stay set until changed, and several steps build on input left on by the one
// before.
class ThirdPerson : public RigFixture {
public:
    /// Into third person, settled at the full orbit.
    void enter() {
        // The scene runs a second before the tap, so the switch starts from a settled first-person
        // view.
        run(1);
        tapCamera();
        run(3);
        // A failed ASSERT here ends only enter, so the calling test would go on outside third
        // person.
        ASSERT_TRUE(rig->thirdPersonActive);
        ASSERT_TRUE(rig->tpState);
    }
};

TEST_F(ThirdPerson, APressSwitchesAtOnceAHoldOrbitsAndATapSwitchesBack) {
    run(1);
    press("Camera");
    run(kFrame);
    EXPECT_TRUE(rig->thirdPersonActive) << "third person at the press";
    // Held for a frame plus 0.1 s, still under the 0.2 s limit; the 0.15 s that follow take it
    // past.
    run(0.1);
    EXPECT_FALSE(rig->rotating);
    run(0.15);
    EXPECT_TRUE(rig->rotating) << "held past 0.2 s: free orbit";
    letGo("Camera");
    run(1);
    EXPECT_FALSE(rig->rotating);
    EXPECT_TRUE(rig->thirdPersonActive) << "releasing a hold does not switch back";

    tapCamera();
    EXPECT_TRUE(rig->tpSwitching);
    run(2);
    EXPECT_FALSE(rig->thirdPersonActive);
    EXPECT_FALSE(rig->tpState) << "first person restored";
    EXPECT_TRUE(look->enabled());
    EXPECT_TRUE(sway->enabled());
    EXPECT_LT(glm::distance(cam->position(), pos() + Vec3(0, walker->standingCamHeight, 0)), 0.05f);
}

TEST_F(ThirdPerson, WithoutFirstPersonAllowedATapDoesNothing) {
    rig->allowFirstPerson = false;
    // Only the way back is barred: entering third person works as usual with the flag off.
    enter();
    tapCamera();
    run(1);
    EXPECT_TRUE(rig->thirdPersonActive);
    EXPECT_FALSE(rig->tpSwitching);
}

TEST_F(ThirdPerson, TheOrbitSitsBehindAndBesideThePlayerWithItsPitchClamped) {
    enter();
    EXPECT_NEAR(rig->zoomDistance, 0.65f * rig->maxZoom, 1e-5f);
    EXPECT_NEAR(orbitDistance(), rig->zoomDistance, 0.3f);
    EXPECT_LT(cam->position().z, pos().z - 5) << "behind the player, who faces +z";
    EXPECT_LT(glm::dot(cam->position() - pos(), viewRight(*player)), 0)
        << "a positive shoulder offset puts the camera on the side opposite the orbit's right";
    EXPECT_FALSE(sway->enabled());
    // The pitch is written straight into the look control, past what the orbit allows, so the
    // clamp to -25..85 must come from the rig.
    look->pitch = 100;
    run(kFrame);
    EXPECT_FLOAT_EQ(rig->vertical, 85);
    look->pitch = -60;
    run(kFrame);
    EXPECT_FLOAT_EQ(rig->vertical, -25);
}

TEST_F(ThirdPerson, AWallBehindPullsTheCameraInAtOnceThenNearerAndLetsItOutWhenGone) {
    enter();
    // The wall is 0.4 thick around z = -3, so its faces are at -3.2 and -2.8, between the player
    // and the settled camera.
    SceneObject* wall = box("Wall", Vec3(0, 2, -3), Vec3(20, 6, 0.4f));
    run(kFrame);
    // At once: no farther than where the line-of-sight sphere touches the wall.
    const float touch = rig->zoomDistance + rig->targetDistance + 0.5f;
    // targetDistance is a negative offset that already holds the extra 0.5, so touch adds it back.
    // With a zoom of 6 and contact at 3 the offset is -3.5, and 6 - 3.5 + 0.5 gives 3.
    EXPECT_LT(rig->smoothedDistance + rig->currentDistance, touch + 0.05f);
    EXPECT_GT(cam->position().z, -3 + 0.2f - 0.01f - 0.3f);
    run(2);
    EXPECT_NEAR(rig->currentDistance, rig->targetDistance, 0.02f) << "then 0.5 nearer";
    // Once settled the camera is at least 0.3 in front of the near face, that is beyond -2.5.
    EXPECT_GT(cam->position().z, -2.8f + 0.3f);

    engine.destroy(wall);
    run(0.2);
    EXPECT_LT(rig->currentDistance, -0.5f) << "eases out, not at once";
    run(3);
    EXPECT_NEAR(rig->currentDistance, 0, 0.01f);
    EXPECT_LT(cam->position().z, -5);
}

TEST_F(ThirdPerson, UsableAndNoHitMarkObjectsNeverPushTheCameraIn) {
    enter();
    for (const char* tag : {"Usable", "NoHitMark"}) {
        SCOPED_TRACE(tag);
        // The same box as in the wall test, so only the tag can explain that the camera stays out.
        SceneObject* door = box("Door", Vec3(0, 2, -3), Vec3(20, 6, 0.4f));
        door->setTag(tag);
        run(1);
        EXPECT_EQ(rig->targetDistance, 0);
        EXPECT_LT(cam->position().z, -5);
        engine.destroy(door);
        run(kFrame);
    }
}

TEST_F(ThirdPerson, AimingShortensTheOrbitOrForAScopeSwitchesToFirstPerson) {
    set->SelectSlot(0);
    enter();
    const float orbit = rig->zoomDistance;
    press("Fire2");
    run(1);
    EXPECT_FLOAT_EQ(rig->zoomDistance, rig->minZoom);
    letGo("Fire2");
    run(1);
    EXPECT_FLOAT_EQ(rig->zoomDistance, orbit) << "back to the earlier distance";

    set->SelectSlot(1);  // the scoped rifle
    run(1);
    press("Fire2");
    // The rifle in slot 1 has fpZoomInTp set and the pistol has not, which is why the same button
    // now leaves third person.
    run(kFrame * 2);
    EXPECT_FALSE(rig->thirdPersonActive);
    EXPECT_TRUE(rig->tpScopeState);
    run(0.5);
    EXPECT_FALSE(rig->tpState) << "looking through the scope in first person";
    letGo("Fire2");
    run(kFrame * 2);
    // tpScopeState marks that aiming caused the switch, so letting go brings the orbit back
    // without a press of the camera button.
    EXPECT_TRUE(rig->thirdPersonActive) << "and back to third person when aiming ends";
    EXPECT_FALSE(rig->tpScopeState);
}

TEST_F(ThirdPerson, TheWheelZoomsOnlyWhileTheButtonIsHeldAndNotAiming) {
    enter();
    const float orbit = rig->zoomDistance;
    engine.input().setAxis("Mouse Scroll Wheel", 1);
    run(0.5);
    EXPECT_FLOAT_EQ(rig->zoomDistance, orbit) << "the button is not held";
    // The wheel axis is still at 1 from before, so the button alone makes the difference.
    press("Camera");
    run(1);
    EXPECT_FLOAT_EQ(rig->zoomDistance, rig->minZoom) << "zoomed in as far as allowed";
    engine.input().setAxis("Mouse Scroll Wheel", -1);
    run(1);
    EXPECT_FLOAT_EQ(rig->zoomDistance, rig->maxZoom) << "and out as far as allowed";
    // Camera button and wheel are still held outwards here, yet the distance goes to the minimum.
    press("Fire2");
    run(0.5);
    EXPECT_FLOAT_EQ(rig->zoomDistance, rig->minZoom) << "aiming takes over the orbit";
}

TEST_F(ThirdPerson, StandingStillOrbitsFreelyAndMovingTurnsThePlayerWithTheCamera) {
    enter();
    EXPECT_TRUE(rig->idleRotating);
    EXPECT_TRUE(look->idleOrbit);
    const Quat facing = player->rotation();
    engine.input().setAxis("Mouse X", 20);
    run(0.5);
    // The mouse is stopped before walking, so the yaw the player must turn to stands still.
    engine.input().setAxis("Mouse X", 0);
    EXPECT_EQ(player->rotation(), facing) << "the idle orbit leaves the player's facing alone";
    engine.input().setAxis("Vertical", 1);
    run(0.5);
    EXPECT_FALSE(rig->idleRotating);
    EXPECT_FALSE(look->idleOrbit);
    EXPECT_NE(player->rotation(), facing) << "moving, he turns to the camera's yaw";
    EXPECT_NEAR(viewAngles(player->rotation()).y, look->yaw, 0.5f);
}

}  // namespace
}  // namespace heist::test
