// Dynamic and kinematic rigid bodies, and bad collider input.
#include "platform/core/Log.h"
#include "tests/physics/PhysicsTestSupport.h"

namespace heist::test {
namespace {

// Ten frames are 0.2 s, in which gravity would pull the puck down by about 0.2 m, far more than
// the tolerance. The second half checks that the simulated position reaches the object.
TEST_F(PhysicsTest, BodyWithoutGravityKeepsItsVelocityAndWritesItsPoseBack) {
    SceneObject* o = make("Puck", Vec3(0, 10, 0));
    sphere(o, 0.5f);
    RigidBody* rb = body(o, false, false);
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_NEAR(o->position().y, 10, 1e-4f);
    rb->setVelocity(Vec3(2, 0, 0));
    for (int i = 0; i < 50; ++i) frame();  // one second
    EXPECT_NEAR(o->position().x, 2, 0.01f);
    EXPECT_NEAR(rb->velocity().x, 2, 0.01f);
}

// A position set on the object has to win over the simulated one, which would otherwise be written
// back over it.
TEST_F(PhysicsTest, MovingADynamicBodysObjectTeleportsIt) {
    SceneObject* o = make("Crate", Vec3(0, 10, 0));
    box(o, Vec3(1));
    body(o, false, false);
    frame();
    o->setPosition(Vec3(30, 1, 0));
    frame();
    EXPECT_NEAR(o->position().x, 30, 1e-3f);
    RaycastHit h;
    // The object's own position could be right while the collider stayed behind, so a ray looks
    // for the collider too. The top of the 1 m crate centred at y = 1 is at 1.5.
    ASSERT_TRUE(world.raycast(Vec3(30, 5, 0), Vec3(0, -1, 0), 10, &h));
    EXPECT_NEAR(h.point.y, 1.5f, 1e-3f);
}

TEST_F(PhysicsTest, StuckArrowDropsOnceMadeDynamicAndSolid) {
    SceneObject* floor = make("Floor", Vec3(0, -0.5f, 0));
    box(floor, Vec3(20, 1, 20));
    SceneObject* arrow = make("Arrow", Vec3(0, 3, 0));
    // Starts as a trigger on a kinematic body, so it neither falls nor touches anything solid
    // until both are switched below.
    BoxCollider* c = box(arrow, Vec3(0.1f, 0.1f, 0.8f), true);
    RigidBody* rb = body(arrow, true);
    for (int i = 0; i < 20; ++i) frame();
    EXPECT_NEAR(arrow->position().y, 3, 1e-4f);  // kinematic: stays where it is stuck
    rb->setKinematic(false);
    c->setTrigger(false);
    // 2.4 s; the fall of nearly 3 m takes about 0.8 s, and the rest lets the arrow settle. It then
    // lies at half its 0.1 m thickness.
    for (int i = 0; i < 120; ++i) frame();
    EXPECT_NEAR(arrow->position().y, 0.05f, 0.03f);
}

TEST_F(PhysicsTest, KinematicBodyPushesADynamicOne) {
    SceneObject* floor = make("Floor", Vec3(0, -0.5f, 0));
    box(floor, Vec3(50, 1, 50));
    SceneObject* crate = make("Crate", Vec3(2, 0.5f, 0));
    box(crate, Vec3(1));
    body(crate, false);
    SceneObject* pusher = make("Pusher", Vec3(0, 0.5f, 0));
    box(pusher, Vec3(1, 1, 3));
    body(pusher, true);
    for (int i = 0; i < 100; ++i) {
        // Moves 0.03 m per step, or 1.5 m/s. The faces meet at x = 1, after about 34 frames. The
        // last position is 2.97 with the front face at 3.47, so a crate that is pushed ahead has
        // its centre near 3.97.
        pusher->setPosition(Vec3(0.03f * static_cast<float>(i), 0.5f, 0));
        frame();
    }
    EXPECT_GT(crate->position().x, 3.5f);
}

// A crate that has come to rest (asleep) still gets pushed by a character that walks into it,
// and a world whose only dynamic body sleeps still simulates it.
TEST_F(PhysicsTest, KinematicBodyWakesAndPushesACrateAtRest) {
    SceneObject* floor = make("Floor", Vec3(0, -0.5f, 0));
    box(floor, Vec3(50, 1, 50));
    SceneObject* crate = make("Crate", Vec3(2, 0.5f, 0));
    box(crate, Vec3(1));
    body(crate, false);
    // Far enough off that the crate lies undisturbed during the wait and for more than 230 frames
    // of the approach.
    SceneObject* pusher = make("Pusher", Vec3(-6, 0.5f, 0));
    box(pusher, Vec3(1, 1, 3));
    body(pusher, true);
    for (int i = 0; i < 250; ++i) frame();  // five seconds: both at rest
    const Vec3 rest = crate->position();
    EXPECT_NEAR(rest.y, 0.5f, 0.02f);
    for (int i = 0; i < 400; ++i) {
        // Reaches x = 5.97 at the end. A crate that failed to wake would still be near x = 2, well
        // short of the 3.5 asked for.
        pusher->setPosition(Vec3(-6 + 0.03f * static_cast<float>(i), 0.5f, 0));
        frame();
    }
    EXPECT_GT(crate->position().x, 3.5f);
}

TEST_F(PhysicsTest, TriggerOnADynamicBodyFollowsIt) {
    SceneObject* o = make("Car", Vec3(0, 0, 0));
    box(o, Vec3(1));
    // A second collider on the same object: the solid box and the larger trigger share one body
    // and must move together.
    sphere(o, 2, true);
    RigidBody* rb = body(o, false, false);
    rb->setVelocity(Vec3(0, 0, 10));
    for (int i = 0; i < 50; ++i) frame();
    RaycastHit h;
    // Triggers have to be asked for. A ray that ignored them would pass through to the solid box
    // and report about 9.5 instead of 8.
    ASSERT_TRUE(
        world.raycast(Vec3(0, 0, 20), Vec3(0, 0, -1), 20, &h, kAllLayers, QueryTriggers::Collide));
    EXPECT_NEAR(h.distance, 8, 0.05f);  // the car is near z = 10, its 2 m trigger reaches z = 12
}

TEST_F(PhysicsTest, BadShapesAreReportedWithTheirObjectAndNotRegistered) {
    // Created before the bad shapes, so that their messages are caught.
    LogCapture logs;
    SceneObject* o = make("Broken", Vec3(0));
    o->addComponent<BoxCollider>()->setSize(
        Vec3(-1, 1, 1));  // registered first at size 1, then refused
    EXPECT_TRUE(logs.contains("collider on 'Broken': box size must be three finite numbers >= 0"));

    SceneObject* m = make("BadMesh", Vec3(0));
    SceneObject* holder = engine.createObject("Holder");
    // The inactive holder delays registration until the mesh is in place, so the mesh is checked
    // when the holder becomes active. It is also why the message names the path 'Holder/BadMesh'.
    holder->setActive(false);
    m->setParent(holder);
    auto* mc = m->addComponent<MeshCollider>();
    auto mesh = std::make_shared<TriangleMesh>();
    mesh->vertices = {Vec3(0), Vec3(1, 0, 0), Vec3(0, 0, 1)};
    // Three vertices allow the indices 0 to 2, so 7 points outside the list.
    mesh->indices = {0, 1, 7};
    mc->setMesh(mesh);
    holder->setActive(true);
    EXPECT_TRUE(
        logs.contains("collider on 'Holder/BadMesh': mesh index 7 is out of range (3 vertices)"));
    // Id 0 marks a collider that is not in the world.
    EXPECT_EQ(mc->id(), 0u);
    // The world must still step with a refused collider in the scene.
    frame();
}

TEST_F(PhysicsTest, WorldWithoutEngineCollidersPosedByHand) {
    // Made without an engine, so no component or object takes part: colliders are described by
    // specs, moved by id and stepped by hand.
    PhysicsWorld pw;
    std::vector<PhysicsEvent> events;
    pw.setEventListener([&](const PhysicsEvent& e) { events.push_back(e); });
    ColliderSpec zone;
    zone.shape.type = ShapeType::Box;
    zone.shape.size = Vec3(2);
    zone.isTrigger = true;
    ColliderId z = pw.addCollider(zone);
    ColliderSpec probe;
    probe.shape.type = ShapeType::Sphere;
    probe.shape.radius = 0.2f;
    probe.kind = BodyKind::Kinematic;
    // The zone reaches 1 m from the origin and the probe has a radius of 0.2, so at x = 5 they are
    // well apart and the first step must stay silent.
    probe.position = Vec3(5, 0, 0);
    ColliderId p = pw.addCollider(probe);
    pw.physicsStep(0.02f);
    EXPECT_TRUE(events.empty());
    pw.setColliderPose(p, Vec3(0), identityQuat());
    pw.physicsStep(0.02f);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, PhysicsEventType::TriggerEnter);
    // The trigger comes first in the event, the collider that entered it second.
    EXPECT_EQ(events[0].a, z);
    EXPECT_EQ(events[0].b, p);
    // Removing the trigger while the probe is inside must still end the overlap, so that each
    // enter gets its exit.
    pw.removeCollider(z);
    pw.physicsStep(0.02f);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].type, PhysicsEventType::TriggerExit);
}

}  // namespace
}  // namespace heist::test
