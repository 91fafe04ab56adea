/*
 * Checks the ways one object reaches another without holding it alive: references, messages sent
 * by operation name, and event hooks. The Target component counts or stores what it is given, and
 * its operations are registered by name so that messages and hook bindings can find them. In each
 * test an object is destroyed through the engine, after which references to it read unset and
 * calls aimed at it have no effect.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/EventHook.h"

namespace heist::test {
namespace {

class Target : public ScriptComponent {
public:
    int hits = 0;
    int lastInt = 0;
    std::string lastString;
    void Hit() { ++hits; }
    void Take(int v) { lastInt = v; }
    void Name(std::string s) { lastString = std::move(s); }
    static void reflect(TypeBuilder<Target>& t) {
        t.op("Hit", &Target::Hit).op("Take", &Target::Take).op("Name", &Target::Name);
    }
};

struct Refs : ::testing::Test {
    // Runs once for the whole suite, as the registry is global. Hook bindings look the component
    // up by this name.
    static void SetUpTestSuite() { TypeRegistry::global().add<Target>("RefTarget"); }
    Engine engine;
};

TEST_F(Refs, ReferenceReadsNullFromTheDestroyCallOn) {
    SceneObject* o = engine.createObject("O");
    auto* t = o->addComponent<Target>();
    Ref<SceneObject> ro(o);
    Ref<Target> rt(t);
    ASSERT_TRUE(ro && rt);
    engine.destroy(o);
    EXPECT_FALSE(ro) << "null at once, not only at the end of the frame";
    EXPECT_FALSE(rt);
    engine.step(1.0 / 60);
    EXPECT_FALSE(ro);
    EXPECT_EQ(ro.get(), nullptr);
}

TEST_F(Refs, MessagesReachEveryComponentWithTheOperationAndNoneAfterDestruction) {
    SceneObject* o = engine.createObject("O");
    auto* a = o->addComponent<Target>();
    auto* b = o->addComponent<Target>();
    // The result is the number of components that ran the operation, here both Targets on the
    // object.
    EXPECT_EQ(o->sendMessage("Hit"), 2);
    EXPECT_EQ(a->hits + b->hits, 2);
    EXPECT_EQ(o->sendMessage("Take", 7), 2);
    EXPECT_EQ(a->lastInt, 7);
    EXPECT_EQ(o->sendMessage("Unknown"), 0);
    {
        LogCapture log;
        // An argument of the wrong type counts as not delivered and leaves a message in the log.
        EXPECT_EQ(o->sendMessage("Take", "seven"), 0);
        EXPECT_TRUE(log.contains("expects int"));
    }
    engine.destroy(o);
    EXPECT_EQ(o->sendMessage("Hit"), 0);
    // Reading the component is still valid here, because no step has run since destroy and the
    // object is taken down only at the end of one.
    EXPECT_EQ(a->hits, 1);
}

TEST_F(Refs, HookRunsBindingsThenListenersAndSkipsDestroyedTargets) {
    SceneObject* o = engine.createObject("O");
    auto* t = o->addComponent<Target>();
    EventHook hook;
    hook.addBinding({Ref<SceneObject>(o), "RefTarget", "Take", Value(3), {}});
    hook.addBinding({Ref<SceneObject>(o), "RefTarget", "Name", Value("x"), {}});
    std::vector<int> order;
    auto id = hook.addListener([&] { order.push_back(t->lastInt); });
    hook.invoke();
    // The listener reads lastInt, so it can see 3 only if the binding ran before it.
    EXPECT_EQ(order, std::vector<int>{3});
    EXPECT_EQ(t->lastString, "x");
    hook.removeListener(id);
    hook.addListener([&] { order.push_back(-1); });
    hook.addListener([&] { order.push_back(-2); });
    hook.invoke();
    // The 3 is left from the first invoke. The removed listener adds nothing, and the other two
    // run in the order they were added.
    EXPECT_EQ(order, (std::vector<int>{3, -1, -2}));
    hook.removeAllListeners();
    EXPECT_EQ(hook.bindings().size(), 2u) << "scene bindings survive removing run-time listeners";
    engine.destroy(o);
    hook.invoke();  // a destroyed target is skipped, never touched
    EXPECT_EQ(order.size(), 3u);
}

}  // namespace
}  // namespace heist::test
