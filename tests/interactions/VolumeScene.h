#pragma once
// A small physics level for the volume components: trigger zones at fixed places and kinematic
// walkers (tagged as the test says) that step in and out. One frame is one physics step of
// 0.02 s of game time, so "n seconds" is 50 n frames.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "interactions/InteractionsComponents.h"
#include "platform/audio/AudioComponents.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/ui/UiComponents.h"

namespace heist::test {

/// Counts how often its object started and stopped running.
class RunCounter : public ScriptComponent {
public:
    int enables = 0, disables = 0;
    void onEnable() override { ++enables; }
    void onDisable() override { ++disables; }
};

struct VolumeScene {
    Engine engine;
    PhysicsWorld* world;
    LogCapture log;

    VolumeScene() {
        registerUiComponents();
        registerAudioComponents();
        registerPhysicsComponents();
        registerInteractionsComponents();
        installUi(engine);
        installAudio(engine);
        world = &engine.addService<PhysicsWorld>(std::make_unique<PhysicsWorld>(&engine));
    }

    /// A 4 m trigger cube centred at `at`.
    SceneObject* zone(const std::string& name, Vec3 at = Vec3(0), Vec3 size = Vec3(4)) {
        SceneObject* o = engine.createObject(name);
        o->setPosition(at);
        auto* box = o->addComponent<BoxCollider>();
        box->setSize(size);
        box->setTrigger(true);
        return o;
    }
    /// A small kinematic body with `tag`, 20 m away from everything.
    SceneObject* walker(const std::string& tag) {
        SceneObject* o = engine.createObject(tag + " walker");
        o->setTag(tag);
        o->setPosition(away());
        o->addComponent<SphereCollider>()->setRadius(0.3f);
        o->addComponent<RigidBody>()->setKinematic(true);
        return o;
    }
    SceneObject* object(const std::string& name, bool active = true) {
        SceneObject* o = engine.createObject(name);
        o->setActive(active);
        return o;
    }
    static Vec3 away() { return Vec3(20, 0, 20); }

    void frame() { engine.step(Time::fixedStep); }
    void run(double seconds) {
        for (long n = std::lround(seconds / Time::fixedStep); n > 0; --n) frame();
    }
};

}  // namespace heist::test
