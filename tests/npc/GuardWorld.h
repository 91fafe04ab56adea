/*
 * Builds a complete small scene in the constructor and lets a test drive it in frames of 1/60 s.
 * The constructor registers the component types once per process, adds the services, the floor,
 * the player, the camera with its weapons and the directory, and then runs one frame. A test goes
 * on from there in a fixed order: add boxes, build the mesh from them, add guards. After that it
 * either runs frames or calls the guard's methods directly, with time read from the engine's game
 * clock.
 */
#pragma once
// Shared fixture of the guard tests: an engine with physics and navigation, a flat floor with
// its navigation mesh, the player of the kit (body capsule, lean object, weapon set with one
// gun) reached through a camera rig on the main camera, and "NPC Manager" with the directory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "npc/AI.h"
#include "npc/NpcComponents.h"
#include "platform/core/Engine.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavMeshService.h"
#include "platform/nav/NavMeshSettings.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/playerkit/CameraRig.h"
#include "platform/playerkit/DamageReceiver.h"
#include "platform/playerkit/KitLayers.h"
#include "platform/playerkit/NpcAttackUnit.h"
#include "platform/playerkit/NpcDirectory.h"
#include "platform/playerkit/PlayerController.h"
#include "platform/playerkit/PlayerWalker.h"
#include "platform/playerkit/PlayerWeaponSet.h"
#include "platform/playerkit/PlayerkitComponents.h"
#include "platform/playerkit/WaypointRoute.h"
#include "platform/playerkit/WeaponSlot.h"

namespace heist::test {

class GuardWorld : public ::testing::Test {
public:
    // The floor is a square centred on the origin: 80 reaches from -40 to 40 on x and z. A smaller
    // one must still hold the player's start at z = -30.
    explicit GuardWorld(float floorSize = 80) {
        // The constructor runs for each test, but the type registration is meant to happen once in
        // the process.
        static bool registered = false;
        if (!registered) {
            registered = true;
            registerPlayerkitComponents();
            registerNpcComponents();
        }
        // Process id plus a running number give each fixture its own directory, so tests running
        // side by side or one after another never read each other's cached meshes.
        cacheDir = (std::filesystem::temp_directory_path() /
                    ("heist-npc-" + std::to_string(::getpid()) + "-" + std::to_string(++serial())))
                       .string();
        physics = &engine.addService<PhysicsWorld>(std::make_unique<PhysicsWorld>(&engine));
        NavMeshOptions o;
        o.cacheDir = cacheDir;
        nav = &engine.addService<NavMeshService>(std::make_unique<NavMeshService>(&engine, o));
        engine.createObject("Navigation")->addComponent<NavMeshSettings>();
        // One metre thick and centred at -0.5, which puts the walking surface at y = 0.
        addBox("Floor", Vec3(0, -0.5f, 0), Vec3(floorSize, 1, floorSize));

        player = engine.createObject("Player");
        player->setTag("Player");
        player->setLayer(kPlayerLayer);
        // The player's origin is 1 m above the feet, so y = 1 stands on the floor.
        player->setPosition(Vec3(0, 1, -30));
        player->addComponent<CapsuleCollider>();
        // Kinematic, so the player stays where a test puts him instead of falling or being pushed.
        player->addComponent<RigidBody>()->setKinematic(true);
        walker = player->addComponent<PlayerWalker>();
        controller = player->addComponent<PlayerController>();
        player->addComponent<DamageReceiver>();
        lean = engine.createObject("Lean", player);
        lean->setLayer(kPlayerLayer);
        lean->setLocalPosition(Vec3(0, 0.6f, 0));
        lean->addComponent<SphereCollider>()->setRadius(0.2f);
        walker->leanObj = Ref<SceneObject>(lean);

        camera = engine.createObject("Main Camera");
        camera->setTag("MainCamera");
        weapons = engine.createObject("Weapons", camera);
        weaponSet = weapons->addComponent<PlayerWeaponSet>();
        SceneObject* g = engine.createObject("Pistol", weapons);
        gun = g->addComponent<WeaponSlot>();
        gun->weaponName = "Pistol";
        gun->haveWeapon = true;
        // The pistol becomes entry 0 of the order, the index that currentWeapon is set to below.
        weaponSet->weaponOrder.emplace_back(g);
        controller->weaponObj = Ref<SceneObject>(weapons);
        rig = camera->addComponent<CameraRig>();
        rig->playerObj = Ref<SceneObject>(player);
        rig->weaponObj = Ref<SceneObject>(weapons);

        directory = engine.createObject(NpcDirectory::kObjectName)->addComponent<NpcDirectory>();
        // Settle the player's body (first frames of the walker) before anything is asked.
        engine.step(1.0 / 60);
        // Set after the settling frame, so that nothing the components do in that frame can change
        // the selection.
        weaponSet->currentWeapon = 0;
    }
    ~GuardWorld() override {
        // The error code overload reports failure without throwing; an exception leaving a
        // destructor would end the whole test program.
        std::error_code ec;
        std::filesystem::remove_all(cacheDir, ec);
    }
    // Makes the class concrete, so it can also be created outside TEST_F. Classes made by TEST_F
    // override it with their own body.
    void TestBody() override {}

