#pragma once
// Shared pieces of the animation tests: controllers from text and a small animated body.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/anim/AnimComponents.h"
#include "platform/anim/AnimFileReader.h"
#include "platform/anim/Animator.h"
#include "platform/core/Codecs.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/scene/YamlReader.h"

namespace heist::test {

/// The camera rig's component lives in game code; the shipped camera clips name its field.
struct CameraControlStandIn : ScriptComponent {
    Vec3 CameraAnglesAnim{0};
    static void reflect(TypeBuilder<CameraControlStandIn>& t) {
        t.field("CameraAnglesAnim", &CameraControlStandIn::CameraAnglesAnim);
    }
};

inline void registerTestTypes() {
    registerAnimComponents();
    TypeRegistry::global().add<CameraControlStandIn>("CameraControl");
}

/// An animation file from YAML text; fails the test (and returns null) on any fault.
inline std::shared_ptr<const AnimFile> parseAnim(const std::string& text) {
    YamlResult y = readYamlText(text, "test.yaml");
    EXPECT_TRUE(y.ok) << y.error;
    std::vector<std::string> faults;
    auto f = readAnimFile(y.root, "test.yaml", nullptr, faults);
    for (const auto& m : faults) ADD_FAILURE() << m;
    return f;
}

/// Faults of a file that must not load.
inline std::vector<std::string> animFaults(const std::string& text) {
    YamlResult y = readYamlText(text, "bad.yaml");
    if (!y.ok) return {y.error};
    std::vector<std::string> faults;
    auto f = readAnimFile(y.root, "bad.yaml", nullptr, faults);
    EXPECT_FALSE(f) << "loaded although it should not:\n" << text;
    return faults;
}

/// An engine with the animation service and a body: Root > Arm > Hand, Root > Leg.
struct AnimFixture : ::testing::Test {
    Engine engine;
    SceneObject* root = nullptr;
    SceneObject* arm = nullptr;
    SceneObject* hand = nullptr;
    SceneObject* leg = nullptr;

    AnimFixture() {
        installAnim(engine);
        root = engine.createObject("Root");
        arm = engine.createObject("Arm", root);
        hand = engine.createObject("Hand", arm);
        leg = engine.createObject("Leg", root);
    }
    Animator* animate(const std::string& text) {
        auto* a = root->addComponent<Animator>();
        a->setControllerFile(parseAnim(text));
        return a;
    }
    /// Runs frames of `dt` seconds for `seconds` of real time.
    void run(double seconds, double dt = 1.0 / 60) {
        for (int i = 0, n = static_cast<int>(seconds / dt + 0.5); i < n; ++i) engine.step(dt);
    }
};

}  // namespace heist::test
