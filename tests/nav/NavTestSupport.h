/*
 * Sets up a new engine with its services, a settings object and a floor, and leaves building the
 * mesh to the test. A test adds boxes and agents, calls nav->buildFromScene and then lets time
 * pass with runUntil. It can derive from NavTest through TEST_F or create one as a local variable,
 * even several in turn on one directory. The cache directory goes away with the fixture unless
 * ownsCacheDir is cleared.
 */
#pragma once
// Shared fixture of the navigation tests: an engine with physics and navigation services, a
// private cache directory and a flat 30 m floor.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavMeshService.h"
#include "platform/nav/NavMeshSettings.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"

namespace heist::test {

// The process id keeps test runs side by side apart, and the counter keeps calls within one
// process apart. Whatever an earlier process with the same id left is removed; the directory
// itself is not created here.
inline std::string freshTempDir(const std::string& name) {
    static int counter = 0;
    auto dir =
        std::filesystem::temp_directory_path() /
        ("heist-nav-" + name + "-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    std::filesystem::remove_all(dir);
    return dir.string();
}

class NavTest : public ::testing::Test {
public:
    NavTest() : NavTest(freshTempDir("t")) {}
    // options() reads cacheDir, so the member has to be set before the body creates the navigation
    // service.
    explicit NavTest(std::string dir) : cacheDir(std::move(dir)) {
        engine.addService<PhysicsWorld>(std::make_unique<PhysicsWorld>(&engine));
        nav = &engine.addService<NavMeshService>(
            std::make_unique<NavMeshService>(&engine, options()));
        settingsObject = engine.createObject("Navigation");
        settings = settingsObject->addComponent<NavMeshSettings>();
        // Centred half a metre down and 1 m thick, so the walkable top is at y = 0.
        addBox("Floor", Vec3(0, -0.5f, 0), Vec3(30, 1, 30));
    }
    ~NavTest() override {
        // With an error code the removal reports failure without throwing, which matters in a
        // destructor.
        std::error_code ec;
        if (ownsCacheDir) std::filesystem::remove_all(cacheDir, ec);
    }
    // Pure virtual in the base class; the empty body allows a NavTest as a plain local variable.
    void TestBody() override {}
    NavMeshOptions options() const {
        NavMeshOptions o;
        o.cacheDir = cacheDir;
        o.initialAgentCapacity = 4;
        return o;
    }
    SceneObject* addBox(const std::string& name, const Vec3& pos, const Vec3& size) {
        SceneObject* o = engine.createObject(name);
        o->setPosition(pos);
        o->addComponent<BoxCollider>()->setSize(size);
        return o;
    }
    NavAgent* addAgent(const std::string& name, const Vec3& pos) {
        SceneObject* o = engine.createObject(name);
        o->setPosition(pos);
        return o->addComponent<NavAgent>();
    }
    /// Runs frames of 1/60 s until `done` holds or `seconds` have passed; true when it held.
    template <class F>
    bool runUntil(F done, float seconds) {
        // The condition is tested after a step, so at least one frame runs before it can hold; 0.2
        // s gives 12 frames, and less than 1/60 s gives none and returns false.
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            engine.step(1.0 / 60);
            if (done()) return true;
        }
        return false;
    }

    std::string cacheDir;
    bool ownsCacheDir = true;
    Engine engine;
    // Belongs to the engine, so the pointer is good only as long as the engine lives.
    NavMeshService* nav = nullptr;
    SceneObject* settingsObject = nullptr;
    NavMeshSettings* settings = nullptr;
};

}  // namespace heist::test
