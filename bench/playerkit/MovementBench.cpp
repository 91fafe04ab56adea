// Movement steps of the player's body (overlap check, step-up, slide along the ground,
// step-down onto it) against the same Bullet calls made by hand, on one level: a 60 m yard of
// about 400 crates and kerbs, walked in a slow circle so the body meets walls and steps. One
// iteration is a walk of 500 steps from the same start; divide by 500 for one step.
//   heist_playerkit_bench       (prints each case, then ours / raw per case)
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <random>
#include <vector>

#include "bench/common/PairReporter.h"
#include "platform/core/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/playerkit/KitMath.h"
#include "platform/playerkit/PlayerInput.h"
#include "platform/playerkit/PlayerWalker.h"

namespace heist::bench {
namespace {

// The hand-made walker turns 20 * 0.02 = 0.4 degrees a step at 4 m/s, a circle of about 11.5 m
// radius. An iteration of 500 steps is 10 simulated seconds, or 200 degrees of it.
constexpr float kHalf = 30, kDt = 0.02f, kSpeed = 4, kTurn = 20;  // degrees per second
/// Steps per benchmark iteration: both walkers start over from the same place each time, so
/// they walk the same path.
constexpr int kSteps = 500;

/// The kit's walker and the hand-made one share the yard; each passes through the other.
const btCollisionObject* gOtherBody = nullptr;

struct Yard {
    Engine engine;
    PhysicsWorld* world;
    SceneObject* player;
    PlayerWalker* walker;
    float yaw = 0;

