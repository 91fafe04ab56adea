// Clip playback by name, and the shipped door, guard and camera animations doing their jobs.
#include <cmath>

#include "platform/anim/AnimLibrary.h"
#include "platform/anim/AnimationPlayer.h"
#include "platform/core/Log.h"
#include "tests/anim/AnimTestSupport.h"

namespace heist::test {
namespace {

constexpr double kStep = 1.0 / 64;

std::shared_ptr<const AnimFile> shipped(const std::string& rel) {
    const auto& e = AnimLibrary::global().load(HEIST_CONTENT_DIR, rel);
    for (const auto& f : e.faults) ADD_FAILURE() << f;
    return e.file;
}

/// Heading of an object's forward axis about y, in degrees (well defined at 90, unlike Euler
/// angles read back from a rotation).
float yaw(const SceneObject* o) {
    const Vec3 f = o->localRotation() * Vec3(0, 0, 1);
    return glm::degrees(std::atan2(f.x, f.z));
}

struct PlayerTest : AnimFixture {
    SceneObject* door = engine.createObject("Door");
    SceneObject* leaf = engine.createObject("Leaf", door);
    AnimationPlayer* player = door->addComponent<AnimationPlayer>();
    PlayerTest() { player->addClipFile(shipped("anim/door.yaml")); }
};

TEST_F(PlayerTest, DoorClipsSwingTheLeafOpenAndShutAndThenStop) {
    EXPECT_FALSE(player->isPlaying());
    ASSERT_TRUE(player->play("DoorOpen"));
    EXPECT_TRUE(player->isPlaying());
    run(0.3, kStep);
    EXPECT_GT(yaw(leaf), 30);
    EXPECT_LT(yaw(leaf), 75);
    run(0.3125, kStep);  // 0.6 s in all: the clip's end
    EXPECT_NEAR(yaw(leaf), 90, 1e-3);
    EXPECT_FALSE(player->isPlaying());
    run(1, kStep);
    EXPECT_NEAR(yaw(leaf), 90, 1e-3);  // stays open

    EXPECT_EQ(door->sendMessage("Play", std::string("DoorClose")), 1);
    EXPECT_EQ(player->currentClip(), "DoorClose");
    run(0.625, kStep);
    EXPECT_NEAR(yaw(leaf), 0, 1e-3);
    EXPECT_FALSE(player->isPlaying());
}

TEST_F(PlayerTest, DoorKeysAddToTheLeafsOwnPose) {
    leaf->setLocalRotation(quatFromEulerDegrees({0, -90, 0}));  // a door hung the other way
    player->play("DoorOpen");
    run(0.625, kStep);
    EXPECT_NEAR(yaw(leaf), 0, 1e-3);
}

TEST_F(PlayerTest, StopHoldsThePoseAndTimeScaleZeroHoldsPlayback) {
    player->play("DoorOpen");
    run(0.25, kStep);
    player->stop();
    const float held = yaw(leaf);
    run(0.5, kStep);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(yaw(leaf), held);

    engine.setTimeScale(0);
    player->play("DoorClose");
    run(1, kStep);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_NEAR(yaw(leaf), 90, 1e-3);  // the clip's first pose, not moving
    EXPECT_EQ(player->time(), 0);
}

TEST_F(PlayerTest, AnUnknownClipWarnsOnceAndLeavesPlaybackAlone) {
    player->play("DoorOpen");
    LogCapture log;
    EXPECT_FALSE(player->play("DoorSlam"));
    EXPECT_FALSE(player->play("DoorSlam"));
    EXPECT_EQ(log.count("no clip 'DoorSlam'"), 1);
    EXPECT_EQ(player->currentClip(), "DoorOpen");
    EXPECT_TRUE(player->isPlaying());
}

TEST_F(PlayerTest, ALoopingClipKeepsPlaying) {
    player->addClipFile(parseAnim(R"(
clips: [{name: Spin, loop: true, tracks: [{path: Leaf, position: [[0, 0, 0, 0], [1, 1, 0, 0]]}]}]
)"));
    player->play("Spin");
    run(2.5, kStep);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_NEAR(leaf->localPosition().x, 0.5f, 1e-5);
}

// ---- The guards' and the camera's controllers ----

struct GuardTest : AnimFixture {
    SceneObject* body = engine.createObject("Guard");
    SceneObject* torso = engine.createObject("Torso", body);
    SceneObject* armR = engine.createObject("ArmR", torso);
    SceneObject* legL = engine.createObject("LegL", body);
    Animator* anim = body->addComponent<Animator>();
    GuardTest() {
        for (const char* n : {"Head", "ArmL"}) engine.createObject(n, torso);
        engine.createObject("Weapon", armR);
        engine.createObject("LegR", body);
        anim->setControllerFile(shipped("anim/guard.yaml"));
    }
};

TEST_F(GuardTest, AnimStateAndTheAttackTriggerDriveTheBody) {
    LogCapture log;
    run(0.5, kStep);
    EXPECT_EQ(anim->currentStateName(), "Idle");

    anim->setInteger("AnimState", 1);
    run(0.5, kStep);
    EXPECT_EQ(anim->currentStateName(), "Walk");
    const float stride = eulerDegreesFromQuat(legL->localRotation()).x;
    run(0.5, kStep);  // half a step later the leg has swung the other way
    EXPECT_LT(eulerDegreesFromQuat(legL->localRotation()).x * stride, 0);

    anim->setInteger("AnimState", 2);
    run(0.5, kStep);
    EXPECT_EQ(anim->currentStateName(), "Run");

    // The attack: the aim pose, then one shot per trigger, back to the aim.
    anim->setInteger("AnimState", 3);
    anim->setTrigger("Attack");
    engine.step(kStep);
    EXPECT_TRUE(anim->inTransition());
    EXPECT_EQ(anim->nextStateName(), "Fire");
    run(0.2, kStep);
    EXPECT_EQ(anim->currentStateName(), "Fire");
    run(0.3, kStep);
    EXPECT_EQ(anim->currentStateName(), "Aim");
    const Vec3 along = armR->localRotation() * Vec3(0, -1, 0);  // the arm hangs along -y
    EXPECT_GT(along.z, 0.99f);                                  // pointing ahead

    anim->setInteger("AnimState", 0);
    run(0.5, kStep);
    EXPECT_EQ(anim->currentStateName(), "Idle");
    EXPECT_LT((armR->localRotation() * Vec3(0, -1, 0)).y, -0.99f);  // hanging again
    EXPECT_FALSE(log.contains("finds no object")) << "the body has every part the clips name";
}

TEST_F(GuardTest, AShotThatEndsTheAttackReturnsStraightToIdle) {
    anim->setInteger("AnimState", 3);
    anim->setTrigger("Attack");
    engine.step(kStep);
    anim->setInteger("AnimState", 0);  // the attack routine finished with its one shot
    bool aimed = false;
    for (int i = 0; i < 64; ++i) {
        engine.step(kStep);
        aimed = aimed || anim->currentStateName() == "Aim" || anim->nextStateName() == "Aim";
    }
    EXPECT_FALSE(aimed);
    EXPECT_EQ(anim->currentStateName(), "Idle");
}

TEST(CameraAnimator, LandingDipsTheAnglesOnceAndReturnsToIdle) {
    registerTestTypes();
    Engine engine;
    installAnim(engine);
    SceneObject* cam = engine.createObject("Main Camera");
    auto* rig = cam->addComponent<CameraControlStandIn>();
    auto* anim = cam->addComponent<Animator>();
    anim->setControllerFile(shipped("anim/camera.yaml"));
    for (int i = 0; i < 8; ++i) engine.step(kStep);
    EXPECT_EQ(rig->CameraAnglesAnim, Vec3(0));

    anim->setTrigger("Land");
    for (int i = 0; i < 5; ++i) engine.step(kStep);
    EXPECT_EQ(anim->currentStateName(), "Land");
    EXPECT_GT(rig->CameraAnglesAnim.x, 0);            // a dip: pitch down
    for (int i = 0; i < 24; ++i) engine.step(kStep);  // the 0.35 s clip ends
    EXPECT_EQ(anim->currentStateName(), "Idle");
    EXPECT_EQ(rig->CameraAnglesAnim, Vec3(0));
    // Idle runs on: the rig's "played more than 0.99" test comes true within a second.
    for (int i = 0; i < 64; ++i) engine.step(kStep);
    EXPECT_GT(anim->normalizedTime(), 0.99f);
}

}  // namespace
}  // namespace heist::test
