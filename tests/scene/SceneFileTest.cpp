/*
 * Takes scene YAML through SceneLoader and checks the objects that come out, or the fault lines
 * when nothing should. Texts are built under one holder object by buildText, while check reads a
 * file from the temporary folder and returns its faults without running components. Probe is the
 * common target, with fields of many kinds and two operations that hooks can call. Paths are the
 * recurring subject: references may point forward in a file, "./" paths belong to their own
 * instance, and other paths in a template depend on the scene using it. Tests that load repeatedly
 * step the engine in between, so that destroyed objects do not carry over.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Codecs.h"
#include "platform/core/Engine.h"
#include "platform/scene/SceneLoader.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiComponents.h"

namespace heist::test {
namespace {

class Probe : public ScriptComponent {
public:
    int count = 0;
    float speed = 1;
    std::string label;
    std::vector<int> rewards;
    Vec3 offset{0, 0, 0};
    Color tint;
    Ref<SceneObject> other;
    // Written in YAML as a path to an object; the TextLabel is then looked up on that object, and
    // its absence is a fault of its own.
    Ref<TextLabel> text;
    EventHook onDone;
    // calls and lastArg are left out of reflect, so a scene cannot set them and they change
    // through Add and Poke alone.
    int calls = 0;
    int lastArg = 0;
    void Add(int n) {
        ++calls;
        lastArg = n;
    }
    void Poke() { ++calls; }
    // These names are the keys a scene may use under the component. Anything else, such as "cont"
    // for count, is a fault.
    static void reflect(TypeBuilder<Probe>& t) {
        t.field("count", &Probe::count)
            .field("speed", &Probe::speed)
            .field("label", &Probe::label)
            .field("rewards", &Probe::rewards)
            .field("offset", &Probe::offset)
            .field("tint", &Probe::tint)
            .field("other", &Probe::other)
            .field("text", &Probe::text)
            .field("onDone", &Probe::onDone)
            .op("Add", &Probe::Add)
            .op("Poke", &Probe::Poke);
    }
};

// Counts onCreate calls across all Loud objects. Nothing resets it, so CheckRunsNothing depends on
// no other test creating one.
int loudCreated = 0;
struct Loud : ScriptComponent {
    void onCreate() override { ++loudCreated; }
};

struct SceneFiles : ::testing::Test {
    static void SetUpTestSuite() {
        registerUiComponents();
        TypeRegistry::global().add<Probe>("Probe");
    }
    // The process id separates test programs running at the same time. This initialiser runs
    // before SetUp, so the loader below is handed the path of a folder that does not exist yet.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("heist-scene-" + std::to_string(::getpid()));
    Engine engine;
    SceneObject* holder = engine.createObject("<holder>");
    // The folder must come first, because write does not create parent folders here and a failed
    // open would go unnoticed.
    void SetUp() override {
        std::filesystem::create_directories(dir / "templates");
        // The values differ on purpose: the guard's own Probe has count 1 and Eyes has 5, so a
        // test can tell which of them an override touched.
        write("templates/guard.yaml", R"(
object:
  name: Guard
  tag: Enemy
  components:
    - {type: Probe, count: 1, speed: 2, other: ./Eyes}
  children:
    - name: Eyes
      components:
        - {type: Probe, count: 5}
)");
    }
    // Removes the folder after every test, so a template written by one is not there for the next.
    void TearDown() override { std::filesystem::remove_all(dir); }
    void write(const std::string& rel, const std::string& text) {
        std::ofstream(dir / rel) << text;
    }
    SceneLoader loader{dir.string()};
    bool load(const std::string& text) {
        return loader.buildText(text, "test.yaml", engine, *holder);
    }
};

TEST_F(SceneFiles, ObjectsComponentsFieldsReferencesAndHooks) {
    // Root's fields name "Root/Child", which appears further down. That works only if references
    // are resolved after the objects are built.
    ASSERT_TRUE(load(R"(
# comments are allowed
objects:
  - name: Root
    tag: Player
    layer: 8
    position: [1, 2, 3]
    components:
      - type: Probe
        count: 4
        speed: 0.5
        label: "two words"
        rewards: [300, 400]
        offset: [1, 0, -1]
        tint: "#ff000080"
        other: Root/Child
        text: Root/Child
        onDone:
          - {target: Root, component: Probe, op: Add, arg: 7}
          - {target: Root/Child, component: Probe, op: Poke}
    children:
      - name: Child
        active: false
        components:
          - {type: TextLabel, text: "Hi", align: left}
          - {type: Probe}
)")) << ::testing::PrintToString(loader.errors());
    SceneObject* root = holder->find("Root");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->tag(), "Player");
    EXPECT_EQ(root->layer(), 8);
    // The position in the file is relative to the parent, so the local position is what has to
    // match.
    EXPECT_EQ(root->localPosition(), Vec3(1, 2, 3));
    auto* p = root->getComponent<Probe>();
    EXPECT_EQ(p->count, 4);
    EXPECT_FLOAT_EQ(p->speed, 0.5f);
    EXPECT_EQ(p->label, "two words");
    EXPECT_EQ(p->rewards, (std::vector<int>{300, 400}));
    // The last two hex digits are the alpha: 0x80 is 128, and 128 / 255 is about 0.502.
    EXPECT_NEAR(p->tint.a, 128 / 255.f, 1e-6);
    SceneObject* child = root->find("Child");
    // The child is inactive from the start, yet find, references and hooks must still reach it.
    EXPECT_FALSE(child->activeSelf());
    EXPECT_EQ(p->other.get(), child);
    // The same path "Root/Child" gives the object for other and its label component for text; the
    // field's type decides.
    EXPECT_EQ(p->text.get(), child->getComponent<TextLabel>());
    EXPECT_EQ(child->getComponent<TextLabel>()->align, TextAlign::Left);
    // The two entries go to different objects: Add(7) to Root's own Probe and Poke to the child's.
    p->onDone.invoke();
    EXPECT_EQ(p->lastArg, 7);
    EXPECT_EQ(child->getComponent<Probe>()->calls, 1);
}

TEST_F(SceneFiles, TemplatesWithOverridesAddedChildrenAndSet) {
    ASSERT_TRUE(load(R"(
objects:
  - template: guard
    name: Guard A
    position: [5, 0, 0]
    components:
      - {type: Probe, speed: 9}
    set:
      "Eyes/Probe.count": 12
    children:
      - name: Radio
  - template: guard
    name: Guard B
)")) << ::testing::PrintToString(loader.errors());
    // An instance's name replaces the template's, so neither object is called Guard any more.
    SceneObject* a = holder->find("Guard A");
    SceneObject* b = holder->find("Guard B");
    ASSERT_TRUE(a && b);
    // Guard A gives no tag, so the template's is kept.
    EXPECT_EQ(a->tag(), "Enemy");
    auto* pa = a->getComponent<Probe>();
    EXPECT_FLOAT_EQ(pa->speed, 9);
    EXPECT_EQ(pa->count, 1) << "fields not overridden keep the template's value";
    EXPECT_EQ(a->getComponents<Probe>().size(), 1u)
        << "an override does not add a second component";
    // The set path starts at the instance and ends in component and field, reaching a child that
    // components cannot. It replaces the template's 5 with 12.
    EXPECT_EQ(a->find("Eyes")->getComponent<Probe>()->count, 12);
    EXPECT_NE(a->find("Radio"), nullptr);
    EXPECT_EQ(pa->other.get(), a->find("Eyes")) << "relative paths resolve inside each instance";
    EXPECT_EQ(b->getComponent<Probe>()->other.get(), b->find("Eyes"));
    // Guard B still has 5, so the set of Guard A changed that instance and not the template they
    // share.
    EXPECT_EQ(b->find("Eyes")->getComponent<Probe>()->count, 5);
}

TEST_F(SceneFiles, EveryFaultIsReportedWithFileLineAndWhatIsWrong) {
    struct Case {
        const char* what;
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"yaml syntax", "objects:\n  - name: [unclosed\n", "test.yaml:3:"},
        {"no objects", "thing: 1\n", "needs an 'objects' list"},
        {"unknown type", "objects:\n  - name: A\n    components:\n      - {type: Nope}\n",
         "test.yaml:4: unknown component type 'Nope'"},
        {"unknown field",
         "objects:\n  - name: A\n    components:\n      - {type: Probe, cont: 1}\n",
         "test.yaml:4: Probe has no field 'cont'"},
        {"wrong value type",
         "objects:\n  - name: A\n    components:\n      - type: Probe\n        count: many\n",
         "test.yaml:5: expected an int, got 'many'"},
        {"quoted number is a string",
         "objects:\n  - name: A\n    components:\n      - {type: Probe, count: \"3\"}\n",
         "expected an int"},
        {"dangling reference",
         "objects:\n  - name: A\n    components:\n      - {type: Probe, other: A/Ghost}\n",
         "test.yaml:4: no object at path 'A/Ghost'"},
        {"missing component on target",
         "objects:\n  - name: A\n    components:\n      - {type: Probe, text: A}\n",
         "has no TextLabel component"},
        {"unknown operation",
         "objects:\n  - name: A\n    components:\n      - type: Probe\n        onDone:\n          "
         "- {target: A, component: Probe, op: Fly}\n",
         "test.yaml:6: Probe has no operation 'Fly'"},
        {"wrong argument type",
         "objects:\n  - name: A\n    components:\n      - type: Probe\n        onDone:\n          "
         "- {target: A, component: Probe, op: Add, arg: lots}\n",
         "Probe.Add takes a int argument, got 'lots'"},
        {"argument to a no-argument op",
         "objects:\n  - name: A\n    components:\n      - type: Probe\n        onDone:\n          "
         "- {target: A, component: Probe, op: Poke, arg: 1}\n",
         "Probe.Poke takes no argument"},
        {"unknown object key", "objects:\n  - name: A\n    colour: red\n",
         "test.yaml:3: unknown key 'colour' in object 'A'"},
        {"layer range", "objects:\n  - name: A\n    layer: 40\n", "layer must be 0 to 31"},
        {"missing template", "objects:\n  - template: nothing\n", "template 'nothing'"},
        {"bad set path", "objects:\n  - template: guard\n    set: {\"Ears/Probe.count\": 1}\n",
         "set: no object 'Ears'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(load(c.text));
        // Fatal, because a failed load without any message would leave nothing to search.
        ASSERT_FALSE(loader.errors().empty());
        bool found = false;
        // One matching message is enough; a mistake may lead to further ones.
        for (const auto& e : loader.errors())
            found = found || e.find(c.message) != std::string::npos;
        EXPECT_TRUE(found) << "got: " << ::testing::PrintToString(loader.errors());
        // An empty list and a destroyed first child are both accepted, since a faulty file may be
        // refused before building or undone afterwards.
        EXPECT_TRUE(holder->children().empty() || holder->children().front()->destroyed())
            << "a faulty file builds nothing";
        // Lets the engine drop what the failed load destroyed, so the next case is not judged by
        // its remains.
        engine.step(1.0 / 60);
    }
}

TEST_F(SceneFiles, SeveralFaultsGiveSeveralMessages) {
    EXPECT_FALSE(
        load("objects:\n  - name: A\n    components:\n      - {type: Nope}\n      - {type: Probe, "
             "x: 1}\n"));
    // The unknown type and the unknown field x are independent mistakes, and the first must not
    // hide the second.
    EXPECT_EQ(loader.errors().size(), 2u);
}

TEST_F(SceneFiles, DamagedFilesNeverCrashTheLoader) {
    // Every truncation and a spread of byte changes of a valid file: each loads or reports
    // faults, and nothing it half-built survives a failure.
    const std::string good = R"(objects:
  - name: Root
    components:
      - type: Probe
        count: 4
        rewards: [1, 2]
        other: Root/Child
        onDone:
          - {target: Root/Child, component: Probe, op: Add, arg: 7}
    children:
      - name: Child
        components:
          - {type: Probe}
  - template: guard
    set: {"Eyes/Probe.count": 3}
)";
    std::vector<std::string> variants;
    // The first cut is at 0, so the empty text is among the variants.
    for (std::size_t cut = 0; cut < good.size(); cut += 3) variants.push_back(good.substr(0, cut));
    // An array of single characters rather than a string literal, so the zero character is tried
    // like the rest. Most of the others have a meaning in YAML: brackets, quotes, anchors,
    // aliases, tags and block text.
    const char junk[] = {'{', '}', '[', ']', ':', '-', '"', '\t', '\0', '&', '*', '!', '|', 'x'};
    // Every fifth position is replaced by each of the 14 characters in turn. The length stays the
    // same, so one character is the whole difference from the valid text.
    for (std::size_t i = 0; i < good.size(); i += 5)
        for (char c : junk) {
            std::string v = good;
            v[i] = c;
            variants.push_back(v);
        }
    int loaded = 0;
    for (const std::string& v : variants) {
        // Either outcome is fine for a damaged text. What matters is that a refusal comes with a
        // message and leaves no living object.
        if (load(v)) {
            ++loaded;
        } else {
            EXPECT_FALSE(loader.errors().empty());
            for (const auto& c : holder->children()) EXPECT_TRUE(c->destroyed()) << v;
        }
        // Goes through a copy of the list, so that destroying a child cannot disturb the
        // iteration. Variants that loaded are cleared here as well, or their objects would fail
        // the check for the next refused one.
        for (const auto& c : std::vector(holder->children())) engine.destroy(c.get());
        engine.step(1.0 / 60);
    }
    // Without this, a loader that refused everything would pass.
    EXPECT_GT(loaded, 0);
}

TEST_F(SceneFiles, CheckRunsNothing) {
    // Registered first, so that check knows the type and finds no fault; the empty result would
    // otherwise not be possible.
    TypeRegistry::global().add<Loud>("Loud");
    write("scene.yaml", "objects:\n  - name: A\n    components:\n      - {type: Loud}\n");
    EXPECT_TRUE(loader.check("scene.yaml").empty());
    EXPECT_TRUE(loader.check("templates/guard.yaml").empty());
    // onCreate is the one place that raises the counter, so zero means the check brought no Loud
    // component to life.
    EXPECT_EQ(loudCreated, 0);
}

// A template may point at objects of the scenes that use it (the player, a HUD panel): on its
// own such a path cannot be checked, so it is checked in each scene that instances it.
TEST_F(SceneFiles, ATemplatesScenePathsAreCheckedWhereItIsInstanced) {
    write("templates/watcher.yaml",
          "object:\n  name: Watcher\n  components:\n    - {type: Probe, other: Player}\n"
          "  children:\n    - name: Eye\n      components:\n        - {type: Probe, other: "
          "./Lens}\n");
    const auto alone = loader.check("templates/watcher.yaml");
    ASSERT_EQ(alone.size(), 1u) << "a relative path inside the template is its own to check";
    EXPECT_NE(alone[0].find("templates/watcher.yaml:8: no object at path './Lens'"),
              std::string::npos)
        << alone[0];
    write("templates/lookout.yaml",
          "object:\n  name: Lookout\n  components:\n    - {type: Probe, other: Player}\n");
    // With no relative path in it, the same kind of template passes on its own.
    EXPECT_TRUE(loader.check("templates/lookout.yaml").empty());
    // The pair of scenes differs only in the Player object, so the template's path resolves in the
    // first and is a fault in the second.
    write("with.yaml", "objects:\n  - name: Player\n  - template: lookout\n");
    EXPECT_TRUE(loader.check("with.yaml").empty());
    write("without.yaml", "objects:\n  - template: lookout\n");
    const auto faults = loader.check("without.yaml");
    // The path that was passed over in the template becomes a fault once a real scene lacks its
    // target.
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find("no object at path 'Player'"), std::string::npos) << faults[0];
}

}  // namespace
}  // namespace heist::test