    Yard() {
        world = &engine.addService<PhysicsWorld>(std::make_unique<PhysicsWorld>(&engine));
        SceneObject* floor = engine.createObject("Floor");
        floor->setPosition(Vec3(0, -0.5f, 0));
        floor->addComponent<BoxCollider>()->setSize(Vec3(2 * kHalf, 1, 2 * kHalf));
        // The fixed seed lays out the same crates on each run of one build, so results can be
        // compared.
        std::mt19937 rng(11);
        std::uniform_real_distribution<float> pos(-kHalf + 2, kHalf - 2), size(0.5f, 2.5f);
        std::uniform_int_distribution<int> kind(0, 3);
        for (int i = 0; i < 400; ++i) {
            // One kind in four gives a 0.25 m kerb, below the 0.4 m the hand-made walker can step
            // up. The others are at least 0.5 m high and act as walls.
            const float h = kind(rng) == 0 ? 0.25f : size(rng);  // some are kerbs to step on
            const Vec3 at(pos(rng), h / 2, pos(rng));
            // The distance is taken to the crate's centre. A crate of at most 2.5 m a side reaches
            // about 1.77 m from there, so more than a metre stays free around the start.
            if (glm::length(Vec3(at.x, 0, at.z)) < 3) continue;  // the start stays clear
            SceneObject* o = engine.createObject("Crate");
            o->setPosition(at);
            o->addComponent<BoxCollider>()->setSize(Vec3(size(rng), h, size(rng)));
        }
        player = engine.createObject("Player");
        player->setPosition(Vec3(0, 1.02f, 0));
        player->addComponent<CapsuleCollider>();
        player->addComponent<RigidBody>()->setKinematic(true);
        player->addComponent<PlayerInput>();
        walker = player->addComponent<PlayerWalker>();
        engine.input().setAxis("Vertical", 1);
        for (int i = 0; i < 10; ++i) engine.step(1.0 / 60);
        // The kit's body in Bullet, found by a ray down onto it (the hand-made walker skips it).
        const Vec3 p = player->position();
        // The ray runs from 3 m above the body's centre down to it, so it enters through the top
        // of the capsule. On a miss the result is null, and the hand-made walker's filters would
        // then not skip the kit's body.
        btCollisionWorld::ClosestRayResultCallback cb(btVector3(p.x, p.y + 3, p.z),
                                                      btVector3(p.x, p.y, p.z));
        world->bulletWorld().rayTest(cb.m_rayFromWorld, cb.m_rayToWorld, cb);
        gOtherBody = cb.m_collisionObject;
    }
};

// Built on the first call and kept until the program ends, so both benchmarks and their
// repetitions walk among the same crates.
Yard& yard() {
    static Yard y;
    return y;
}

void ourStep(benchmark::State& st) {
    Yard& y = yard();
    for (auto _ : st) {
        y.walker->teleport(Vec3(0, 1.02f, 0));
        y.walker->velocity = Vec3(0, 0, 0);
        y.yaw = 0;
        for (int i = 0; i < kSteps; ++i) {
            y.yaw += kTurn * kDt;
            // The heading is set before the step, in the same order as RawWalker::move. Only the
            // walker is stepped here, not the whole engine.
            y.player->setRotation(viewRotation(Vec3(0, y.yaw, 0)));
            y.walker->step(kDt);
        }
    }
    st.counters["end x"] = y.player->position().x;
    st.counters["end z"] = y.player->position().z;
}

// ---- The same calls by hand ----

struct SkipSelf : btCollisionWorld::ClosestConvexResultCallback {
    SkipSelf(const btCollisionObject* self, const btVector3& a, const btVector3& b)
        : ClosestConvexResultCallback(a, b), self(self) {}
    const btCollisionObject* self;
    // The walker's own body is in the world and a sweep starts inside it, so without this filter
    // the sweep could stop at once on itself. The base check keeps Bullet's group and mask rules.
    bool needsCollision(btBroadphaseProxy* p) const override {
        return p->m_clientObject != self && p->m_clientObject != gOtherBody &&
               ClosestConvexResultCallback::needsCollision(p);
    }
};

/// The deepest contact per touched object, as the kit's overlap query reports them.
struct Touching : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* self = nullptr;
    struct Hit {
        const btCollisionObject* other;
        btVector3 normal;
        float depth;
    };
    std::vector<Hit> hits;
    bool needsCollision(btBroadphaseProxy* p) const override {
        return p->m_clientObject != self && p->m_clientObject != gOtherBody &&
               ContactResultCallback::needsCollision(p);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper* b, int, int) override {
        // Bullet may pass the pair in either order, and its normal points from B towards A.
        // Flipping it when the walker is B makes the stored normal always point out of the
        // obstacle towards the walker.
        const bool selfFirst = a->getCollisionObject() == self;
        const btCollisionObject* other =
            selfFirst ? b->getCollisionObject() : a->getCollisionObject();
        const float depth = cp.getDistance() < 0 ? -cp.getDistance() : 0.f;
        const btVector3 n = selfFirst ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
        // One entry is kept per object: contacts 0.01 and then 0.03 deep leave a single hit of
        // 0.03 with the second normal. Otherwise a box touched at several points would push the
        // walker several times.
        for (Hit& h : hits)
            if (h.other == other) {
                if (depth > h.depth) h = {other, n, depth};
                return 0;
            }
        hits.push_back({other, n, depth});
        return 0;
    }
};

// Borrows the world, which must outlive it, and keeps its own body registered there from
// constructor to destructor.
struct RawWalker {
    btDiscreteDynamicsWorld& world;
    // Bullet's capsule height is the distance between the cap centres, so the whole body is 1.4 +
    // 2 * 0.3 = 2 m tall. Its centre is 1 m above the feet, and a start at 1.02 leaves one skin
    // above the floor.
    btCapsuleShape shape{0.3f, 1.4f};
    btCollisionObject body;  // kinematic stand-in, moved like the kit's
    btVector3 pos{0, 1.02f, 0};
    btVector3 vel{0, 0, 0};
    float yaw = 0;
    bool grounded = true;
    static constexpr float skin = 0.02f, step = 0.4f;

