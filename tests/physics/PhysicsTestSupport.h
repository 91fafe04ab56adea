/*
 * Lets a test state what physics reported as one line of text. Objects made by the fixture are
 * named and tagged alike, a Recorder on them appends each callback to the shared log, and takeLog
 * with join turns that into a string to compare. A test builds its objects, calls frame() as often
 * as needed, then takes the log, which starts empty again.
 */
#pragma once
// Shared fixture of the physics tests: an engine with a PhysicsWorld and helpers to build
// objects with colliders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"

namespace heist::test {

/// Writes every trigger and contact callback of its object as "<own tag>:<what>(<other tag>)".
class Recorder : public ScriptComponent {
public:
    // With no log given the component stays silent. The log belongs to the caller.
    explicit Recorder(std::vector<std::string>* log = nullptr) : log_(log) {}
    void onTriggerEnter(SceneObject& o) override { add("enter", o); }
    void onTriggerStay(SceneObject& o) override { add("stay", o); }
    void onTriggerExit(SceneObject& o) override { add("exit", o); }
    void onContactBegin(SceneObject& o) override { add("begin", o); }
    void onContactEnd(SceneObject& o) override { add("end", o); }

private:
    // Tags are read when the callback arrives, so a log line shows the tags of that moment.
    void add(const char* what, SceneObject& other) {
        if (log_) log_->push_back(object().tag() + ":" + what + "(" + other.tag() + ")");
    }
    std::vector<std::string>* log_;
};

class PhysicsTest : public ::testing::Test {
public:
    PhysicsTest()
        : world(engine.addService<PhysicsWorld>(std::make_unique<PhysicsWorld>(&engine))) {}

    /// One frame of exactly one physics step.
    void frame() { engine.step(Time::fixedStep); }

    // The tag doubles as the object's name, so the same word appears in Recorder lines and in
    // error messages.
    SceneObject* make(const std::string& tag, const Vec3& pos, int layer = 0) {
        SceneObject* o = engine.createObject(tag);
        o->setTag(tag);
        o->setLayer(layer);
        o->setPosition(pos);
        return o;
    }
    BoxCollider* box(SceneObject* o, const Vec3& size, bool trigger = false) {
        auto* c = o->addComponent<BoxCollider>();
        // The component is added to an active object, so it is first registered with its default
        // shape and then changed. Both setters must therefore work on a live collider.
        c->setSize(size);
        c->setTrigger(trigger);
        return c;
    }
    SphereCollider* sphere(SceneObject* o, float r, bool trigger = false) {
        auto* c = o->addComponent<SphereCollider>();
        c->setRadius(r);
        c->setTrigger(trigger);
        return c;
    }
    // Both flags are set after the body exists, so gravity is on unless a test turns it off.
    RigidBody* body(SceneObject* o, bool kinematic, bool gravity = true) {
        auto* b = o->addComponent<RigidBody>();
        b->setUseGravity(gravity);
        b->setKinematic(kinematic);
        return b;
    }
    // Swapping hands over the entries and leaves the log empty, so the next call returns only what
    // happened since.
    std::vector<std::string> takeLog() {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }

    // Declared before `world`, which is bound to a service added to this engine; members are
    // initialised in this order.
    Engine engine;
    PhysicsWorld& world;
    std::vector<std::string> log;
};

std::string join(const std::vector<std::string>& v);

}  // namespace heist::test
