/*
 * Checks when a scene change takes effect and what survives it. A provider made in code builds
 * three tiny scenes, each with one object named after its index, so finding an object by name
 * tells which scene is loaded. The fixture loads scene 0 at once with loadSceneNow, while
 * loadScene only asks for a change that comes at the end of a frame, and loadSceneAsync spreads
 * the work over several frames. Pointers into the old scene must not be used after the switch, so
 * the tests keep a Ref or copy what they need beforehand.
 */
#include <gtest/gtest.h>

#include "Recorder.h"

namespace heist::test {
namespace {

// Scenes made in code: scene i holds one object named "Scene<i>" with a Recorder.
class CodeScenes : public SceneProvider {
public:
    int sceneCount() const override { return 3; }
    std::string sceneName(int i) const override { return "s" + std::to_string(i); }
    int sceneIndex(std::string_view n) const override {
        for (int i = 0; i < 3; ++i)
            if (n == sceneName(i)) return i;
        // A name outside "s0" to "s2" gives -1, the provider's answer for an unknown scene.
        return -1;
    }
    bool build(int i, Engine& e, SceneObject& holder) override {
        // Made as a child of the holder, which ties the object to the scene being built.
        SceneObject* o = e.createObject("Scene" + std::to_string(i), &holder);
        o->addComponent<Recorder>()->tagName = "s" + std::to_string(i);
        return true;
    }
};

class Loader : public ScriptComponent {
public:
    std::vector<float> progress;
    bool finished = false;
    Routine load(int index) {
        auto op = engine().loadSceneAsync(index);
        while (!op->isDone()) {
            // Notes the progress before each wait, so the list gets one value per frame, beginning
            // with the starting call.
            progress.push_back(op->progress());
            co_await nextFrame();
        }
        finished = true;  // never reached: the routine's scene is gone
    }
};

struct Scenes : ::testing::Test {
    Engine engine;
    void SetUp() override {
        journal().clear();
        engine.setSceneProvider(std::make_unique<CodeScenes>());
        // The provider must be set before this call, which has it build scene 0. The tests can
        // then look up "Scene0" without a step.
        engine.loadSceneNow(0);
    }
};

TEST_F(Scenes, SynchronousLoadSwitchesAtTheEndOfTheFrame) {
    ASSERT_NE(engine.findByName("Scene0"), nullptr);
    struct LoadOnUpdate : ScriptComponent {
        bool sawOld = false;
        void onUpdate() override {
            engine().loadScene(1);
            sawOld = engine().findByName("Scene0") != nullptr;
        }
    };
    auto* l = engine.findByName("Scene0")->addComponent<LoadOnUpdate>();
    // The component goes away with scene 0. Its plain pointer says nothing about that, while the
    // Ref reads unset.
    Ref<LoadOnUpdate> ref(l);
    engine.step(1.0 / 60);  // first frame of LoadOnUpdate: no update yet
    engine.step(1.0 / 60);
    EXPECT_EQ(engine.findByName("Scene0"), nullptr);
    EXPECT_NE(engine.findByName("Scene1"), nullptr);
    EXPECT_EQ(engine.activeSceneIndex(), 1);
    EXPECT_EQ(engine.activeSceneName(), "s1");
    EXPECT_FALSE(ref);
}

TEST_F(Scenes, AsyncLoadReportsRisingProgressOverFramesThenSwitches) {
    auto* loader = engine.findByName("Scene0")->addComponent<Loader>();
    loader->startRoutine(loader->load(2));
    std::vector<float> seen;
    // The limit of 10 keeps the test from running on if the load does not finish.
    for (int i = 0; i < 10 && engine.activeSceneIndex() != 2; ++i) {
        // Copied before each step, because the step that makes the switch destroys the loader
        // along with its list.
        seen = loader->progress;
        engine.step(1.0 / 60);
    }
    EXPECT_EQ(engine.activeSceneIndex(), 2);
    ASSERT_GE(seen.size(), 3u);
    for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i], seen[i - 1]);
    EXPECT_LT(seen.front(), seen.back());
    // The routine is gone once the scene switches, so it has no chance to note a finished load.
    EXPECT_LT(seen.back(), 1.0f);
    EXPECT_EQ(engine.findByName("Scene0"), nullptr);
}

TEST_F(Scenes, PersistentObjectsSurviveLoadsAndReloadByName) {
    SceneObject* keep = engine.createObject("Keeper");
    keep->addComponent<Recorder>()->tagName = "keep";
    // Without this the object would go with the old scene at the next load.
    engine.keepAcrossLoads(keep);
    EXPECT_TRUE(keep->persistent());
    engine.step(1.0 / 60);
    journal().clear();
    // Two kinds of load follow each other: this one switches inside the call, the next at the end
    // of the step.
    engine.loadSceneNow(1);
    engine.loadScene(std::string_view("s1"));  // reload of the active scene by name
    engine.step(1.0 / 60);
    EXPECT_NE(engine.findByName("Keeper"), nullptr);
    EXPECT_NE(engine.findByName("Scene1"), nullptr);
    // The journal may hold closing calls from the replaced scenes. Only those under the keeper's
    // name would show that it was taken down.
    for (const auto& line : journal()) {
        EXPECT_NE(line, "keep:disable");
        EXPECT_NE(line, "keep:destroy");
    }
}

TEST_F(Scenes, LoadBetweenFramesWaitsForTheEndOfTheNextFrame) {
    // A script or window click runs between frames; the clicked object must outlive its call.
    Ref<SceneObject> old(engine.findByName("Scene0"));
    engine.loadScene(1);
    EXPECT_TRUE(old) << "nothing is replaced inside the caller";
    engine.step(1.0 / 60);
    EXPECT_FALSE(old);
    EXPECT_EQ(engine.activeSceneIndex(), 1);
}

TEST_F(Scenes, UnknownSceneIsRefusedWithAMessage) {
    LogCapture log;
    // Valid indexes are 0 to 2. A refused load leaves the active scene as it was.
    EXPECT_FALSE(engine.loadScene(9));
    EXPECT_EQ(engine.loadSceneAsync("nope"), nullptr);
    EXPECT_TRUE(log.contains("no scene named 'nope'"));
    EXPECT_EQ(engine.activeSceneIndex(), 0);
}

TEST_F(Scenes, TimeSinceSceneLoadRestartsOnLoad) {
    for (int i = 0; i < 30; ++i) engine.step(1.0 / 60);
    engine.setTimeScale(0.5f);
    for (int i = 0; i < 30; ++i) engine.step(1.0 / 60);
    EXPECT_NEAR(engine.time().realSinceSceneLoad, 1.0, 1e-6);
    // 30 frames at full speed give 0.5 s and 30 at half speed 0.25 s, together 0.75 s of game time
    // against 1 s of real time.
    EXPECT_NEAR(engine.time().sinceSceneLoad, 0.75, 1e-6) << "game time counts the time scale";
    engine.loadScene(1);
    engine.step(1.0 / 60);  // the switch comes at the end of this frame
    engine.step(1.0 / 60);
    // Only the second of these steps counts. The one that ended with the switch belongs to the old
    // scene's time.
    EXPECT_NEAR(engine.time().realSinceSceneLoad, 1.0 / 60, 1e-6);
}

}  // namespace
}  // namespace heist::test
