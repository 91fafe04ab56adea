// The rig's shared pipeline and first-person view: follow, bob, stance and lean, roll, and the
// landing dip of the weapon.
#include <algorithm>
#include <cmath>

#include "tests/camera/RigFixture.h"

namespace heist::test {
namespace {

// The camera rig is run frame by frame on set input, and the camera's place and roll are compared
// with amounts read from the walker, the aim and the rig themselves, so many of the checks follow
// a change of tuning. Input goes in through the engine's axes and buttons, the walker and mover
// shift the player, and the rig turns that into the camera's pose and the weapon's dip. Time has
// to pass between a change and its check, since bob, lean and roll ease in. Jumps are staged by
// writing the walker's jumping flag, which the rig reads as take-off and landing.
TEST(ClampAngle, ReducesModulo360KeepingTheSignThenClamps) {
    struct Case {
        float angle, min, max, want;
    };
    // The sign survives the reduction: 725 becomes 5 and -370 becomes -10, while -30 stays -30 and
    // is then raised to the minimum -25. Were -5 turned into 355, the last case would give 85.
    const Case cases[] = {{370, -360, 360, 10}, {-30, -25, 85, -25}, {-370, -360, 360, -10},
                          {100, -25, 85, 85},   {725, -360, 360, 5}, {-5, -25, 85, -5}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(CameraControl::ClampAngle(c.angle, c.min, c.max), c.want)
            << c.angle << " in [" << c.min << ", " << c.max << "]";
}

class FirstPerson : public RigFixture {};

TEST_F(FirstPerson, TheCameraSitsAtTheEyeAndJumpsWithTheMoverInsteadOfEasing) {
    run(2);
    const Vec3 eye = pos() + Vec3(0, walker->standingCamHeight, 0);
    EXPECT_LT(glm::distance(cam->position(), eye), 1e-3f);
    EXPECT_EQ(pivotObj->position(), cam->position());

    // The mover puts the player 40 m away: the follow does not ease across the map.
    player->getComponent<PlayerMover>()->moveTo(Vec3(40, 1.02f, 0));
    // A single frame is enough to tell a jump from easing, which would still leave the camera far
    // behind after it.
    run(kFrame);
    EXPECT_LT(glm::distance(cam->position(), Vec3(40, 1.02f + walker->standingCamHeight, 0)),
              0.02f);
    // Zero smoothing is what makes the follow land on its goal within the frame.
    EXPECT_EQ(rig->lerpSpeedAmt, 0);

    // Something else moving the object (a spawn point) is noticed by the walker the same way.
    player->setPosition(Vec3(-30, 1.02f, 5));
    // This move does not go through the mover, so the test allows one more frame for it to be
    // noticed.
    run(2 * kFrame);
    EXPECT_LT(glm::distance(cam->position(), Vec3(-30, 1.02f + walker->standingCamHeight, 5)),
              0.02f);
}

TEST_F(FirstPerson, FollowSmoothingIsTheUsualOneOnlyInThePlayersUsualPlace) {
    run(2);
    EXPECT_NEAR(rig->lerpSpeedAmt, rig->camSmoothSpeed, 1e-6f);
    // Riding something he is parented to, the follow is nearly rigid.
    SceneObject* lift = engine.createObject("Lift");
    player->setParent(lift, true);
    run(0.5);
    // A small smoothing value means a tight follow; with the usual one the view would trail behind
    // whatever carries the player.
    EXPECT_NEAR(rig->lerpSpeedAmt, 0.01f, 1e-6f);
    player->setParent(nullptr, true);
    run(0.5);
    EXPECT_NEAR(rig->lerpSpeedAmt, rig->camSmoothSpeed, 1e-6f);
}

TEST_F(FirstPerson, WalkingBobsTheViewByTheAimsAmountsAndStandingHoldsItStill) {
    run(2);
    const float still = cam->position().x;
    run(0.5);
    EXPECT_FLOAT_EQ(cam->position().x, still);
    engine.input().setAxis("Vertical", 1);
    run(1);  // the bob fades in
    float side = 0, low = 0, high = -1;
    for (int i = 0; i < 120; ++i) {
        run(kFrame);
        // Eye height without the bob: the followed position plus the stance offset. Subtracting it
        // leaves the bob alone, whatever the player's own movement does.
        const float eyeY = rig->tempLerpPos.y + rig->dampOrg;
        side = std::max(side, std::fabs(cam->position().x - rig->tempLerpPos.x));
        low = std::min(low, cam->position().y - eyeY);
        high = std::max(high, cam->position().y - eyeY);
    }
    EXPECT_NEAR(side, aim->camPosBobAmt.x, 0.006f) << "sideways sway, one unit of offset";
    EXPECT_NEAR(low, -aim->camPosBobAmt.y, 0.01f) << "the view dips on each step";
    EXPECT_LE(high, 1e-4f);
}

TEST_F(FirstPerson, CrouchingLowersAndLeaningMovesAndRollsTheView) {
    run(2);
    ASSERT_TRUE(walker->SetCrouch(true));
    run(1.5);
    // The height is measured from the feet because crouching shortens the capsule and so shifts
    // its centre, from which the camera offset counts.
    const float feet = pos().y - walker->capsuleHeight() / 2;
    EXPECT_NEAR(cam->position().y - feet, walker->crouchingHeight / 2 + walker->crouchingCamHeight,
                0.01f);

    engine.input().setAxis("Lean", 1);
    run(1);
    EXPECT_NEAR(walker->leanPos, walker->leanDistance, 1e-4f);
    const Vec3 centre = pos() + Vec3(0, rig->dampOrg, 0);
    // The projection on the player's right keeps only the sideways part of the offset, which is
    // the part leaning adds.
    EXPECT_NEAR(glm::dot(cam->position() - centre, viewRight(*player)), walker->leanPos, 0.01f);
    EXPECT_LT(viewAngles(cam->localRotation()).z, -0.5f) << "the view tilts into the lean";
    engine.input().setAxis("Lean", 0);
    run(2);
    EXPECT_NEAR(viewAngles(cam->localRotation()).z, 0, 0.05f) << "and levels out again";
}

TEST_F(FirstPerson, StrafingRollsTheViewAndTheFirstSecondLevelsItFast) {
    run(0.5);
    EXPECT_EQ(rig->returnSpeedAmt, 32) << "the scene is under a second old";
    run(1);
    EXPECT_EQ(rig->returnSpeedAmt, aim->rollReturnSpeed);
    // The walking bob rolls the view too; over a second it averages out.
    auto meanRoll = [&] {
        float sum = 0;
        for (int i = 0; i < 60; ++i) {
            run(kFrame);
            sum += viewAngles(cam->localRotation()).z;
        }
        return sum / 60;
    };
    engine.input().setAxis("Horizontal", 1);
    run(0.5);
    // Negative roll is a tilt to the right, the same sign the lean test finds for leaning right.
    EXPECT_NEAR(meanRoll(), -aim->walkStrafeRoll, 0.25f) << "strafing right tilts right";
    engine.input().setAxis("Horizontal", -1);
    run(0.5);
    EXPECT_NEAR(meanRoll(), aim->walkStrafeRoll, 0.25f);
}

TEST_F(FirstPerson, APausedGameHoldsTheCameraButTheLandingDipStillArms) {
    run(2);
    const Vec3 p = cam->position();
    const Quat q = cam->rotation();
    walker->jumping = true;  // in the air: the dip re-arms once its time is over
    run(0.5);
    EXPECT_FALSE(rig->landState);
    engine.setTimeScale(0);
    walker->jumping = false;
    // Look and walk input are both given during the pause, so a camera that stays put proves the
    // pause holds it and not a lack of input.
    engine.input().setAxis("Mouse X", 20);
    engine.input().setAxis("Vertical", 1);
    run(0.3);
    EXPECT_TRUE(rig->landState) << "landing state advances while paused";
    // Exact equality is meant: not even a small step of easing may happen at time scale 0.
    EXPECT_EQ(cam->position(), p);
    EXPECT_EQ(cam->rotation(), q);
}

// After a landing the dip falls for half of landTime, rises for the other half, then is 0;
// aiming makes the weapon dip a third of the unaimed one.
TEST_F(FirstPerson, ALandingDipsTheWeaponAndAimingScalesItToAThird) {
    for (bool aiming : {false, true}) {
        SCOPED_TRACE(aiming ? "aiming" : "not aiming");
        engine.input().setButton("Fire2", aiming);
        // Two seconds let the change of aim settle and the dip of the previous round end before
        // the next jump.
        run(2);
        walker->jumping = true;
        // Time in the air is needed for the dip to arm again; without it the landing would start
        // none.
        run(0.5);
        walker->jumping = false;
        run(kFrame);
        ASSERT_TRUE(rig->landState);
        const float start = rig->landStartTime;
        float lowest = 0, lowestAt = 0, lowestGun = 0, lowestJump = 0;
        // The small margin keeps rounding of the float clock from adding a frame past the end of
        // the dip.
        while (now() < start + rig->landTime - 1e-4f) {
            run(kFrame);
            if (rig->landValue < lowest) {
                lowest = rig->landValue;
                lowestAt = now() - start;
                lowestGun = rig->gunDown;
                lowestJump = aim->jumpOffset;
            }
        }
        // The lowest point is sampled once per frame, so it may be seen up to about a frame off
        // the true half time.
        EXPECT_NEAR(lowestAt, rig->landTime / 2, 1.5f * static_cast<float>(kFrame));
        // The dip falls at a rate of landAmt for half of landTime, hence the product; with a rate
        // of 2 over 0.2 s in all it would reach -0.2.
        EXPECT_NEAR(lowest, -rig->landAmt * rig->landTime / 2, 0.02f);
        // A dip of -0.2 moves the weapon by -0.06, or by -0.02 while aiming.
        EXPECT_NEAR(lowestGun, lowest * (aiming ? 0.1f : 0.3f), 1e-5f);
        EXPECT_FLOAT_EQ(lowestJump, lowestGun);
        run(2 * kFrame);
        EXPECT_EQ(rig->landValue, 0);
        EXPECT_EQ(aim->jumpOffset, 0);
    }
}

TEST_F(FirstPerson, RightAfterAMoveTheWeaponDipIsHeldAtZero) {
    run(2);
    walker->jumping = true;
    run(0.5);
    // The move comes while still in the air and the landing right after it, so the dip falls
    // inside the time in which the weapon is held.
    player->getComponent<PlayerMover>()->moveTo(Vec3(5, 1.02f, 5));
    walker->jumping = false;
    run(0.1);
    EXPECT_LT(rig->landValue, 0) << "the dip runs";
    EXPECT_EQ(aim->jumpOffset, 0) << "but the weapon keeps still for 0.75 s after the move";
}

}  // namespace
}  // namespace heist::test
