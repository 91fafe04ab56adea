// The frame order the game relies on, pinned call by call: reordering two phases of
// Engine::step, or dropping the physics catch-up limit, fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Registry.h"

namespace heist::test {
namespace {

using Journal = std::vector<std::string>;

// The static lives as long as the test program, so entries from one test would still be there in
// the next. SetUp empties it, and a test clears it again just before the part it compares.
Journal& order() {
    static Journal j;
    return j;
}

// Notes every hook, every routine resumption and every delayed call by name.
class Probe : public ScriptComponent {
public:
    // Becomes the prefix of each entry, so two probes can share one journal and still be told
    // apart once a test renames them.
    std::string name = "p";
    void note(const std::string& what) { order().push_back(name + ":" + what); }
    void onCreate() override { note("create"); }
    void onEnable() override { note("enable"); }
    void onFirstFrame() override { note("first"); }
    void onPhysicsStep() override { note("physics"); }
    void onUpdate() override { note("update"); }
    void onLateUpdate() override { note("late"); }
    void onGui() override { note("gui"); }
    void onDrawDebug() override { note("debug"); }
    void onDisable() override { note("disable"); }
    void onDestroy() override { note("destroy"); }
    void Ping() { note("delayed"); }
    // Waits before it notes, so starting it writes nothing. The first entry comes with the first
    // resumption, and the loop has no end of its own.
    Routine everyFrame() {
        for (;;) {
            co_await nextFrame();
            note("routine");
        }
    }
    // invokeLater finds Ping by this name, so the string here and the one in the test must stay
    // the same.
    static void reflect(TypeBuilder<Probe>& t) { t.op("Ping", &Probe::Ping); }
};

// Notes the engine's service phases.
class ServiceProbe : public EngineService {
public:
    void beginFrame() override { order().push_back("svc:begin"); }
    void physicsStep(float) override { order().push_back("svc:physics"); }
    void endUpdate() override { order().push_back("svc:endUpdate"); }
    void render() override { order().push_back("svc:render"); }
    void beforeGui() override { order().push_back("svc:beforeGui"); }
    void afterGui() override { order().push_back("svc:afterGui"); }
};

struct FrameOrder : ::testing::Test {
    Engine engine;
    void SetUp() override {
        // The registry is global while SetUp runs for each test, so the same type is added again
        // under the same name every time.
        TypeRegistry::global().add<Probe>("FrameOrderProbe");
        engine.addService<ServiceProbe>(std::make_unique<ServiceProbe>());
        engine.debugView = true;
        order().clear();
    }
};

TEST_F(FrameOrder, EveryPhaseOfAFrameComesInItsPlace) {
    Probe* p = engine.createObject("A")->addComponent<Probe>();
    p->startRoutine(p->everyFrame());
    // This step also uses up the probe's first-frame call, so the journal compared below shows an
    // ordinary frame.
    engine.step(0.05);  // two physics steps of 0.02, 0.01 left over
    order().clear();
    // Even with no delay the call is not made here. It waits for the next step and comes after the
    // routines and before the late update.
    p->invokeLater("Ping", 0);
    engine.step(0.03);  // 0.01 + 0.03: two more steps
    // 0.04 s holds two physics steps of 0.02, and each runs the component's hook before the
    // service's. Both are finished before the first update call.
    EXPECT_EQ(order(),
              (Journal{"svc:begin", "p:physics", "svc:physics", "p:physics", "svc:physics",
                       "p:update", "p:routine", "p:delayed", "p:late", "svc:endUpdate",
                       "svc:render", "svc:beforeGui", "p:gui", "p:debug", "svc:afterGui"}));
}

TEST_F(FrameOrder, FirstFrameComesAtTheStartOfTheNextFrameBeforeAnyUpdate) {
    Probe* a = engine.createObject("A")->addComponent<Probe>();
    a->name = "a";
    engine.step(1.0 / 60);
    order().clear();
    // Created between frames: b's first frame opens the next frame, before its physics and
    // update calls (and a's).
    SceneObject* late = engine.createObject("B");
    // Switched off before the component is added, so that onCreate waits until the name is set.
    // Otherwise the first entries would read "p:create" and "p:enable" instead of "b:".
    late->setActive(false);
    Probe* b = late->addComponent<Probe>();
    b->name = "b";
    late->setActive(true);
    // The first step left 0.0167 s, too short for a physics step of 0.02. This one brings the
    // total to 0.0333 s, hence exactly one physics round in the list.
    engine.step(1.0 / 60);
    EXPECT_EQ(order(), (Journal{"b:create", "b:enable", "svc:begin", "b:first", "a:physics",
                                "b:physics", "svc:physics", "a:update", "b:update", "a:late",
                                "b:late", "svc:endUpdate", "svc:render", "svc:beforeGui", "a:gui",
                                "b:gui", "a:debug", "b:debug", "svc:afterGui"}));
}

TEST_F(FrameOrder, DestructionTakesEffectAtTheEndOfTheFrame) {
    Probe* p = engine.createObject("A")->addComponent<Probe>();
    Ref<Probe> ref(p);
    engine.step(1.0 / 60);
    order().clear();
    engine.destroy(&p->object());
    EXPECT_FALSE(ref) << "a reference reads unset from the destroy call on";
    EXPECT_TRUE(order().empty());
    engine.step(1.0 / 60);
    // Must stop the test when it fails, because size() - 2 is unsigned and would wrap round to a
    // huge index in a shorter journal.
    ASSERT_GE(order().size(), 2u);
    EXPECT_EQ(order()[order().size() - 2], "p:disable");
    EXPECT_EQ(order().back(), "p:destroy");
    EXPECT_EQ(std::count(order().begin(), order().end(), "svc:afterGui"), 1);
    // std::find returns end() for an entry that is missing. The checks above have already shown
    // that both entries are there, so this compares two real positions.
    EXPECT_LT(std::find(order().begin(), order().end(), "svc:afterGui"),
              std::find(order().begin(), order().end(), "p:disable"))
        << "the object is taken down after everything else of the frame";
}

TEST_F(FrameOrder, PhysicsStepsFollowGameTimeAndCatchUpAtMostTheLimit) {
    // Clears the journal before stepping, so each count covers one call alone. It counts the
    // service's entry, which appears once per physics step however many components there are.
    auto stepsOf = [&](double dt) {
        order().clear();
        engine.step(dt);
        return std::count(order().begin(), order().end(), "svc:physics");
    };
    engine.createObject("A")->addComponent<Probe>();
    engine.maxPhysicsSteps = 2;
    // 0.1 s would need five steps of 0.02. Two run, and the 0.06 s left over must not reach the
    // next call, which would otherwise run two steps instead of one.
    EXPECT_EQ(stepsOf(0.1), 2) << "a long frame runs at most the limit";
    EXPECT_EQ(stepsOf(0.02), 1) << "and the time beyond it is dropped, not owed";
    EXPECT_EQ(stepsOf(0.01), 0);
    EXPECT_EQ(stepsOf(0.01), 1) << "short frames add up";
    // At scale 0 the 0.1 s of real time gives no game time for physics to cover.
    engine.setTimeScale(0);
    EXPECT_EQ(stepsOf(0.1), 0) << "no physics while paused";
    engine.setTimeScale(0.5);
    EXPECT_EQ(stepsOf(0.08), 2) << "steps count game time";
}

}  // namespace
}  // namespace heist::test
