// Walls muffle a guard's voice; his own body, other characters and trigger volumes do not.
#include <gtest/gtest.h>

#include "app/AudioOcclusion.h"
#include "platform/audio/AudioComponents.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SoundSource.h"
#include "platform/core/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace heist::test {
namespace {

// An engine with physics, audio and a silent output, laid out on the x axis: the listener is at
// the origin and the voice 10 m away. Whatever a test puts at y 0, z 0 with x between 0 and 10
// therefore stands between them.
struct Occlusion : ::testing::Test {
    static void SetUpTestSuite() {
        registerAudioComponents();
        registerPhysicsComponents();
    }
    Engine engine;
    SoundSource* voice = nullptr;
    void SetUp() override {
        engine.addService<PhysicsWorld>(std::make_unique<PhysicsWorld>(&engine));
        engine.addService<AudioSystem>(
            std::make_unique<AudioSystem>(engine, std::make_unique<SilentAudioOutput>()));
        installAudioOcclusion(engine);
        engine.createObject("Camera")->setTag("MainCamera");  // the listener, at the origin
        // The guard 10 m away, his voice at his head, inside his own capsule.
        SceneObject* guard = character("Guard", Vec3(10, 0, 0));
        voice = guard->addComponent<SoundSource>();
        voice->playOnCreate = false;
        voice->spatialBlend = 1;
        // Looping keeps the voice playing however many frames a test steps.
        voice->loop = true;
        voice->clip = makeClip("voice", 10);
        voice->play();
    }
    SceneObject* character(const char* name, const Vec3& at) {
        SceneObject* o = engine.createObject(name);
        o->setPosition(at);
        auto* c = o->addComponent<CapsuleCollider>();
        c->setRadius(0.4f);
        c->setHeight(2);
        // The kinematic body is what sets a character apart from a wall() here: both have a
        // collider, but walls get no RigidBody.
        o->addComponent<RigidBody>()->setKinematic(true);
        return o;
    }
    BoxCollider* wall(const Vec3& at, bool trigger = false) {
        SceneObject* o = engine.createObject("Wall");
        o->setPosition(at);
        auto* b = o->addComponent<BoxCollider>();
        // Thin along x, the line of hearing, and 4 across in y and z. At z 0 it blocks the line;
        // moved to z 8 it clears it.
        b->setSize(Vec3(0.3f, 4, 4));
        b->setTrigger(trigger);
        return b;
    }
    float heard(double seconds = 0.5) {
        // 0.5 s is 30 frames. The tests compare with exactly 0 or 1, so the value must have
        // settled by then.
        for (long n = std::lround(seconds * 60); n > 0; --n) engine.step(1.0 / 60);
        return voice->occlusion();
    }
};

TEST_F(Occlusion, OnlyStaticGeometryBetweenListenerAndSourceMuffles) {
    EXPECT_FLOAT_EQ(heard(), 0) << "his own capsule is around the voice";
    // The passer-by, and later the trigger volume, stay in place, so the wall is tested with both
    // still there.
    character("Passer-by", Vec3(5, 0, 0));
    EXPECT_FLOAT_EQ(heard(), 0) << "a character in between";
    wall(Vec3(7, 0, 0), true);
    EXPECT_FLOAT_EQ(heard(), 0) << "a trigger volume in between";
    BoxCollider* w = wall(Vec3(3, 0, 0));
    EXPECT_FLOAT_EQ(heard(), 1) << "a wall in between";
    w->object().setPosition(Vec3(3, 0, 8));
    EXPECT_FLOAT_EQ(heard(), 0) << "the wall moved aside";
    // Stopped (the service lets it go) and played again, twice in a frame: still followed.
    voice->stop();
    // Half a second passes while the voice is silent, so that the service has dropped it before
    // the next play(). The returned value does not matter here.
    heard();
    voice->play();
    voice->play();
    w->object().setPosition(Vec3(3, 0, 0));
    EXPECT_FLOAT_EQ(heard(), 1) << "played again behind the wall";
}

}  // namespace
}  // namespace heist::test
