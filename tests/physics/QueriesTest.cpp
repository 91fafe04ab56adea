// Ray casts (nearest and all hits), line casts and sphere casts.
#include <cmath>
#include <map>
#include <random>

#include "platform/physics/CapsuleCollider.h"
#include "tests/physics/PhysicsTestSupport.h"

namespace heist::test {
namespace {

/// Boxes in a row along +x, 1 m deep, their near faces at x = 2, 4, 6, 8, on layers 0, 3, 5,
/// 0; the last one is a trigger.
struct Row : PhysicsTest {
    Row() {
        const int layers[] = {0, 3, 5, 0};
        for (int i = 0; i < 4; ++i) {
            SceneObject* o = make("B" + std::to_string(i), Vec3(2.5f + 2 * i, 0, 0), layers[i]);
            cols.push_back(box(o, Vec3(1), i == 3));
            objs.push_back(o);
        }
    }
    std::map<std::string, float> hitsByName(std::uint32_t mask, float dist,
                                            QueryTriggers t = QueryTriggers::UseGlobal) {
        std::map<std::string, float> out;
        for (const RaycastHit& h : world.raycastAll(Vec3(0), Vec3(1, 0, 0), dist, mask, t)) {
            EXPECT_EQ(h.collider, h.object->getComponent<Collider>());
            EXPECT_EQ(h.colliderId, h.collider->id());
            EXPECT_NEAR(h.point.x, h.distance, 1e-4f);
            EXPECT_NEAR(h.normal.x, -1.f, 1e-4f);
            // To 0.1 mm: a hit distance carries the float rounding of Bullet's ray fraction.
            out[h.object->name()] = std::round(h.distance * 1e4f) / 1e4f;
        }
        return out;
    }
    std::vector<BoxCollider*> cols;
    std::vector<SceneObject*> objs;
};

TEST_F(Row, RaycastAllReturnsEveryColliderAlongTheRayWithinTheMaskAndDistance) {
    using M = std::map<std::string, float>;
    EXPECT_EQ(hitsByName(kAllLayers, 20), (M{{"B0", 2}, {"B1", 4}, {"B2", 6}}));
    EXPECT_EQ(hitsByName(layerBit(0) | layerBit(5), 20), (M{{"B0", 2}, {"B2", 6}}));
    EXPECT_EQ(hitsByName(layerBit(3), 20), (M{{"B1", 4}}));
    EXPECT_EQ(hitsByName(kAllLayers, 5), (M{{"B0", 2}, {"B1", 4}}));
    EXPECT_EQ(hitsByName(kAllLayers, 20, QueryTriggers::Collide),
              (M{{"B0", 2}, {"B1", 4}, {"B2", 6}, {"B3", 8}}));
    world.queriesHitTriggers = true;
    EXPECT_EQ(hitsByName(layerBit(0), 20), (M{{"B0", 2}, {"B3", 8}}));
}

TEST_F(Row, NearestHitLinecastAndDestroyedObjects) {
    RaycastHit h;
    ASSERT_TRUE(world.raycast(Vec3(0), Vec3(3, 0, 0), INFINITY, &h));  // direction need not be unit
    EXPECT_EQ(h.object, objs[0]);
    EXPECT_FLOAT_EQ(h.distance, 2);
    ASSERT_TRUE(world.raycast(Vec3(0), Vec3(1, 0, 0), 20, &h, ~layerBit(0)));
    EXPECT_EQ(h.object, objs[1]);
    EXPECT_FALSE(world.raycast(Vec3(0), Vec3(1, 0, 0), 1.9f, &h));
    EXPECT_FALSE(world.raycast(Vec3(0), Vec3(0), 10, &h));
    EXPECT_TRUE(world.linecast(Vec3(0), Vec3(2.2f, 0, 0)));
    EXPECT_FALSE(world.linecast(Vec3(0), Vec3(1.8f, 0, 0)));
    EXPECT_FALSE(world.linecast(Vec3(0, 2, 0), Vec3(9, 2, 0)));
    // From the destroy call on, an object is gone for queries (its collider leaves at the end
    // of the frame).
    engine.destroy(objs[0]);
    ASSERT_TRUE(world.raycast(Vec3(0), Vec3(1, 0, 0), 20, &h));
    EXPECT_EQ(h.object, objs[1]);
    EXPECT_EQ(world.raycastAll(Vec3(0), Vec3(1, 0, 0), 20).size(), 2u);
}

/// raycastAll hands Bullet only the piece of the ray inside each collider's bounds; its hits
/// must match the nearest-hit query, which casts the whole ray, including rays that start or
/// end inside a collider and rays that pass a rotated box's bounds but miss the box.
TEST_F(PhysicsTest, RaycastAllAgreesWithTheNearestHitAtTheEndsOfTheRay) {
    SceneObject* b = make("Box", Vec3(5, 0, 0));
    b->setRotation(quatFromEulerDegrees(Vec3(0, 45, 0)));
    box(b, Vec3(2, 2, 2));
    sphere(make("Ball", Vec3(0, 0, 6)), 1);
    struct Ray {
        Vec3 from, dir;
        float length;
    };
    const Ray rays[] = {
        {Vec3(0, 0, 0), Vec3(1, 0, 0), 20},          // through the box's corner
        {Vec3(0, 0, 0), Vec3(1, 0, 0), 4.f},         // ends inside the box
        {Vec3(5, 0, 0), Vec3(1, 0, 0), 10},          // starts inside the box
        {Vec3(0, 0, 0), Vec3(0, 0, 1), 5.5f},        // ends inside the ball
        {Vec3(3.7f, 0, 1.3f), Vec3(1, 0, 0), 0.6f},  // in the box's bounds, beside the box
        {Vec3(-3, 0, 6), Vec3(1, 0, 0), 2.5f},       // stops short of the ball
    };
    for (const Ray& r : rays) {
        SCOPED_TRACE(testing::Message()
                     << "ray from (" << r.from.x << ", " << r.from.z << ") length " << r.length);
        RaycastHit nearest;
        bool hit = world.raycast(r.from, r.dir, r.length, &nearest);
        std::vector<RaycastHit> all = world.raycastAll(r.from, r.dir, r.length);
        ASSERT_EQ(all.size(), hit ? 1u : 0u);
        if (!hit) continue;
        EXPECT_EQ(all[0].object, nearest.object);
        EXPECT_NEAR(all[0].distance, nearest.distance, 1e-3f);
        EXPECT_NEAR(glm::length(all[0].point - nearest.point), 0.f, 1e-3f);
    }
}

TEST_F(PhysicsTest, RaycastAllReportsAMeshColliderOnceAtItsNearestHit) {
    // A closed cube as a mesh: the ray crosses two of its triangles.
    auto mesh = std::make_shared<TriangleMesh>();
    for (int i = 0; i < 8; ++i)
        mesh->vertices.push_back(Vec3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1));
    mesh->indices = {0, 1, 5, 0, 5, 4, 2, 6, 7, 2, 7, 3, 0, 4, 6, 0, 6, 2,
                     1, 3, 7, 1, 7, 5, 0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6};
    SceneObject* o = make("Mesh", Vec3(5, 0, 0));
    o->addComponent<MeshCollider>(mesh);
    auto hits = world.raycastAll(Vec3(0, 0.1f, 0.1f), Vec3(1, 0, 0), 20);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_NEAR(hits[0].distance, 4, 1e-4f);
}

TEST_F(PhysicsTest, QueriesSeeCollidersMovedInTheSameFrame) {
    SceneObject* mover = make("Mover", Vec3(0, 0, 10));
    sphere(mover, 0.5f);
    body(mover, true);
    SceneObject* parent = make("Parent", Vec3(0, 0, -10));
    SceneObject* child = engine.createObject("Child", parent);
    child->setLocalPosition(Vec3(0, 0, 0));
    box(child, Vec3(1));
    for (int i = 0; i < 10; ++i) frame();  // everything at rest for a while

    RaycastHit h;
    mover->setPosition(Vec3(5, 0, 0));
    ASSERT_TRUE(world.raycast(Vec3(0), Vec3(1, 0, 0), 20, &h));
    EXPECT_EQ(h.object, mover);
    EXPECT_NEAR(h.distance, 4.5f, 1e-4f);
    mover->setPosition(Vec3(7, 0, 0));
    ASSERT_TRUE(world.raycast(Vec3(0), Vec3(1, 0, 0), 20, &h));
    EXPECT_NEAR(h.distance, 6.5f, 1e-4f);

    // A collider without a rigid body that has rested: its first move shows from the next
    // frame start or step, or at once after syncTransforms; later moves show at once.
    parent->setPosition(Vec3(0, 0, 3));
    world.syncTransforms();
    ASSERT_TRUE(world.raycast(Vec3(0), Vec3(0, 0, 1), 20, &h));
    EXPECT_EQ(h.object, child);
    EXPECT_NEAR(h.distance, 2.5f, 1e-4f);
    parent->setPosition(Vec3(0, 0, 4));
    ASSERT_TRUE(world.raycast(Vec3(0), Vec3(0, 0, 1), 20, &h));
    EXPECT_NEAR(h.distance, 3.5f, 1e-4f);

    // Created and placed in the same frame.
    SceneObject* late = make("Late", Vec3(0));
    box(late, Vec3(1));
    late->setPosition(Vec3(0, 0, -3));
    ASSERT_TRUE(world.raycast(Vec3(0), Vec3(0, 0, -1), 20, &h));
    EXPECT_EQ(h.object, late);
    EXPECT_NEAR(h.distance, 2.5f, 1e-4f);
}

TEST_F(PhysicsTest, ScaleAndCentreShapeTheCollider) {
    SceneObject* o = make("Scaled", Vec3(10, 0, 0));
    auto* b = box(o, Vec3(1));
    b->setCenter(Vec3(0, 0, 1));
    o->setLocalScale(Vec3(2, 2, 2));  // box now 2 m wide, centred at z = 2
    frame();
    RaycastHit h;
    ASSERT_TRUE(world.raycast(Vec3(10, 0, -5), Vec3(0, 0, 1), 20, &h));
    EXPECT_NEAR(h.point.z, 1, 1e-4f);
    ASSERT_TRUE(world.raycast(Vec3(0, 0, 2), Vec3(1, 0, 0), 20, &h));
    EXPECT_NEAR(h.distance, 9, 1e-4f);
}

/// Sphere casts against walls whose distance is known from the geometry.
TEST_F(PhysicsTest, SphereCastDistanceMatchesTheGeometryWithinAMillimetre) {
    struct Wall {
        const char* name;
        float yawDegrees;  // wall turned about y; the cast goes along +z
        float radius;
    };
    const Wall walls[] = {{"square", 0, 0.3f},
                          {"thin radius", 0, 0.05f},
                          {"big radius", 0, 1.2f},
                          {"turned 30", 30, 0.3f},
                          {"turned 60", 60, 0.5f}};
    for (const Wall& w : walls) {
        SCOPED_TRACE(w.name);
        Engine e;
        auto& pw = e.addService<PhysicsWorld>(std::make_unique<PhysicsWorld>(&e));
        SceneObject* o = e.createObject("Wall");
        o->setTag("Wall");
        o->setPosition(Vec3(0, 0, 6));
        o->setRotation(quatFromEulerDegrees(Vec3(0, w.yawDegrees, 0)));
        o->addComponent<BoxCollider>()->setSize(Vec3(40, 4, 0.2f));
        // The wall's near face is a plane through (0, 0, 5.9) with normal n; the sphere centre
        // stops where its distance to that plane equals the radius.
        Vec3 n = o->rotation() * Vec3(0, 0, -1);
        Vec3 onFace = Vec3(0, 0, 6) + n * 0.1f;
        float expected = (glm::dot(onFace, n) + w.radius) / glm::dot(Vec3(0, 0, 1), n);
        RaycastHit h;
        ASSERT_TRUE(pw.sphereCast(Vec3(0, 0, 0), w.radius, Vec3(0, 0, 1), 20, &h));
        EXPECT_NEAR(h.distance, expected, 0.001f);
        EXPECT_EQ(h.object->tag(), "Wall");
        EXPECT_NEAR(glm::dot(h.normal, n), 1.f, 1e-3f);
        EXPECT_FALSE(pw.sphereCast(Vec3(0, 0, 0), w.radius, Vec3(0, 0, 1), expected - 0.01f, &h));
    }
}

TEST_F(PhysicsTest, SphereCastReportsTheFirstColliderAndRespectsTheMask) {
    SceneObject* near = make("Near", Vec3(0, 0, 3), 4);
    box(near, Vec3(1));
    SceneObject* far = make("Far", Vec3(0, 0, 8));
    box(far, Vec3(1));
    RaycastHit h;
    ASSERT_TRUE(world.sphereCast(Vec3(0), 0.25f, Vec3(0, 0, 1), 20, &h));
    EXPECT_EQ(h.object, near);
    EXPECT_NEAR(h.distance, 2.25f, 0.001f);
    ASSERT_TRUE(world.sphereCast(Vec3(0), 0.25f, Vec3(0, 0, 1), 20, &h, ~layerBit(4)));
    EXPECT_EQ(h.object, far);
    EXPECT_NEAR(h.distance, 7.25f, 0.001f);
    EXPECT_FALSE(world.sphereCast(Vec3(0), 0.25f, Vec3(0, 0, 1), 20, &h, layerBit(7)));
}

// The nearest hit of boxes, spheres and capsules, rotated, scaled and off centre, against the
// geometry itself: the first point along the ray that lies inside a shape (the all-hits ray
// too).
TEST_F(PhysicsTest, NearestHitOfPrimitivesLiesWhereTheRayFirstEntersAShape) {
    struct Shape {
        SceneObject* o;
        int kind;           // 0 box, 1 sphere, 2 capsule
        Vec3 center, half;  // box half size, world units; sphere and capsule: radius in x
        float halfLine = 0;
        int axis = 1;
    };
    std::vector<Shape> shapes;
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(-1, 1), pos(-8, 8), size(0.3f, 2.5f), deg(0, 360);
    for (int i = 0; i < 40; ++i) {
        SceneObject* o = make("Shape", Vec3(pos(rng), pos(rng) * 0.5f, pos(rng)));
        o->setRotation(quatFromEulerDegrees(Vec3(deg(rng), deg(rng), deg(rng))));
        const Vec3 sc(size(rng), size(rng), size(rng));
        o->setLocalScale(sc);
        Shape s{o, i % 3, Vec3(0), Vec3(0)};
        if (s.kind == 0) {
            const Vec3 sz(size(rng), size(rng), size(rng));
            s.center = Vec3(u(rng), 0, 0);
            box(o, sz)->setCenter(s.center);
            s.half = sz * sc * 0.5f;
        } else if (s.kind == 1) {
            const float r = size(rng) * 0.5f;
            sphere(o, r);
            s.half.x = r * std::max({sc.x, sc.y, sc.z});
        } else {
            auto* c = o->addComponent<CapsuleCollider>();
            const float r = size(rng) * 0.3f, h = size(rng) * 2;
            s.axis = i % 2 == 0 ? 1 : (i % 5 == 0 ? 0 : 2);
            s.center = Vec3(0, u(rng), 0);
            c->setRadius(r);
            c->setHeight(h);
            c->setDirection(s.axis);
            c->setCenter(s.center);
            float radial = 0;
            for (int k = 0; k < 3; ++k)
                if (k != s.axis) radial = std::max(radial, sc[k]);
            s.half.x = r * radial;
            s.halfLine = std::max(h * sc[s.axis] - 2 * s.half.x, 0.f) / 2;
        }
        s.center *= sc;
        shapes.push_back(s);
    }
    auto inside = [&](const Vec3& p) {
        for (const Shape& s : shapes) {
            const Vec3 c = s.o->position() + s.o->rotation() * s.center;
            const Vec3 l = glm::inverse(s.o->rotation()) * (p - c);
            if (s.kind == 0 && std::abs(l.x) <= s.half.x && std::abs(l.y) <= s.half.y &&
                std::abs(l.z) <= s.half.z)
                return true;
            if (s.kind == 1 && glm::length(l) <= s.half.x) return true;
            if (s.kind == 2) {
                Vec3 q(0);
                q[s.axis] = std::clamp(l[s.axis], -s.halfLine, s.halfLine);
                if (glm::length(l - q) <= s.half.x) return true;
            }
        }
        return false;
    };
    frame();
    int hits = 0;
    for (int i = 0; i < 150; ++i) {
        const Vec3 from(pos(rng) * 1.5f, pos(rng), pos(rng) * 1.5f);
        if (inside(from)) continue;
        const Vec3 dir = glm::normalize(Vec3(pos(rng), pos(rng), pos(rng)) - from);
        // The first entry, to a millimetre: 1 cm steps, then halving.
        float entry = -1;
        for (float t = 0.01f; t <= 30; t += 0.01f)
            if (inside(from + dir * t)) {
                float lo = t - 0.01f, hi = t;
                while (hi - lo > 1e-4f) {
                    const float mid = (lo + hi) / 2;
                    (inside(from + dir * mid) ? hi : lo) = mid;
                }
                entry = hi;
                break;
            }
        RaycastHit hit;
        const bool got = world.raycast(from, dir, 30, &hit);
        ASSERT_EQ(got, entry >= 0) << "ray " << i << " enters at " << entry;
        if (!got) continue;
        ++hits;
        EXPECT_NEAR(hit.distance, entry, 2e-3f) << "ray " << i;
        EXPECT_NEAR(glm::distance(hit.point, from + dir * hit.distance), 0, 1e-3f);
        EXPECT_GT(glm::dot(hit.normal, -dir), -1e-3f) << "the normal faces the ray";
        // Every hit of the all-hits ray is an entry into its shape; the nearest is this one.
        float nearest = 1e9f;
        for (const RaycastHit& h : world.raycastAll(from, dir, 30)) {
            nearest = std::min(nearest, h.distance);
            EXPECT_TRUE(inside(from + dir * (h.distance + 2e-3f))) << "ray " << i;
        }
        EXPECT_NEAR(nearest, entry, 2e-3f) << "ray " << i;
    }
    EXPECT_GT(hits, 40);
}

// Rays against a very large box (the town's ground is one of 320 x 350 m): Bullet's default
// convex ray test loses precision there, so rays must still land on it everywhere.
TEST_F(PhysicsTest, RaysDownLandOnAVeryLargeGroundBoxEverywhere) {
    for (float size : {320.f, 2000.f}) {
        SCOPED_TRACE(size);
        SceneObject* ground = engine.createObject("Ground");
        ground->setLocalScale({size, 1, size * 1.1f});
        ground->setPosition({0, -0.5f, 0});
        ground->addComponent<BoxCollider>();
        world.syncTransforms();
        int missed = 0;
        for (float x = -size * 0.45f; x <= size * 0.45f; x += size / 17)
            for (float z = -size * 0.45f; z <= size * 0.45f; z += size / 13) {
                RaycastHit hit;
                if (!world.raycast({x, 3, z}, {0, -1, 0}, 10, &hit) ||
                    std::fabs(hit.point.y) > 1e-3f || std::fabs(hit.distance - 3) > 1e-3f)
                    ++missed;
                std::vector<RaycastHit> all;
                if (world.raycastAll({x, 3, z}, {0, -1, 0}, 10, all) != 1) ++missed;
            }
        EXPECT_EQ(missed, 0);
        engine.destroy(ground);
        engine.step(1.0 / 60);
    }
}

}  // namespace
}  // namespace heist::test
