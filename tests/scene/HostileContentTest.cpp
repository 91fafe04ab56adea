// Scene files as players and modders may write them: second values for one field, keys given
// twice, templates that expand without end, alias chains, numbers no field can hold. Each is
// refused with its own fault line (or loads as the last value says), never a crash.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "platform/core/Codecs.h"
#include "platform/core/Engine.h"
#include "platform/scene/SceneLoader.h"

namespace heist::test {
namespace {

// The component the hostile scenes are written against: reference lists, bounded and unbounded
// numbers, a hook and an operation. Fields are filled from YAML by the names in reflect, so those
// names also appear in the expected fault texts.
class Vault : public ScriptComponent {
public:
    std::vector<Ref<SceneObject>> levels;
    float timeAllowed = 60;
    std::vector<int> counts;
    int guards = 0;
    bool stopped = false;
    std::string label;
    Ref<SceneObject> door;
    EventHook onOpen;
    // Not registered as a field, so no scene can set it; it changes only through Poke and
    // therefore counts calls.
    int pokes = 0;
    void Poke() { ++pokes; }
    // range applies to the field registered just before it. On the counts list it bounds the
    // elements, not the length: [1, 11, 2] fails because of the 11. guards has no range, so its
    // limits are those of an int.
    static void reflect(TypeBuilder<Vault>& t) {
        t.field("levels", &Vault::levels)
            .field("timeAllowed", &Vault::timeAllowed)
            .range(0, 86400)
            .field("counts", &Vault::counts)
            .range(0, 10)
            .field("guards", &Vault::guards)
            .field("stopped", &Vault::stopped)
            .field("label", &Vault::label)
            .field("door", &Vault::door)
            .field("onOpen", &Vault::onOpen)
            .op("Poke", &Vault::Poke);
    }
};

struct HostileContent : ::testing::Test {
    static void SetUpTestSuite() { TypeRegistry::global().add<Vault>("Vault"); }
    // The process id keeps test programs that run at the same time out of each other's folder.
    // Tests within one process reuse the path, which TearDown empties in between.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("heist-hostile-" + std::to_string(::getpid()));
    Engine engine;
    // Members are initialised in declaration order, so engine must stay above holder, and dir
    // above loader.
    SceneObject* holder = engine.createObject("holder");
    SceneLoader loader{dir.string()};