    // A static inside a function needs no definition in a .cpp file, and all users of this header
    // share the one counter.
    static int& serial() {
        static int n = 0;
        return n;
    }

    // `pos` is the centre and `size` the full edge lengths, so a wall 3 m high stands on the floor
    // at y = 1.5.
    SceneObject* addBox(const std::string& name, const Vec3& pos, const Vec3& size) {
        SceneObject* o = engine.createObject(name);
        o->setPosition(pos);
        o->addComponent<BoxCollider>()->setSize(size);
        return o;
    }
    /// Builds the navigation mesh from the boxes added so far.
    void buildMesh() { ASSERT_TRUE(nav->buildFromScene()); }

    /// A guard facing `yaw` degrees (0 = +z) at `pos`; `setup` sets its fields before it runs.
    AI* addGuard(const std::string& name, const Vec3& pos, float yaw = 0,
                 const std::function<void(AI&)>& setup = {}) {
        // An inactive parent keeps the new guard inactive while its components are added and its
        // fields set, so none of them starts with half its values.
        SceneObject* holder = engine.createObject(name + " holder");
        holder->setActive(false);
        SceneObject* o = engine.createObject(name, holder);
        o->setLayer(kCharacterLayer);
        o->setPosition(pos);
        // Turns about +y, so 90 degrees faces +x, the same sense as the angles in the perception
        // tests.
        o->setRotation(glm::angleAxis(glm::radians(yaw), Vec3(0, 1, 0)));
        NavAgent* a = o->addComponent<NavAgent>();
        a->setRadius(0.4f);
        a->setAvoidanceQuality(0);
        auto* c = o->addComponent<CapsuleCollider>();
        c->setRadius(0.4f);
        c->setHeight(1.8f);
        // Half of the 1.8 m height. The capsule reaches from 0 to 1.8 above the origin, so a
        // guard's position is at its feet, unlike the player's.
        c->setCenter(Vec3(0, 0.9f, 0));
        o->addComponent<RigidBody>()->setKinematic(true);
        o->addComponent<DamageReceiver>();
        o->addComponent<NpcAttackUnit>();
        AI* ai = o->addComponent<AI>();
        // Defaults are set before `setup` runs, so a test can replace them, for example with
        // faction 1 for a friend.
        ai->factionNum = 2;
        ai->eyeHeight = 1.6f;
        if (setup) setup(*ai);
        // Leaving the inactive holder is what brings the guard to life, so it has to come after
        // the last field is set. Only then may the holder be destroyed, or the guard would go with
        // it.
        o->setParent(nullptr, true);
        engine.destroy(holder);
        return ai;
    }

    WaypointRoute* addRoute(const std::string& name, const std::vector<Vec3>& points) {
        SceneObject* r = engine.createObject(name);
        // The points are children in the order given and exist before the route component is
        // added, so it can find them from its start.
        for (std::size_t i = 0; i < points.size(); ++i)
            engine.createObject("WP" + std::to_string(i), r)->setPosition(points[i]);
        return r->addComponent<WaypointRoute>();
    }

    /// Puts the player's body with its feet at `feet`.
    void placePlayer(const Vec3& feet) { player->setPosition(feet + Vec3(0, 1, 0)); }

    float now() const { return static_cast<float>(engine.time().gameTime); }
    void run(float seconds) {
        // Adding 0.5 rounds to the nearest frame: 0.05 s gives 3 frames and 0.5 s gives 30.
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5f); ++i) engine.step(1.0 / 60);
    }
    /// Runs frames until `done` holds (true) or `seconds` have passed (false).
    bool runUntil(const std::function<bool()>& done, float seconds) {
        // Rounds down and asks only after a frame, so a time under 1/60 s runs nothing and returns
        // false even if `done` already holds.
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            engine.step(1.0 / 60);
            if (done()) return true;
        }
        return false;
    }

    std::string cacheDir;
    Engine engine;
    // The pointers below own nothing. The engine holds the services and objects, and a pointer is
    // good only as long as its object has not been destroyed.
    PhysicsWorld* physics = nullptr;
    NavMeshService* nav = nullptr;
    SceneObject* player = nullptr;
    PlayerWalker* walker = nullptr;
    PlayerController* controller = nullptr;
    SceneObject* lean = nullptr;
    SceneObject* camera = nullptr;
    SceneObject* weapons = nullptr;
    PlayerWeaponSet* weaponSet = nullptr;
    WeaponSlot* gun = nullptr;
    CameraRig* rig = nullptr;
    NpcDirectory* directory = nullptr;
};

}  // namespace heist::test
