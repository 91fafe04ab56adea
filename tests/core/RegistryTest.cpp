/*
 * Checks what the type registry knows about a component class and how values are turned into
 * arguments. One test reads the mask of every-frame hooks, one looks up operations and calls them
 * with a Value, and one parses text into each simple type. Small components with few or no members
 * serve as samples.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"

namespace heist::test {
namespace {

struct Quiet : ScriptComponent {};
struct Busy : ScriptComponent {
    int n = 0;
    void onUpdate() override { ++n; }
    void onGui() override {}
};
struct Ops : ScriptComponent {
    float f = 0;
    bool b = false;
    SceneObject* o = nullptr;
    void F(float v) { f = v; }
    void B(bool v) { b = v; }
    void O(SceneObject* v) { o = v; }
    int R() { return 1; }
    static void reflect(TypeBuilder<Ops>& t) {
        t.op("F", &Ops::F).op("B", &Ops::B).op("O", &Ops::O).op("R", &Ops::R);
    }
};

TEST(Registry, OnlyOverriddenEveryFrameHooksAreMarked) {
    auto& r = TypeRegistry::global();
    // Neither type has been added under a name; typeOf is enough to get the mask. Quiet overrides
    // nothing and so has no bit set.
    EXPECT_EQ(r.typeOf<Quiet>().callbacks, 0u);
    EXPECT_EQ(r.typeOf<Busy>().callbacks, TypeInfo::Update | TypeInfo::Gui);
}

TEST(Registry, OperationsKnowTheirArgumentTypes) {
    const TypeInfo& t = TypeRegistry::global().add<Ops>("RegistryOps");
    // Compares addresses: the lookup must return the very entry that add returned, not an equal
    // copy.
    EXPECT_EQ(TypeRegistry::global().find("RegistryOps"), &t);
    EXPECT_EQ(t.op("F")->arg, ArgType::Float);
    EXPECT_EQ(t.op("B")->arg, ArgType::Bool);
    EXPECT_EQ(t.op("O")->arg, ArgType::Object);
    // R returns an int, which does not matter here: only the parameter decides the argument type.
    EXPECT_EQ(t.op("R")->arg, ArgType::None);
    EXPECT_EQ(t.op("missing"), nullptr);

    Engine e;
    SceneObject* obj = e.createObject("X");
    auto* ops = obj->addComponent<Ops>();
    t.op("F")->call(*ops, Value(2));  // ints widen to floats
    EXPECT_FLOAT_EQ(ops->f, 2.f);
    // The value carries a Ref, but the operation receives the plain pointer taken from it.
    t.op("O")->call(*ops, Value(Ref<SceneObject>(obj)));
    EXPECT_EQ(ops->o, obj);
}

TEST(Registry, ValueParsingIsStrict) {
    struct Case {
        ArgType t;
        const char* text;
        bool ok;
    };
    // The whole text must fit the type. "12.5" is refused as an Int rather than cut to 12, and
    // empty text is not read as 0.
    for (const Case& c :
         {Case{ArgType::Int, "12", true}, Case{ArgType::Int, "12.5", false},
          Case{ArgType::Int, "", false}, Case{ArgType::Float, "0.35", true},
          Case{ArgType::Float, "x", false}, Case{ArgType::Bool, "true", true},
          Case{ArgType::Bool, "yes?", false}, Case{ArgType::String, "any text", true}})
        EXPECT_EQ(Value::parse(c.t, c.text).has_value(), c.ok) << c.text;
}

}  // namespace
}  // namespace heist::test