    explicit RawWalker(btDiscreteDynamicsWorld& w) : world(w) {
        body.setCollisionShape(&shape);
        body.setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
        body.setWorldTransform(btTransform(btQuaternion::getIdentity(), pos));
        world.addCollisionObject(&body);
    }
    // The yard's world lives on after this walker and would otherwise keep a pointer to a
    // destroyed body.
    ~RawWalker() { world.removeCollisionObject(&body); }

    static constexpr float kWalkable = 0.7009f;  // cos 45.5 degrees
    /// A steep contact on an edge no higher than `maxEdge` stands on the level top beyond it.
    bool edgeGround(const btVector3& point, const btVector3& centre, float maxEdge) {
        if (point.y() > maxEdge) return false;
        btVector3 out = point - centre;
        out.setY(0);
        out = out.length2() > 1e-10f ? out.normalized() : btVector3(0, 0, 0);
        // The round bottom of the capsule gets a tilted normal from a box edge even when the top
        // is level. The ray starts 3 cm beyond the edge and 5 cm above it, and looks 5 cm below it
        // for that top.
        const btVector3 from = point + out * 0.03f + btVector3(0, 0.05f, 0);
        btCollisionWorld::ClosestRayResultCallback cb(from, from - btVector3(0, 0.1f, 0));
        world.rayTest(cb.m_rayFromWorld, cb.m_rayToWorld, cb);
        return cb.hasHit() && cb.m_hitNormalWorld.y() >= kWalkable;
    }
    // Returns how far the shape may travel along the motion while keeping a skin's gap. A zero
    // normal means nothing was hit; a motion shorter than 1e-5 returns 0 and leaves both outputs
    // untouched.
    float sweep(const btVector3& from, const btVector3& motion, btVector3* normal,
                btVector3* point = nullptr) {
        const float len = motion.length();
        if (len < 1e-5f) return 0;
        const btVector3 to = from + motion / len * (len + skin);
        SkipSelf cb(&body, from, to);
        world.convexSweepTest(&shape, btTransform(btQuaternion::getIdentity(), from),
                              btTransform(btQuaternion::getIdentity(), to), cb, 0.f);
        if (!cb.hasHit()) {
            if (normal) *normal = btVector3(0, 0, 0);
            return len;
        }
        if (normal) *normal = cb.m_hitNormalWorld.normalized();
        if (point) *point = cb.m_hitPointWorld;
        // With len 0.08 the cast is 0.1 long: a hit at fraction 0.5 allows 0.05 - 0.02 = 0.03, and
        // one at 0.1 would give -0.01, which is clamped to 0.
        return btMax(0.f, btMin(len, cb.m_closestHitFraction * (len + skin) - skin));
    }
    btVector3 slide(btVector3 p, btVector3 m) {
        for (int i = 0; i < 4; ++i) {
            const float len = m.length();
            if (len < 1e-5f) break;
            btVector3 n(0, 0, 0);
            const float t = sweep(p, m, &n);
            const btVector3 dir = m / len;
            p += dir * t;
            // Every obstacle is treated as an upright wall, so sliding cannot lift the body. The
            // zero normal of a free path, or a purely vertical one, ends the loop.
            n.setY(0);
            if (n.length2() < 1e-10f) break;
            n.normalize();
            // The sweep keeps its gap along the motion, which is thin across the wall at a
            // glancing angle. The push makes up for that: nothing head-on, nearly the full 2 cm
            // when almost parallel.
            p += n * skin * (1 - std::fabs(dir.dot(n)));
            m = dir * (len - t);
            // Takes out the part of the remaining motion that runs into the wall, so the next
            // round goes along it.
            m -= n * m.dot(n);
            m.setY(0);
        }
        return p;
    }
    // One step: turn and accelerate, push out of overlaps, lift, slide, drop back to the ground,
    // then publish the new place to Bullet. The lift must come before the slide so that kerbs pass
    // underneath.
    void move() {
        yaw += kTurn * kDt;
        const float a = glm::radians(-yaw);
        const btVector3 wish(std::sin(a) * kSpeed, 0, std::cos(a) * kSpeed);
        // Speed follows the input at the walker's acceleration.
        const btVector3 d = wish - vel;
        const float maxStep = 40 * kDt;
        // The speed changes by at most 40 * 0.02 = 0.8 m/s a step, so full speed takes about five
        // steps from rest. The first case also covers a zero difference, which must not be divided
        // by its length.
        vel = d.length() <= maxStep ? wish : vel + d / d.length() * maxStep;
        // Leaving one crate can push the body into another, hence up to three rounds. The body is
        // moved before each query because contactTest reads its transform.
        for (int i = 0; i < 3; ++i) {
            body.setWorldTransform(btTransform(btQuaternion::getIdentity(), pos));
            Touching t;
            t.self = &body;
            world.contactTest(&body, t);
            bool moved = false;
            for (const Touching::Hit& h : t.hits)
                if (h.depth > 1e-3f) {
                    pos += h.normal.normalized() * (h.depth + skin * 0.5f);
                    moved = true;
                }
            if (!moved) break;
        }
        const btVector3 start = pos, motion = vel * kDt;
        btVector3 n(0, 0, 0);
        float lifted = sweep(pos, btVector3(0, step, 0), &n);
        if (n.length2() > 0) lifted = btMax(0.f, lifted - skin);
        pos.setY(pos.y() + lifted);
        const btVector3 liftedStart = pos;
        pos = slide(pos, motion);
        float used = lifted;
        if ((pos - liftedStart).length() < motion.length() - 1e-4f) {
            // When the raised path is cut short, the same motion is tried from the unlifted
            // height, where the body may pass below something that blocks it higher up.
            btVector3 low = slide(liftedStart - btVector3(0, lifted, 0), motion);
            if ((low - liftedStart).length() > (pos - liftedStart).length() + 1e-4f) {
                pos = low;
                used = 0;
            }
        }
        btVector3 hitPoint(0, 0, 0);
        // The drop undoes the lift and reaches one step further, up to 0.8 m, so the body follows
        // the ground down a kerb.
        const float dropped = sweep(pos, btVector3(0, -(used + step), 0), &n, &hitPoint);
        const float feet = start.y() - 1.f;
        if (n.length2() > 0 &&
            (n.y() >= kWalkable || edgeGround(hitPoint, pos, feet + step + skin))) {
            pos.setY(pos.y() - dropped);
        } else if (n.length2() > 0) {
            // The ground found is too steep and has no level top beyond its edge, so the whole
            // move is undone, back to the place after the push-out.
            pos = start;
            vel = btVector3(0, 0, 0);
        }
        body.setWorldTransform(btTransform(btQuaternion::getIdentity(), pos));
        // Setting the transform does not move the body's box in the broadphase. Without this call
        // other queries would look for it at its old place.
        world.updateSingleAabb(&body);
    }
};

void rawStep(benchmark::State& st) {
    // The yard comes first because building it sets gOtherBody, which the walker's filters read.
    Yard& y = yard();
    RawWalker w(y.world->bulletWorld());
    for (auto _ : st) {
        w.pos = btVector3(0, 1.02f, 0);
        w.vel = btVector3(0, 0, 0);
        w.yaw = 0;
        for (int i = 0; i < kSteps; ++i) w.move();
    }
    st.counters["end x"] = w.pos.x();
    st.counters["end z"] = w.pos.z();
}

BENCHMARK(ourStep)->Name("player movement step/ours")->Repetitions(5);
BENCHMARK(rawStep)->Name("player movement step/raw")->Repetitions(5);

}  // namespace
}  // namespace heist::bench

// Written out instead of BENCHMARK_MAIN so that the run can be given its own reporter.
int main(int argc, char** argv) {
    heist::bench::initializeInterleaved(argc, argv);
    heist::bench::PairReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
