#pragma once
// A small test level for the player kit: an engine with physics, a floor, and a player
// (capsule, kinematic body, walker, input, controller) standing on it at the origin facing +z.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/playerkit/KitLayers.h"
#include "platform/playerkit/PlayerController.h"
#include "platform/playerkit/PlayerInput.h"
#include "platform/playerkit/PlayerMover.h"
#include "platform/playerkit/PlayerWalker.h"
#include "platform/playerkit/PlayerkitComponents.h"

namespace heist::test {

class KitFixture : public ::testing::Test {
public:
    static constexpr double kFrame = 1.0 / 60;

    KitFixture() : world(engine.addService<PhysicsWorld>(std::make_unique<PhysicsWorld>(&engine))) {
        registerPlayerkitComponents();
        box("Floor", Vec3(0, -0.5f, 0), Vec3(60, 1, 60));
        player = engine.createObject("Player");
        player->setTag("Player");
        player->setLayer(kPlayerLayer);
        player->setPosition(Vec3(0, 1.02f, 0));
        player->addComponent<CapsuleCollider>();
        player->addComponent<RigidBody>()->setKinematic(true);
        input = player->addComponent<PlayerInput>();
        walker = player->addComponent<PlayerWalker>();
        controller = player->addComponent<PlayerController>();
        player->addComponent<PlayerMover>();
        lean = engine.createObject("Lean", player);
        lean->setLayer(kPlayerLayer);
        lean->addComponent<SphereCollider>()->setRadius(0.2f);
        walker->leanObj = Ref<SceneObject>(lean);
    }

    /// A static box of full size `size` centred at `centre`, turned by Euler degrees.
    SceneObject* box(const std::string& name, const Vec3& centre, const Vec3& size,
                     const Vec3& euler = Vec3(0)) {
        SceneObject* o = engine.createObject(name);
        o->setPosition(centre);
        o->setRotation(quatFromEulerDegrees(euler));
        o->addComponent<BoxCollider>()->setSize(size);
        return o;
    }

    void run(double seconds) {
        const int frames = static_cast<int>(seconds / kFrame + 0.5);
        for (int i = 0; i < frames; ++i) engine.step(kFrame);
    }
    /// Holds the forward control for `seconds`, then lets go and lets the body settle.
    void walkForward(double seconds, float amount = 1) {
        engine.input().setAxis("Vertical", amount);
        run(seconds);
        engine.input().setAxis("Vertical", 0);
        run(0.5);
    }
    Vec3 pos() const { return player->position(); }
    /// Height of the body's bottom above y = 0.
    float feet() const { return pos().y - walker->capsuleHeight() / 2; }

    Engine engine;
    PhysicsWorld& world;
    SceneObject* player = nullptr;
    SceneObject* lean = nullptr;
    PlayerInput* input = nullptr;
    PlayerWalker* walker = nullptr;
    PlayerController* controller = nullptr;
};

}  // namespace heist::test
