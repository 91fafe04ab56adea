// Solid contacts and ignored pairs.
#include "tests/physics/PhysicsTestSupport.h"

namespace heist::test {
namespace {

// A ball of radius 0.5 starts half a metre above a floor whose top is at y = 0. Both record into
// the same log, so a test sees each contact from both sides. No frame has run yet, so a test can
// still change the setup before anything touches.
struct Drop : PhysicsTest {
    Drop() {
        floor = make("Floor", Vec3(0, -0.5f, 0));
        floorBox = box(floor, Vec3(10, 1, 10));
        floor->addComponent<Recorder>(&log);
        ball = make("Ball", Vec3(0, 1, 0));
        ballCollider = sphere(ball, 0.5f);
        ballBody = body(ball, false);
        ball->addComponent<Recorder>(&log);
    }
    void run(int frames) {
        for (int i = 0; i < frames; ++i) frame();
    }
    SceneObject* floor = nullptr;
    BoxCollider* floorBox = nullptr;
    SceneObject* ball = nullptr;
    SphereCollider* ballCollider = nullptr;
    RigidBody* ballBody = nullptr;
};

TEST_F(Drop, BallLandsOnceAndRestsOnTheFloor) {
    // Two seconds, while the fall takes about a third of one. The many frames at rest must add no
    // further callbacks.
    run(100);
    EXPECT_EQ(join(takeLog()), "Floor:begin(Ball) Ball:begin(Floor)");
    EXPECT_NEAR(ball->position().y, 0.5f, 0.02f);
    // Lifted away: the contact ends once.
    ballBody->setKinematic(true);
    ball->setPosition(Vec3(0, 5, 0));
    run(3);
    EXPECT_EQ(join(takeLog()), "Floor:end(Ball) Ball:end(Floor)");
}

TEST_F(Drop, IgnoredPairNeitherCollidesNorCallsBack) {
    ignoreCollision(*ballCollider, *floorBox);
    // Asked with the two swapped: the pair has no order.
    EXPECT_TRUE(collisionIgnored(*floorBox, *ballCollider));
    run(60);
    EXPECT_EQ(join(takeLog()), "");
    EXPECT_LT(ball->position().y, -1.f);  // fell through
}

TEST_F(Drop, IgnoringWhileTouchingEndsTheContactAndUnignoringRestoresIt) {
    run(60);
    // Throws away the landing, so that only the changes below are compared.
    takeLog();
    ignoreCollision(*ballCollider, *floorBox);
    frame();
    EXPECT_EQ(join(takeLog()), "Floor:end(Ball) Ball:end(Floor)");
    ignoreCollision(*ballCollider, *floorBox, false);
    // In its one ignored frame the ball sinks only a few millimetres, so it still touches and the
    // contact begins again at once.
    frame();
    EXPECT_EQ(join(takeLog()), "Floor:begin(Ball) Ball:begin(Floor)");
}

TEST_F(Drop, IgnoredTriggerPairRaisesNoTriggerCallbacks) {
    floorBox->setTrigger(true);
    ignoreCollision(*ballCollider, *floorBox);
    // 0.8 s is long enough to fall through the whole 1 m trigger, so both an enter and an exit
    // would have shown.
    run(40);
    EXPECT_EQ(join(takeLog()), "");
}

TEST_F(Drop, LayersThatDoNotCollideLetTheBallThrough) {
    floor->setLayer(9);
    ball->setLayer(8);
    world.setLayerCollision(8, 9, false);
    // Set as 8 and 9, asked as 9 and 8: the layer rule holds both ways.
    EXPECT_FALSE(world.layersCollide(9, 8));
    run(60);
    EXPECT_EQ(join(takeLog()), "");
    EXPECT_LT(ball->position().y, -1.f);
}

TEST_F(Drop, KinematicAndStaticSolidsRaiseNoContacts) {
    ballBody->setKinematic(true);
    // The ball's lowest point is at -0.3, inside the floor, yet with no dynamic body in the pair
    // no contact is raised.
    ball->setPosition(Vec3(0, 0.2f, 0));  // overlapping the floor
    run(5);
    EXPECT_EQ(join(takeLog()), "");
}

TEST_F(PhysicsTest, ATriggerNeverReportsTheCollidersOfItsOwnObject) {
    SceneObject* guard = make("Guard", Vec3(0));
    box(guard, Vec3(1));
    // The 2 m trigger encloses the box of the same object. Two frames give both an enter and a
    // stay the chance to appear.
    sphere(guard, 2, true);
    body(guard, true);
    guard->addComponent<Recorder>(&log);
    frame();
    frame();
    EXPECT_EQ(join(takeLog()), "");
}

}  // namespace
}  // namespace heist::test
