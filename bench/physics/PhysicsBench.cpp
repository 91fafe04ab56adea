// Ray casts of PhysicsWorld against raw Bullet on the same world: a 200 m level of 2,000
// static boxes and 100 kinematic capsules, 15 m all-hits rays at standing height.
//   heist_physics_bench            (prints each case, then ours / raw per case)
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench/common/PairReporter.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace heist::bench {
namespace {

// Casts one fixed set of rays through PhysicsWorld and straight into the Bullet world beneath it,
// so both sides search the same collision objects. level() builds that world on first use, and the
// cases step through its ray list in turn. The two move cases change the shared world, so they
// finish with settle() before another case runs. main first checks that a query sees a fresh move,
// then runs the pairs, and last lets perRayMedians() time the rays one by one.
constexpr int kStatic = 2000, kMoving = 100, kRays = 4096;
constexpr float kHalf = 100.f, kRayLength = 15.f;

struct Level {
    Engine engine;
    PhysicsWorld* world;
    std::vector<SceneObject*> movers;
    // One entry is pushed per mover, in the order of movers, and rawAfterMove uses the same index
    // into both lists.
    std::vector<btCollisionObject*> moverObjects;  // the movers' Bullet objects, for raw moves
    std::vector<Vec3> from, dir;
    // One seeded stream feeds boxes, capsules and rays in that order, so each run of a build gets
    // the same level. Changing kStatic also shifts every capsule and ray drawn after the boxes.
    std::mt19937 rng{7};

    Level() {
        world = &engine.addService<PhysicsWorld>(std::make_unique<PhysicsWorld>(&engine));
        std::uniform_real_distribution<float> pos(-kHalf, kHalf), size(0.5f, 4.f), yaw(0, 360);
        for (int i = 0; i < kStatic; ++i) {
            SceneObject* o = engine.createObject("Box");
            // A height of 2 m centred at y = 1 spans 0 to 2 m, so the rays at y = 1 run through
            // the middle of the boxes.
            o->setPosition(Vec3(pos(rng), 1, pos(rng)));
            o->setRotation(quatFromEulerDegrees(Vec3(0, yaw(rng), 0)));
            o->addComponent<BoxCollider>()->setSize(Vec3(size(rng), 2, size(rng)));
        }
        for (int i = 0; i < kMoving; ++i) {
            SceneObject* o = engine.createObject("Guard");
            o->setPosition(Vec3(pos(rng), 1, pos(rng)));
            o->addComponent<CapsuleCollider>();
            o->addComponent<RigidBody>()->setKinematic(true);
            movers.push_back(o);
        }
        // Must come before the ray tests below, which go to Bullet directly and need the colliders
        // in its world.
        for (int i = 0; i < 5; ++i) engine.step(1.0 / 60);  // everything settles into its lists
        // Find each mover's Bullet object by a ray straight down onto it.
        for (SceneObject* o : movers) {
            Vec3 p = o->position();
            btCollisionWorld::ClosestRayResultCallback cb(btVector3(p.x, 5, p.z),
                                                          btVector3(p.x, -5, p.z));
            world->bulletWorld().rayTest(cb.m_rayFromWorld, cb.m_rayToWorld, cb);
            // The callback hands out a const pointer, but the raw move case has to write the
            // object's transform.
            moverObjects.push_back(const_cast<btCollisionObject*>(cb.m_collisionObject));
        }
        std::uniform_real_distribution<float> ang(0, 6.2831853f);
        for (int i = 0; i < kRays; ++i) {
            from.emplace_back(pos(rng), 1, pos(rng));
            float a = ang(rng);
            // A horizontal unit vector, so multiplying by kRayLength gives an end point exactly 15
            // m away.
            dir.emplace_back(std::cos(a), 0, std::sin(a));
        }
    }
};

Level& level() {
    // First reached from checkFreshness() in main, so no benchmark pays for building the level.
    static Level l;
    return l;
}

/// A few physics steps: Bullet re-balances its broadphase trees there, as it does in a game.
void settle(Level& l) {
    // Steps the physics world alone, 0.08 s in total, without running a whole engine frame.
    for (int k = 0; k < 4; ++k) l.world->physicsStep(0.02f);
}

void ourAllHits(benchmark::State& st) {
    Level& l = level();
    std::vector<RaycastHit> hits;
    std::size_t i = 0, total = 0;
    for (auto _ : st) {
        total += l.world->raycastAll(l.from[i], l.dir[i], kRayLength, hits, kAllLayers);
        i = (i + 1) % kRays;
    }
    // Both halves report this average, which shows whether they find the same number of hits.
    // Small differences can come from runs that stop partway through the 4096 rays.
    st.counters["hits/ray"] = static_cast<double>(total) / static_cast<double>(st.iterations());
}

void rawAllHits(benchmark::State& st) {
    Level& l = level();
    btDiscreteDynamicsWorld& w = l.world->bulletWorld();
    std::size_t i = 0, total = 0;
    for (auto _ : st) {
        // Bullet takes two end points where our call takes a direction and a length, so this
        // conversion is part of the raw time.
        Vec3 a = l.from[i], b = l.from[i] + l.dir[i] * kRayLength;
        // Built anew for each ray because the callback collects hits in its own arrays, which
        // would otherwise keep those of earlier rays.
        btCollisionWorld::AllHitsRayResultCallback cb(btVector3(a.x, a.y, a.z),
                                                      btVector3(b.x, b.y, b.z));
        w.rayTest(cb.m_rayFromWorld, cb.m_rayToWorld, cb);
        total += static_cast<std::size_t>(cb.m_collisionObjects.size());
        i = (i + 1) % kRays;
    }
    st.counters["hits/ray"] = static_cast<double>(total) / static_cast<double>(st.iterations());
}

void ourNearest(benchmark::State& st) {
    Level& l = level();
    std::size_t i = 0;
    RaycastHit h;
    for (auto _ : st) {
        // Keeps the compiler from dropping a result that nothing else reads.
        benchmark::DoNotOptimize(l.world->raycast(l.from[i], l.dir[i], kRayLength, &h, kAllLayers));
        i = (i + 1) % kRays;
    }
}

void rawNearest(benchmark::State& st) {
    Level& l = level();
    btDiscreteDynamicsWorld& w = l.world->bulletWorld();
    std::size_t i = 0;
    for (auto _ : st) {
        Vec3 a = l.from[i], b = l.from[i] + l.dir[i] * kRayLength;
        // This callback shortens the ray to the nearest hit so far, so it does less work than
        // collecting all hits.
        btCollisionWorld::ClosestRayResultCallback cb(btVector3(a.x, a.y, a.z),
                                                      btVector3(b.x, b.y, b.z));
        w.rayTest(cb.m_rayFromWorld, cb.m_rayToWorld, cb);
        benchmark::DoNotOptimize(cb.m_collisionObject);
        i = (i + 1) % kRays;
    }
}

/// One guard moves (its object, from code), then a ray is cast: the query must see the move.
void ourAfterMove(benchmark::State& st) {
    Level& l = level();
    std::vector<RaycastHit> hits;
    std::size_t i = 0, m = 0;
    float t = 0;
    for (auto _ : st) {
        SceneObject* o = l.movers[m];
        Vec3 p = o->position();
        // Each move is 5 cm long, in a direction that turns with t. A capsule's turn comes every
        // 100 iterations, when t has grown by 1 radian, so its moves curl round and keep it within
        // roughly 10 cm of its start.
        o->setPosition(Vec3(p.x + std::sin(t) * 0.05f, p.y, p.z + std::cos(t) * 0.05f));
        l.world->raycastAll(l.from[i], l.dir[i], kRayLength, hits, kAllLayers);
        i = (i + 1) % kRays;
        m = (m + 1) % kMoving;
        t += 0.01f;
    }
    settle(l);
}

void rawAfterMove(benchmark::State& st) {
    Level& l = level();
    btDiscreteDynamicsWorld& w = l.world->bulletWorld();
    std::size_t i = 0, m = 0;
    float t = 0;
    for (auto _ : st) {
        btCollisionObject* co = l.moverObjects[m];
        btTransform tr = co->getWorldTransform();
        // The same offsets as in ourAfterMove, applied to the Bullet object directly; the
        // SceneObject does not learn of them.
        tr.getOrigin() += btVector3(std::sin(t) * 0.05f, 0, std::cos(t) * 0.05f);
        co->setWorldTransform(tr);
        // The ray test picks its candidates by the bounds in the broadphase, so without this call
        // it would search with the bounds from before the move.
        w.updateSingleAabb(co);
        Vec3 a = l.from[i], b = l.from[i] + l.dir[i] * kRayLength;
        btCollisionWorld::AllHitsRayResultCallback cb(btVector3(a.x, a.y, a.z),
                                                      btVector3(b.x, b.y, b.z));
        w.rayTest(cb.m_rayFromWorld, cb.m_rayToWorld, cb);
        benchmark::DoNotOptimize(cb.m_collisionObjects.size());
        i = (i + 1) % kRays;
        m = (m + 1) % kMoving;
        t += 0.01f;
    }
    // Back to the objects' own places, and let the broadphase tidy up as game steps would.
    for (std::size_t k = 0; k < l.moverObjects.size(); ++k) {
        // The raw moves bypassed the scene objects, so these still hold the positions to restore.
        // Without this, Bullet and the scene would disagree in whatever runs next.
        Vec3 p = l.movers[k]->position();
        btTransform tr = l.moverObjects[k]->getWorldTransform();
        tr.setOrigin(btVector3(p.x, p.y, p.z));
        l.moverObjects[k]->setWorldTransform(tr);
        w.updateSingleAabb(l.moverObjects[k]);
    }
    settle(l);
}

/// Median over the rays of each ray's own time (best of five tries), ours and raw.
void perRayMedians() {
    Level& l = level();
    btDiscreteDynamicsWorld& w = l.world->bulletWorld();
    using Clock = std::chrono::steady_clock;
    // The huge start value lets the first measured time replace it in the minimum.
    std::vector<double> ours(kRays, 1e9), raw(kRays, 1e9);
    std::vector<RaycastHit> hits;
    auto timeOurs = [&](int i) {
        auto t0 = Clock::now();
        l.world->raycastAll(l.from[i], l.dir[i], kRayLength, hits, kAllLayers);
        ours[i] =
            std::min(ours[i], std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    };
    auto timeRaw = [&](int i) {
        auto t0 = Clock::now();
        Vec3 a = l.from[i], b = l.from[i] + l.dir[i] * kRayLength;
        btCollisionWorld::AllHitsRayResultCallback cb(btVector3(a.x, a.y, a.z),
                                                      btVector3(b.x, b.y, b.z));
        w.rayTest(cb.m_rayFromWorld, cb.m_rayToWorld, cb);
        raw[i] =
            std::min(raw[i], std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    };
    // Each ray is timed in both orders, so neither side gets the other's warm caches.
    for (int rep = 0; rep < 6; ++rep)
        for (int i = 0; i < kRays; ++i) {
            // Six passes, three in each order: raw goes first in passes 0, 2 and 4, ours in 1, 3
            // and 5. Each side keeps its smallest time over all six.
            if (rep % 2) {
                timeOurs(i);
                timeRaw(i);
            } else {
                timeRaw(i);
                timeOurs(i);
            }
        }
    // Takes a copy because nth_element reorders its input. For 4096 values it returns the one at
    // index 2048 in sorted order, the upper of the two middle ones.
    auto median = [](std::vector<double> v) {
        std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    // How many colliders' bounds each ray crosses (each costs Bullet a convex cast).
    struct Counting : btCollisionWorld::AllHitsRayResultCallback {
        using AllHitsRayResultCallback::AllHitsRayResultCallback;
        // Mutable because Bullet declares needsCollision const.
        mutable long candidates = 0;
        bool needsCollision(btBroadphaseProxy* p) const override {
            // Counts before the base class applies its filter, so colliders the filter turns away
            // are included.
            ++candidates;
            return AllHitsRayResultCallback::needsCollision(p);
        }
    };
    // A separate pass after the timing, so the counting adds nothing to the measured times.
    long candidates = 0, hitCount = 0;
    for (int i = 0; i < kRays; ++i) {
        Vec3 a = l.from[i], b = l.from[i] + l.dir[i] * kRayLength;
        Counting cb(btVector3(a.x, a.y, a.z), btVector3(b.x, b.y, b.z));
        w.rayTest(cb.m_rayFromWorld, cb.m_rayToWorld, cb);
        candidates += cb.candidates;
        hitCount += cb.m_collisionObjects.size();
    }
    std::printf("\nper ray: %.2f colliders whose bounds the ray crosses, %.2f hits\n",
                static_cast<double>(candidates) / kRays, static_cast<double>(hitCount) / kRays);
    // The ratio is ours over raw: 2 us against 4 us prints 0.500, and a value below 1 means ours
    // is faster.
    double mo = median(ours), mr = median(raw);
    std::printf(
        "per-ray median of raycastAll 15 m (%d rays, clock overhead included): ours %.3f us, raw "
        "%.3f us, ratio %.3f\n",
        kRays, mo, mr, mo / mr);
}

/// Checks that a query right after a move sees the new place; exits non-zero when not.
void checkFreshness() {
    Level& l = level();
    SceneObject* o = l.movers[0];
    // 50 m beyond the level's edge at -100, so no box or other capsule can be hit there by
    // mistake.
    Vec3 probe(-150, 1, -150);  // outside the level
    o->setPosition(probe);
    RaycastHit h;
    // The ray runs from x = -155 to -145 with the probe at its middle. It must hit this very
    // object, and h is read only after a hit.
    bool seen = l.world->raycast(probe + Vec3(-5, 0, 0), Vec3(1, 0, 0), 10, &h, kAllLayers) &&
                h.object == o;
    // The capsule stays here for the benchmarks and does not return to its random start.
    o->setPosition(Vec3(0, 1, 0));
    // The same ray must now miss, which shows that the old place was cleared as well as the new
    // one entered.
    bool gone = !l.world->raycast(probe + Vec3(-5, 0, 0), Vec3(1, 0, 0), 10, &h, kAllLayers);
    if (!seen || !gone) {
        std::fprintf(stderr, "stale broadphase: a query did not see a move made just before it\n");
        std::exit(1);
    }
}

}  // namespace
}  // namespace heist::bench

int main(int argc, char** argv) {
    using namespace heist::bench;
    initializeInterleaved(argc, argv);
    // Comes before any timing, so a failed check ends the program without printing figures.
    checkFreshness();
    // The two halves of a pair share the text before the slash.
    registerRepeated("raycastAll 15 m, 2000 static + 100 moving/ours", ourAllHits);
    registerRepeated("raycastAll 15 m, 2000 static + 100 moving/raw", rawAllHits);
    registerRepeated("raycast nearest 15 m/ours", ourNearest);
    registerRepeated("raycast nearest 15 m/raw", rawNearest);
    registerRepeated("move one capsule, then raycastAll 15 m/ours", ourAfterMove);
    registerRepeated("move one capsule, then raycastAll 15 m/raw", rawAfterMove);
    PairReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Called after the reporter's output and whichever benchmarks were selected; it reuses the
    // level they ran on.
    perRayMedians();
    benchmark::Shutdown();
    return 0;
}
