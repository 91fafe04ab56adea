// The wander scenario: N agents on a pillared 40 × 40 cell level walk navigation paths to
// random free cells and cast a sight ray to a circling player point every 0.3 s, through the
// engine's own components, routines and services (NavAgent on the NavMeshService, kinematic
// CapsuleColliders in the PhysicsWorld, a ScriptComponent per agent), headless at 60 frames
// per game second.
#include "bench/npc/BenchSupport.h"
#include "platform/core/Random.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavMeshSettings.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/RigidBody.h"

namespace heist::bench {
namespace {

constexpr int kCells = 40;
constexpr float kCell = 2.f;
constexpr float kHalf = kCells * kCell / 2;  // the level spans -40 .. 40 on x and z

struct Level {
    std::vector<bool> pillar = std::vector<bool>(kCells * kCells, false);
    std::vector<Vec3> freeCells;  // centres on the floor
};

/// About 15 % of the inner cells hold a pillar; the border cells stay free.
Level makeLevel(unsigned seed) {
    Level l;
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(0, 1);
    for (int z = 0; z < kCells; ++z)
        for (int x = 0; x < kCells; ++x) {
            const bool border = x == 0 || z == 0 || x == kCells - 1 || z == kCells - 1;
            const bool p = !border && u(rng) < 0.15f;
            l.pillar[static_cast<std::size_t>(z * kCells + x)] = p;
            if (!p)
                l.freeCells.emplace_back(-kHalf + (x + 0.5f) * kCell, 0,
                                         -kHalf + (z + 0.5f) * kCell);
        }
    return l;
}

/// The player point: radius 24 m around the centre, 0.2 rad/s, 1 m up.
Vec3 playerPoint(double t) {
    const double a = 0.2 * t;
    return Vec3(static_cast<float>(24 * std::cos(a)), 1.f, static_cast<float>(24 * std::sin(a)));
}

class Wanderer : public ScriptComponent {
public:
    const Level* level = nullptr;
    float stagger = 0;  // seconds before the first sight ray
    int seen = 0;       // sight rays that reached the player point
    int picks = 0;      // destinations chosen

    void onFirstFrame() override {
        agent_ = getComponent<NavAgent>();
        pickDestination();
        startRoutine(look());
    }
    void onUpdate() override {
        // Arrived (or the path failed): on to another free cell.
        if (!agent_->hasPath()) pickDestination();
    }

private:
    void pickDestination() {
        ++picks;
        const auto& cells = level->freeCells;
        (void)agent_->setDestination(
            cells[static_cast<std::size_t>(Random::range(0, static_cast<int>(cells.size()) - 1))]);
    }
    Routine look() {
        co_await waitGame(stagger);
        for (;;) {
            const Vec3 eye = object().position() + Vec3(0, 1.6f, 0);
            const Vec3 to = playerPoint(engine().time().gameTime) - eye;
            const float len = glm::length(to);
            if (!physics().raycast(eye, to / len, len)) ++seen;
            co_await waitGame(0.3);
        }
    }
    PhysicsWorld& physics() const { return *engine().service<PhysicsWorld>(); }
    NavAgent* agent_ = nullptr;
};

}  // namespace

void runWander(int n, double gameSeconds) {
    const Level level = makeLevel(7);
    Random::seed(1234 + static_cast<unsigned>(n));
    Engine engine;
    Timers timers;
    addTimedServices(engine, timers, n + 16);
    engine.createObject("Navigation")->addComponent<NavMeshSettings>();
    SceneObject* floor = engine.createObject("Floor");
    floor->setPosition(Vec3(0, -0.5f, 0));
    floor->addComponent<BoxCollider>()->setSize(Vec3(2 * kHalf, 1, 2 * kHalf));
    for (int z = 0; z < kCells; ++z)
        for (int x = 0; x < kCells; ++x) {
            if (!level.pillar[static_cast<std::size_t>(z * kCells + x)]) continue;
            SceneObject* p = engine.createObject("Pillar");
            p->setPosition(Vec3(-kHalf + (x + 0.5f) * kCell, 1.5f, -kHalf + (z + 0.5f) * kCell));
            p->addComponent<BoxCollider>()->setSize(Vec3(2, 3, 2));
        }
    if (!engine.service<NavMeshService>()->buildFromScene()) {
        std::fprintf(stderr, "wander: the navigation mesh did not build\n");
        std::exit(1);
    }
    for (int i = 0; i < n; ++i) {
        SceneObject* o = engine.createObject("Agent");
        const auto& cells = level.freeCells;
        o->setPosition(
            cells[static_cast<std::size_t>(Random::range(0, static_cast<int>(cells.size()) - 1))]);
        NavAgent* a = o->addComponent<NavAgent>();
        a->setRadius(0.4f);
        a->setHeight(1.0f);
        a->setSpeed(2);
        a->setAcceleration(8);
        a->setAvoidanceQuality(0);  // no crowd avoidance
        auto* c = o->addComponent<CapsuleCollider>();
        c->setRadius(0.4f);
        c->setHeight(1.0f);
        c->setCenter(Vec3(0, 0.5f, 0));
        o->addComponent<RigidBody>()->setKinematic(true);
        Wanderer* w = o->addComponent<Wanderer>();
        w->level = &level;
        w->stagger = 0.3f * static_cast<float>(i) / static_cast<float>(n);
    }
    const Measured m = runFrames(engine, timers, 60, gameSeconds);
    std::printf("wander N=%d realtime_x=%.1f\n", n, m.realtimeX);
    printSplit("wander", n, m);
    int picks = 0, seen = 0;
    for (SceneObject* root : engine.sceneRoots())
        if (const Wanderer* w = root->getComponent<Wanderer>()) {
            picks += w->picks;
            seen += w->seen;
        }
    std::printf("  wander N=%d: %d destinations reached or chosen, %d clear sight rays\n", n, picks,
                seen);
}

}  // namespace heist::bench