    void SetUp() override { std::filesystem::create_directories(dir / "templates"); }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // Creates the parent folder first, since opening an ofstream does not. The stream is a
    // temporary and closes at the end of its statement, so the text is on disk before a load
    // follows.
    void write(const std::string& rel, const std::string& text) {
        std::filesystem::create_directories((dir / rel).parent_path());
        std::ofstream(dir / rel) << text;
    }
    bool load(const std::string& text) {
        // "scene.yaml" is just the name used in fault lines; the text comes from memory and no
        // such file is needed.
        return loader.buildText(text, "scene.yaml", engine, *holder);
    }
    std::string errors() const { return ::testing::PrintToString(loader.errors()); }
    // A child already marked destroyed counts as gone, because the list may still hold it. Tests
    // that check for an empty list instead ask for more: that no object was created at all.
    bool builtNothing() const {
        for (const auto& c : holder->children())
            if (!c->destroyed()) return false;
        return true;
    }
};

TEST_F(HostileContent, ASecondValueForAReferenceListReplacesTheFirstEntirely) {
    // The first value of each field holds a dangling path and a different length: a leftover
    // of it would show as a fault, a wrong entry or (under the sanitizers) a write into a
    // list that is gone.
    write("templates/menu.yaml", R"(
object:
  name: Menu
  components:
    - type: Vault
      levels: [./Ghost, ., ./Ghost]
      onOpen: [{target: ./Ghost, component: Vault, op: Poke}]
  children:
    - name: Door
)");
    struct Case {
        const char* what;
        const char* scene;
        std::size_t levels;
    };
    // The template's levels has three entries, so the cases grow it to 20, shrink it to 1, and in
    // the last go from 3 to 8 to 2. The last value applied wins, with set coming after components.
    const Case cases[] = {
        {"longer list in the instance's components",
         "objects:\n  - template: menu\n    components:\n      - {type: Vault, levels: [., ., "
         "./Door, ., ., ., ., ., ., ., ., ., ., ., ., ., ., ., ., ./Door], onOpen: [{target: ., "
         "component: Vault, op: Poke}]}\n",
         20},
        {"shorter list through set",
         "objects:\n  - template: menu\n    set: {\"Vault.levels\": [./Door], \"Vault.onOpen\": "
         "[{target: ., component: Vault, op: Poke}]}\n",
         1},
        {"both, one after the other",
         "objects:\n  - template: menu\n    components: [{type: Vault, levels: [., ., ., ., ., "
         "., ., .]}]\n    set: {\"Vault.levels\": [./Door, .], \"Vault.onOpen\": [{target: ., "
         "component: Vault, op: Poke}]}\n",
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Success alone already says something: had the template's "./Ghost" entries been kept for
        // resolving, they would have been faults.
        ASSERT_TRUE(load(c.scene)) << errors();
        SceneObject* menu = holder->find("Menu");
        ASSERT_NE(menu, nullptr);
        auto* v = menu->getComponent<Vault>();
        // Fatal on a mismatch: with the wrong length, the entry check below would judge the wrong
        // list.
        ASSERT_EQ(v->levels.size(), c.levels);
        // Each path is "." or "./Door", so every reference must be Menu itself or its child; an
        // unbound entry would fail here too.
        for (const auto& ref : v->levels)
            EXPECT_TRUE(ref.get() == menu || ref.get() == menu->find("Door"));
        v->onOpen.invoke();
        EXPECT_EQ(v->pokes, 1) << "only the last hook value is bound";
        // Every case builds an object called Menu under the same holder. Destroying it and
        // stepping once clears it out, so the next find cannot return the old one.
        engine.destroy(menu);
        engine.step(1.0 / 60);
    }
}

TEST_F(HostileContent, AKeyGivenTwiceInOneMapIsAFaultNamingBothLines) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"objects:\n  - name: A\n    components:\n      - type: Vault\n        levels: [A]\n     "
         "   levels: [A, A, A, A, A]\n",
         "scene.yaml:6: key 'levels' given twice in one map (lines 5 and 6)"},
        {"objects:\n  - {name: A, name: B}\n", "scene.yaml:2: key 'name' given twice"},
        {"objects: []\nobjects:\n  - name: A\n", "(lines 1 and 2)"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(load(c.text)) << c.text;
        // Just one fault is allowed, so the duplicate must not set off further messages about the
        // values under the key.
        ASSERT_EQ(loader.errors().size(), 1u) << errors();
        EXPECT_NE(loader.errors()[0].find(c.message), std::string::npos) << errors();
        EXPECT_TRUE(builtNothing());
    }
}

TEST_F(HostileContent, TemplateRecursionIsRefusedAtItsFirstRepetitionWithTheChain) {
    // Three self-references make each level three times as wide as the one before, so an expansion
    // that went on even a few dozen levels would never finish in practice.
    write("templates/boom.yaml",
          "object:\n  name: B\n  children:\n    - template: boom\n    - template: boom\n    - "
          "template: boom\n");
    // With b.yaml this makes a cycle of two files, which a check for a template naming itself
    // directly would miss.
    write("templates/a.yaml", "object:\n  name: A\n  children:\n    - template: b\n");
    write("templates/b.yaml",
          "object:\n  name: B\n  children:\n    - {name: x}\n    - template: a\n");
    struct Case {
        const char* scene;
        const char* message;
    };
    const Case cases[] = {
        {"objects:\n  - template: boom\n",
         "templates/boom.yaml:4: template 'boom' instances itself (templates/boom.yaml > "
         "templates/boom.yaml); nothing was built (instanced at scene.yaml:2)"},
        {"objects:\n  - name: Root\n    children:\n      - template: a\n",
         "templates/b.yaml:5: template 'a' instances itself (templates/a.yaml > templates/b.yaml "
         "> templates/a.yaml)"},
    };
    for (const Case& c : cases) {
        // steady_clock does not jump when the system time is changed. Two seconds is generous for
        // a refusal but far too short for a real expansion.
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(load(c.scene));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        // One line even though boom refers to itself three times: the first repetition ends the
        // search.
        ASSERT_EQ(loader.errors().size(), 1u) << errors();
        EXPECT_NE(loader.errors()[0].find(c.message), std::string::npos) << errors();
        EXPECT_TRUE(holder->children().empty()) << "refused before any object exists";
    }
    // The template file on its own (what the validator checks) gives the same one line.
    const auto faults = loader.check("templates/boom.yaml");
    ASSERT_EQ(faults.size(), 1u) << ::testing::PrintToString(faults);
    EXPECT_NE(faults[0].find("templates/boom.yaml:4: template 'boom' instances itself"),
              std::string::npos);
}

TEST_F(HostileContent, AFileThatWouldCreateMoreObjectsThanTheBudgetBuildsNothing) {
    // Six levels of ten-fold fan-out without any recursion: a million objects on paper.
    for (int i = 0; i < 6; ++i) {
        std::string t = "object:\n  name: L" + std::to_string(i) + "\n  children:\n";
        for (int k = 0; k < 10; ++k) t += "    - template: l" + std::to_string(i + 1) + "\n";
        write("templates/l" + std::to_string(i) + ".yaml", t);
    }
    write("templates/l6.yaml", "object:\n  name: Leaf\n");
    EXPECT_EQ(loader.maxObjects(), 100'000u);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(load("objects:\n  - name: Root\n  - template: l0\n"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    ASSERT_EQ(loader.errors().size(), 1u) << errors();
    EXPECT_NE(loader.errors()[0].find("scene.yaml:3: this file would create more than 100000 "
                                      "objects (the loader's budget)"),
              std::string::npos)
        << errors();
    EXPECT_TRUE(holder->children().empty());

    // The budget is a setting, and a file at it exactly still loads.
    loader.setMaxObjects(11);
    EXPECT_TRUE(load("objects:\n  - template: l5\n")) << errors();  // 1 + 10 leaves
    // Eleven objects from l5 and one more make twelve, a single object over the budget.
    EXPECT_FALSE(load("objects:\n  - template: l5\n  - name: One more\n"));
}

TEST_F(HostileContent, AliasesExpandOnlyWithinTheirLimit) {
    // Each line copies the one before ten times: 10^7 nodes from 400 bytes.
    std::string bomb = "a0: &a0 [x, x, x, x, x, x, x, x, x, x]\n";
    for (int i = 1; i < 7; ++i) {
        bomb += "a" + std::to_string(i) + ": &a" + std::to_string(i) + " [";
        // The first entry has no comma before it; i - 1 names the list defined on the line above,
        // as YAML requires an anchor to come before its alias.
        for (int k = 0; k < 10; ++k) bomb += (k ? ", *a" : "*a") + std::to_string(i - 1);
        bomb += "]\n";
    }
    // A proper objects list is present, so the aliases are the one thing to refuse.
    bomb += "objects:\n  - name: A\n";
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(load(bomb));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    ASSERT_EQ(loader.errors().size(), 1u) << errors();
    EXPECT_NE(loader.errors()[0].find("aliases would copy more than 10000 nodes"),
              std::string::npos)
        << errors();

    // Sharing a value by alias as designers do still works.
    ASSERT_TRUE(load(R"(objects:
  - name: A
    components:
      - &vault {type: Vault, counts: [1, 2], timeAllowed: 30}
  - name: B
    components: [*vault]
)")) << errors();
    // B's component comes entirely from the alias, so its counts show that the copy kept the
    // nested list as well.
    EXPECT_EQ(holder->find("B")->getComponent<Vault>()->counts, (std::vector<int>{1, 2}));
}

TEST_F(HostileContent, NumbersAFieldCannotHoldAreFaultsAtTheirLine) {
    struct Case {
        const char* value;
        const char* message;
    };
    // Two kinds of limit are tried. The type's own: 1e39 is above the largest float, and
    // 4294967298 would wrap to 2 in a 32-bit int. And the registered range: 86401 and -1 lie one
    // step outside 0 to 86400, while a NaN, which compares false with any bound, has to be caught
    // as not finite.
    const Case cases[] = {
        {"timeAllowed: nan", "expected a finite number, got 'nan'"},
        {"timeAllowed: -inf", "expected a finite number"},
        {"timeAllowed: inf", "expected a finite number"},
        {"timeAllowed: 1e39", "'1e39' is out of range for a float"},
        {"timeAllowed: 86401", "timeAllowed must be from 0 to 86400, got 86401"},
        {"timeAllowed: -1", "timeAllowed must be from 0 to 86400, got -1"},
        {"guards: 4294967298", "'4294967298' is out of range for an int"},
        {"counts: [1, 11, 2]", "counts must be from 0 to 10, got 11"},
    };
    for (const Case& c : cases) {
        // The value is always on the fifth line of this text, which is why the check below can
        // expect "scene.yaml:5:" for each case.
        const std::string text =
            std::string("objects:\n  - name: A\n    components:\n      - type: Vault\n        ") +
            c.value + "\n";
        // A number that does not fit makes the load fail; it is neither clamped nor replaced by
        // the field's default.
        EXPECT_FALSE(load(text)) << c.value;
        ASSERT_EQ(loader.errors().size(), 1u) << errors();
        EXPECT_NE(loader.errors()[0].find(std::string("scene.yaml:5: ") + c.message),
                  std::string::npos)
            << errors();
    }
    // The bounds themselves are in range.
    EXPECT_TRUE(
        load("objects:\n  - name: A\n    components:\n      - {type: Vault, timeAllowed: "
             "86400, counts: [0, 10]}\n"))
        << errors();
}

TEST_F(HostileContent, HookEntriesSetPublicFieldsAndAreCheckedLikeCalls) {
    // A's entries point at B, which is defined later in the file, so targets can be bound only
    // once the objects exist.
    ASSERT_TRUE(load(R"(objects:
  - name: A
    components:
      - type: Vault
        onOpen:
          - {target: B, component: Vault, field: stopped, value: true}
          - {target: B, component: Vault, field: timeAllowed, value: 12.5}
          - {target: B, component: Vault, field: label, value: "two words"}
          - {target: B, component: Vault, op: Poke}
  - name: B
    components: [{type: Vault}]
)")) << errors();
    auto* b = holder->find("B")->getComponent<Vault>();
    // Loading binds the hook without running it; stopped becomes true only with the invoke below.
    EXPECT_FALSE(b->stopped);
    // One invoke runs the four entries: three assignments of different types and one operation
    // call.
    holder->find("A")->getComponent<Vault>()->onOpen.invoke();
    EXPECT_TRUE(b->stopped);
    EXPECT_FLOAT_EQ(b->timeAllowed, 12.5f);
    EXPECT_EQ(b->label, "two words");
    EXPECT_EQ(b->pokes, 1);

    struct Case {
        const char* entry;
        const char* message;
    };
    // Hook values are checked at load time, not when the hook fires. The field's range applies as
    // it does in a component, with the value quoted as written: 1e6 is reported as "1e6", not
    // 1000000. A reference field such as door cannot be a target at all.
    const Case cases[] = {
        {"{target: A, component: Vault, field: speed, value: 1}", "Vault has no field 'speed'"},
        {"{target: A, component: Vault, field: door, value: A}",
         "Vault.door (object) cannot be set from a hook"},
        {"{target: A, component: Vault, field: stopped, value: maybe}",
         "Vault.stopped takes a bool value, got 'maybe'"},
        {"{target: A, component: Vault, field: timeAllowed, value: nan}",
         "Vault.timeAllowed takes a float value, got 'nan'"},
        {"{target: A, component: Vault, field: timeAllowed, value: 1e6}",
         "timeAllowed must be from 0 to 86400, got 1e6"},
        {"{target: A, component: Vault, field: guards}", "setting Vault.guards needs a value"},
        {"{target: A, component: Vault, field: guards, value: 1, arg: 2}", "unknown key 'arg'"},
        {"{target: Nobody, component: Vault, field: guards, value: 1}",
         "no object at path 'Nobody'"},
    };
    for (const Case& c : cases) {
        const std::string text = std::string(
                                     "objects:\n  - name: A\n    components:\n      - "
                                     "type: Vault\n        onOpen:\n          - ") +
                                 c.entry + "\n";
        EXPECT_FALSE(load(text)) << c.entry;
        ASSERT_EQ(loader.errors().size(), 1u) << errors();
        EXPECT_NE(loader.errors()[0].find(std::string("scene.yaml:6: ") + c.message),
                  std::string::npos)
            << errors();
    }
}

TEST_F(HostileContent, ATemplateFaultIsOneLineAtTheTemplatesOwnLineWithItsInstancingSites) {
    write("templates/guard.yaml",
          "object:\n  name: Guard\n  components:\n    - {type: Vault, guards: many, door: "
          "./Radio}\n  children:\n    - name: Eyes\n");
    EXPECT_FALSE(load("objects:\n  - template: guard\n  - template: guard\n    name: Second\n"));
    ASSERT_EQ(loader.errors().size(), 2u) << errors();
    // Compared in full, since the position of the fault and the list of instancing places are both
    // part of what is tested.
    EXPECT_EQ(loader.errors()[0],
              "templates/guard.yaml:4: expected an int, got 'many' (instanced at scene.yaml:2 and "
              "scene.yaml:3)");
    EXPECT_EQ(loader.errors()[1],
              "templates/guard.yaml:4: no object at path './Radio' (instanced at scene.yaml:2 and "
              "scene.yaml:3)")
        << "references resolved after the build keep the template's file";

    // Checked on its own, the template names no placeholder object of the checker.
    write("templates/sentry.yaml",
          "object:\n  name: Sentry\n  components:\n    - type: Vault\n      onOpen: [{target: "
          "./Eyes, component: Vault, op: Poke}]\n  children:\n    - name: Eyes\n");
    // Eyes exists but has no Vault, so the path resolves and the component lookup is what fails.
    // The object is named from the template's root, "Sentry/Eyes".
    const auto faults = loader.check("templates/sentry.yaml");
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0], "templates/sentry.yaml:5: object 'Sentry/Eyes' has no Vault component");
}

TEST_F(HostileContent, TemplateNamesCannotReachOutsideTheTemplatesFolder) {
    // Placed beside templates/, so that "../secret" would lead to a file that really exists. The
    // refusal must therefore come from the name and not from a missing file.
    write("secret.yaml", "object:\n  name: Secret\n");
    // The second name goes down one folder and up two, so looking at its first part is not enough.
    // The third is absolute, and std::filesystem's operator/ drops the left side when the right
    // side is absolute.
    for (const char* name : {"../secret", "missions/../../secret", "/etc/hostname"}) {
        EXPECT_FALSE(load(std::string("objects:\n  - template: \"") + name + "\"\n")) << name;
        ASSERT_EQ(loader.errors().size(), 1u) << errors();
        EXPECT_NE(loader.errors()[0].find("names stay inside templates/"), std::string::npos)
            << errors();
    }
}

}  // namespace
}  // namespace heist::test
