// The guards scenario: the town of the gameplay scene with N guards from the guard template
// (the real AI, NavAgent, attack unit, animator and sound sources) on routes of 4 waypoints
// around the central square, and the player walking a loop among them, headless at 30 frames
// per game second. The player cannot die here (his hit points are out of reach), so the guards
// go on spotting, chasing and shooting for the whole run.
#include <sstream>

#include "app/GameComponents.h"
#include "bench/npc/BenchSupport.h"
#include "npc/AI.h"
#include "platform/core/Input.h"
#include "platform/core/Random.h"
#include "platform/playerkit/PlayerController.h"
#include "platform/playerkit/PlayerWalker.h"
#include "platform/scene/SceneLoader.h"

#ifndef HEIST_SOURCE_CONTENT_DIR
#define HEIST_SOURCE_CONTENT_DIR "content"
#endif

namespace heist::bench {
namespace {

std::string fmt(const Vec3& p) {
    std::ostringstream o;
    o << "[" << p.x << ", " << p.y << ", " << p.z << "]";
    return o.str();
}

const char* kWorld = R"(objects:
  - name: Environment
    components:
      - {type: NavMeshSettings, agentRadius: 0.5, agentHeight: 2, maxClimb: 0.4, maxSlope: 45, cellSize: 0.2, cellHeight: 0.1}
    children:
      - template: town/town
  - name: NPC Manager
    components: [{type: NpcDirectory}]
  - name: Player
    tag: Player
    layer: 11
    position: [0, 1.2, -10]
    components:
      - {type: CapsuleCollider, radius: 0.3, height: 2}
      - {type: RigidBody, isKinematic: true, useGravity: false}
      - {type: PlayerInput}
      - {type: PlayerWalker, leanObj: ./Lean}
      - {type: PlayerController, weaponObj: Observer/Weapons, hitPoints: 1000000, maximumHitPoints: 1000000}
      - {type: DamageReceiver}
    children:
      - {name: Lean, layer: 11, position: [0, 0.6, 0], components: [{type: SphereCollider, radius: 0.2}]}
  - name: Observer
    tag: MainCamera
    components: [{type: CameraRig, playerObj: Player, weaponObj: Observer/Weapons}]
    children:
      - name: Weapons
        components: [{type: PlayerWeaponSet, weaponOrder: [./Pistol]}]
        children:
          - {name: Pistol, components: [{type: WeaponSlot, weaponName: Pistol, haveWeapon: true}]}
)";

/// Builds scene text as a scene load does: into an inactive holder first, so that every field
/// is set before anything starts running, then into the scene.
bool buildInto(Engine& engine, const std::string& content, const std::string& text,
               const char* name) {
    SceneObject* limbo = engine.createObject("Limbo");
    limbo->setActive(false);
    SceneLoader loader(content);
    if (!loader.buildText(text, name, engine, *limbo)) {
        for (const auto& e : loader.errors()) std::fprintf(stderr, "%s\n", e.c_str());
        return false;
    }
    while (limbo->childCount() > 0) limbo->child(0)->setParent(nullptr, true);
    engine.destroy(limbo);
    return true;
}

}  // namespace

void runGuards(int n, double gameSeconds) {
    registerAllComponents();
    Random::seed(99 + static_cast<unsigned>(n));
    Engine engine;
    Timers timers;
    addTimedServices(engine, timers, n + 16);
    installServices(engine, "");
    const std::string content = HEIST_SOURCE_CONTENT_DIR;
    if (!buildInto(engine, content, kWorld, "guards bench")) std::exit(1);
    NavMeshService* nav = engine.service<NavMeshService>();
    if (!nav->buildFromScene()) {
        std::fprintf(stderr, "guards: the town's navigation mesh did not build\n");
        std::exit(1);
    }
    // Routes of 4 waypoints, 6 m squares on the mesh, spread over the middle of the town.
    std::ostringstream s;
    s << "objects:\n";
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> spread(-30, 30);
    int made = 0;
    for (int tries = 0; made < n && tries < n * 50; ++tries) {
        const Vec3 c(spread(rng), 0.2f, spread(rng));
        Vec3 pts[4];
        bool ok = true;
        const Vec3 corners[4] = {{-3, 0, -3}, {3, 0, -3}, {3, 0, 3}, {-3, 0, 3}};
        for (int k = 0; k < 4 && ok; ++k) {
            ok = nav->samplePosition(c + corners[k], 0.5f, pts[k]);
            std::vector<Vec3> path;
            if (ok && k > 0)
                ok = nav->findPath(pts[k - 1], pts[k], path) == NavPathStatus::Complete;
        }
        if (!ok) continue;
        const std::string r = "Route " + std::to_string(made);
        s << "  - name: " << r << "\n    components: [{type: WaypointRoute}]\n    children:\n";
        for (int k = 0; k < 4; ++k)
            s << "      - {name: W" << k << ", position: " << fmt(pts[k]) << "}\n";
        s << "  - template: guards/guard\n    name: Guard " << made
          << "\n    position: " << fmt(pts[0]) << "\n    components: [{type: AI, waypointRoute: \""
          << r << "\"}]\n";
        ++made;
    }
    if (made > 0 && !buildInto(engine, content, s.str(), "guards bench (guards)")) std::exit(1);
    // The player walks a loop of 12 m radius around the square at 1.5 m/s (moved by script,
    // as a scripted run's player would be; his walker follows each move).
    SceneObject* player = engine.findByName("Player");
    struct Walk : ScriptComponent {
        void onUpdate() override {
            const double a = engine().time().gameTime * (1.5 / 12);
            object().setPosition(Vec3(static_cast<float>(12 * std::cos(a)), 1.2f,
                                      static_cast<float>(-10 + 12 * std::sin(a))));
        }
    };
    player->addComponent<Walk>();
    if (std::getenv("NO_WALKER"))  // to tell the player's own body apart from the guards
        player->getComponent<PlayerWalker>()->setEnabled(false);

    const Measured m = runFrames(engine, timers, 30, gameSeconds);
    std::printf("guards N=%d realtime_x=%.1f\n", made, m.realtimeX);
    printSplit("guards", made, m);
    if (std::getenv("PHYS_STATS")) {
        const auto st = engine.service<PhysicsWorld>()->stats();
        std::printf("  physics: %zu colliders, %zu moving, %zu bodies, %zu touching pairs\n",
                    st.colliders, st.movingTracked, st.bodies, st.touchingPairs);
    }
    int engaged = 0;
    for (SceneObject* root : engine.sceneRoots())
        if (const AI* g = root->getComponent<AI>(); g && g->engaging()) ++engaged;
    const Vec3 pp = player->position();
    std::printf(
        "  guards N=%d: %d engaged at the end, the player (now at %.1f, %.1f, %.1f) took %.0f "
        "hits\n",
        made, engaged, pp.x, pp.y, pp.z,
        (1e6f - player->getComponent<PlayerController>()->hitPoints) / 9.f);
}

}  // namespace heist::bench
