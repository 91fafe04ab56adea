// Animation files as outside data: broken files, references from scene files, imports,
// glTF animations and the content the game ships.
#include <filesystem>
#include <fstream>

#include "platform/anim/AnimLibrary.h"
#include "platform/anim/AnimationPlayer.h"
#include "platform/scene/SceneLoader.h"
#ifndef HEIST_ANIM_NO_MODELS
#include "platform/render/ModelData.h"
#include "platform/render/RenderComponents.h"
#include "platform/render/Skinning.h"
#endif
#include "tests/anim/AnimTestSupport.h"

namespace heist::test {
namespace {

namespace fs = std::filesystem;

// Feeds the animation file reader and AnimLibrary good and bad input and checks the fault with its
// line, or the clips that come out. Broken YAML text goes straight through animFaults; files on
// disk are written to a directory of the test's own and reach the library directly or through a
// scene's components. Component types are registered once before the tests run, because scenes and
// field tracks find them by name. The library is a process-wide cache, so the disk fixture empties
// it after each test. The glTF tests skip themselves where the build reads no models.
struct TextProbe : ScriptComponent {
    // A string, which a track cannot animate: the case that names it expects "only float and vec3
    // fields are animated", while amount is a float and gets as far as the check of its key rows.
    std::string label;
    float amount = 0;
    static void reflect(TypeBuilder<TextProbe>& t) {
        t.field("label", &TextProbe::label).field("amount", &TextProbe::amount);
    }
};

// Runs once before the first test. TextProbe has to be known by then, or the cases on its fields
// would stop at "unknown component type". registerTestTypes calls registerAnimComponents again, so
// that registration must bear being repeated.
struct Registered : ::testing::Environment {
    void SetUp() override {
        registerAnimComponents();
#ifndef HEIST_ANIM_NO_MODELS
        registerRenderComponents();
#endif
        TypeRegistry::global().add<TextProbe>("TextProbe");
        registerTestTypes();
    }
};
// GoogleTest takes ownership of the environment and deletes it. The variable is there so that the
// call runs during static initialisation, before the tests start.
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new Registered);

const char* kClipHead = "clips:\n  - name: C\n    tracks:\n";
const char* kControllerHead =
    "parameters:\n"
    "  - {name: Mode, type: int}\n"
    "  - {name: Speed, type: float}\n"
    "  - {name: Crouch, type: bool}\n"
    "  - {name: Jump, type: trigger}\n"
    "layers:\n"
    "  - states: [{name: A}, {name: B}]\n"
    "    transitions:\n";

TEST(AnimFileFaults, EveryBrokenInputIsReportedWithItsLine) {
    // One broken file. The message is a part of the fault's text, and an empty one matches
    // whatever is reported for that line.
    struct Case {
        std::string text;
        int line;
        const char* message;
    };
    // Kept as std::string because two C strings cannot be joined with +.
    const std::string clip = kClipHead, ctl = kControllerHead;
    const Case cases[] = {
        {"- just a list\n", 1, "an animation file is a map"},
        {"clipz: []\n", 1, "unknown key 'clipz'"},
        {"parameters: []\n", 1, "defines no clips and no layers"},
        {"clips:\n  - tracks: [{path: A, position: [[0, 0, 0, 0]]}]\n", 2, "a clip needs a name"},
        {"clips:\n  - {name: C, tracks: [{path: A, position: [[0, 0, 0, 0]]}]}\n"
         "  - {name: C, tracks: [{path: A, position: [[0, 0, 0, 0]]}]}\n",
         3, "clip 'C' is defined twice"},
        {"clips:\n  - {name: C}\n", 2, "needs a list of tracks"},
        {clip + "      - {position: [[0, 0, 0, 0]]}\n", 4, "a track needs a path"},
        {clip + "      - {path: A}\n", 4, "needs position, rotation or scale keys"},
        {clip + "      - {path: A, position: [[0, 1, 2]]}\n", 4, "each key is [time, x, y, z]"},
        {clip + "      - {path: A, position: []}\n", 4, "expected a list of [time, x, y, z] rows"},
        {clip + "      - path: A\n        rotation:\n          - [1, 0, 0, 0]\n          - [0.5, "
                "0, 0, 0]\n",
         7, "key times must not go back"},
        {clip + "      - {path: A, scale: [[-1, 1, 1, 1]]}\n", 4,
         "a key time must be a number from 0"},
        {clip + "      - {path: A, position: [[0, nan, 0, 0]]}\n", 4,
         "expected a finite number, got 'nan'"},
        {clip + "      - {path: A, position: [[0, 1e9, 0, 0]]}\n", 4,
         "a key value must be a number"},
        {clip + "      - {path: A, position: [[0, x, 0, 0]]}\n", 4, "expected a number, got 'x'"},
        {clip + "      - {path: A, interpolation: cubic, position: [[0, 0, 0, 0]]}\n", 4,
         "interpolation must be linear or step"},
        {clip + "      - {path: A, position: [[0, 0, 0, 0]], keys: [[0, 1]]}\n", 4,
         "unknown key 'position' in a field track"},
        {"clips:\n  - name: C\n    length: 0.5\n    tracks: [{path: A, position: [[1, 0, 0, "
         "0]]}]\n",
         3, "length 0.5 is shorter than the last key"},
        {clip + "      - {path: ., component: Nobody, field: x, keys: [[0, 1]]}\n", 4,
         "unknown component type 'Nobody'"},
        {clip + "      - {path: ., component: TextProbe, field: nope, keys: [[0, 1]]}\n", 4,
         "TextProbe has no field 'nope'"},
        {clip + "      - {path: ., component: TextProbe, field: label, keys: [[0, 1]]}\n", 4,
         "only float and vec3 fields are animated"},
        {clip + "      - {path: ., component: TextProbe, field: amount, keys: [[0, 1, 2, 3]]}\n", 4,
         "each key is [time, value]"},
        {clip + "      - {path: ., component: TextProbe, keys: [[0, 1]]}\n", 4,
         "needs component, field and keys"},
        {"parameters: [{name: P}]\nlayers: [{states: [{name: S}]}]\n", 1, "needs a type"},
        {"parameters: [{name: P, type: string}]\nlayers: [{states: [{name: S}]}]\n", 1,
         "needs a type"},
        {"parameters: [{name: P, type: int}, {name: P, type: bool}]\nlayers: [{states: [{name: "
         "S}]}]\n",
         1, "parameter 'P' is defined twice"},
        {"parameters: [{name: P, type: trigger, default: true}]\nlayers: [{states: [{name: S}]}]\n",
         1, "a trigger has no default"},
        {"parameters: [{name: P, type: int, default: 1.5}]\nlayers: [{states: [{name: S}]}]\n", 1,
         "expected an int"},
        {"layers: [{name: L}]\n", 1, "layer 'L' needs a list of states"},
        {"layers: []\n", 1, "layers: expected a list of layers"},
        {"layers: [{states: [{name: any}]}]\n", 1, "'any' names every state"},
        {"layers: [{states: [{name: S}, {name: S}]}]\n", 1, "state 'S' is defined twice"},
        {"layers: [{states: [{name: S, clip: Missing}]}]\n", 1, "no clip 'Missing'"},
        {"layers: [{states: [{name: S, speed: -1}]}]\n", 1, "speed must be a number from 0"},
        {"layers: [{weight: 2, states: [{name: S}]}]\n", 1, "weight must be a number from 0 to 1"},
        {"layers: [{start: T, states: [{name: S}]}]\n", 1, "start: no state 'T'"},
        {ctl + "      - {from: A, to: C, when: Jump}\n", 9, "to: no state 'C'"},
        {ctl + "      - {from: [A, D], to: B, when: Jump}\n", 9, "from: no state 'D'"},
        {ctl + "      - {from: A, when: Jump}\n", 9, "needs a target state"},
        {ctl + "      - {to: B, when: Jump}\n", 9, "needs a source"},
        {ctl + "      - {from: A, to: B}\n", 9, "needs conditions (when) or an exit time"},
        {ctl + "      - {from: A, to: B, when: Jmup}\n", 9, "unknown parameter 'Jmup'"},
        {ctl + "      - {from: A, to: B, when: Speed == 1}\n", 9, "compares with > or < only"},
        {ctl + "      - {from: A, to: B, when: Mode}\n", 9, "needs a comparison"},
        {ctl + "      - {from: A, to: B, when: Mode == 1.5}\n", 9, "expected a whole number after"},
        {ctl + "      - {from: A, to: B, when: Mode ==}\n", 9, "expected a whole number after"},
        {ctl + "      - {from: A, to: B, when: Crouch > 1}\n", 9, "is tested by name"},
        {ctl + "      - {from: A, to: B, when: not Jump}\n", 9, "tested by name only"},
        {ctl + "      - {from: A, to: B, when: [[Jump]]}\n", 9, "a condition reads like"},
        {ctl + "      - {from: A, to: B, when: Jump, duration: -0.1}\n", 9,
         "duration must be a number from 0"},
        {ctl + "      - {from: A, to: B, when: Jump, exitTime: inf}\n", 9,
         "expected a finite number, got 'inf'"},
        {ctl + "      - {from: A, to: B, when: Jump, blend: 1}\n", 9, "unknown key 'blend'"},
        {"clips: [\n", 2, ""},  // the YAML reader's own message, with its line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto faults = animFaults(c.text);
        // An ASSERT leaves the whole test, so a text that yields no fault ends the run here and
        // the later cases are not tried.
        ASSERT_FALSE(faults.empty());
        bool found = false;
        const std::string where = "bad.yaml:" + std::to_string(c.line) + ":";
        // One fault must carry both the line and the message. A text may report others besides,
        // and they do not fail the case.
        for (const auto& f : faults)
            if (f.starts_with(where) && f.find(c.message) != std::string::npos) found = true;
        // Gathers every fault for the failure text, so a changed wording or line shows what the
        // reader said instead.
        std::string all;
        for (const auto& f : faults) all += "\n  " + f;
        EXPECT_TRUE(found) << "wanted " << where << " ... " << c.message << "; got" << all;
    }
}

TEST(AnimFileFaults, ConditionsAndSourcesReadAsDesignersWriteThem) {
    // ">=" is not one of the comparisons: a fault, not a silent "greater".
    EXPECT_FALSE(animFaults(std::string(kControllerHead) +
                            "      - {from: any, to: B, when: [\"Mode>=1\"]}\n")
                     .empty());
    // Spacing is free: "Mode>1" has none, and "Speed <-0.5" has the sign right against the
    // operator. The "!Crouch" form needs its quotes, since a bare ! starts a tag in YAML.
    auto f = parseAnim(std::string(kControllerHead) +
                       "      - {from: any, to: B, when: [\"Mode>1\" , Jump], exitTime: 0.5}\n" +
                       "      - {from: [A, B], to: A, when: ['!Crouch', 'Speed <-0.5']}\n");
    ASSERT_TRUE(f);
    // Transitions from "any" are kept on a list of their own; the others are indexed by source
    // state in file order, so transitions[0] leaves A and transitions[1] leaves B.
    const AnimLayer& l = f->layers[0];
    ASSERT_EQ(l.anyTransitions.size(), 1u);
    EXPECT_EQ(l.anyTransitions[0].conditions.size(), 2u);
    EXPECT_EQ(l.anyTransitions[0].conditions[0].op, AnimCondition::Op::Greater);
    EXPECT_EQ(l.anyTransitions[0].conditions[0].threshold, 1);
    EXPECT_FLOAT_EQ(l.anyTransitions[0].exitTime, 0.5f);
    ASSERT_EQ(l.transitions[0].size(), 1u);  // a list of sources is one transition each
    ASSERT_EQ(l.transitions[1].size(), 1u);
    EXPECT_EQ(l.transitions[1][0].conditions[0].op, AnimCondition::Op::IsFalse);
    // The minus belongs to the number, not to the operator. -0.5 is exact in binary, so plain
    // equality will do.
    EXPECT_EQ(l.transitions[1][0].conditions[1].threshold, -0.5);
}

// ---- Files on disk, references from scenes ----

struct AnimFiles : ::testing::Test {
    // The process id and the test's name keep tests that run at the same time out of each other's
    // files.
    fs::path dir = fs::temp_directory_path() /
                   ("heist-anim-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Must stay above holder, whose initialiser calls it: members are built in the order of their
    // declaration.
    Engine engine;
    SceneObject* holder = engine.createObject("<holder>");

    // Creates dir itself along with the anim folder. write() makes no directories, so a file in
    // another folder needs one made first.
    void SetUp() override { fs::create_directories(dir / "anim"); }
    // The library outlives the test, so its entries are dropped along with the files they came
    // from. A reference returned by load() must not be relied on past this point.
    void TearDown() override {
        AnimLibrary::global().clear();
        fs::remove_all(dir);
    }
    // The temporary stream is closed at the end of the statement, so the text is in the file
    // before the next line reads it.
    void write(const std::string& rel, const std::string& text) {
        std::ofstream(dir / rel) << text;
    }
    // Builds the text as a scene under holder, with file paths resolved against dir, and returns a
    // copy of the errors because the loader ends with the call.
    std::vector<std::string> loadScene(const std::string& text) {
        write("scene.yaml", text);
        SceneLoader loader(dir.string());
        loader.build("scene.yaml", engine, *holder);
        return loader.errors();
    }
};

TEST_F(AnimFiles, AReferencedFileIsCheckedAtTheLineThatNamesIt) {
    write("anim/broken.yaml", "clips:\n  - name: C\n    tracks: [{path: A}]\n");
    // Clips and no layers: enough for an AnimationPlayer, a fault for an Animator's controller.
    write("anim/clips.yaml", "clips: [{name: C, tracks: [{path: A, position: [[0, 0, 0, 0]]}]}]\n");
    struct Case {
        std::string field;
        std::string message;
    };
    const Case cases[] = {
        {"{type: Animator, controller: anim/nope.yaml}", "anim/nope.yaml: no such file"},
        {"{type: Animator, controller: anim/broken.yaml}",
         "anim/broken.yaml:3: track 'A' needs position"},
        {"{type: Animator, controller: anim/clips.yaml}", "anim/clips.yaml has no layers"},
        {"{type: AnimationPlayer, clips: [anim/clips.yaml, anim/nope.yaml]}",
         "anim/nope.yaml: no such file"},
        {"{type: AnimationPlayer, clips: {a: b}}", "expected a list of animation file paths"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        auto errors =
            loadScene("objects:\n  - name: Door\n    components:\n      - " + c.field + "\n");
        // Exactly one error: in the case with two clip files, the good one must add none.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_TRUE(errors[0].starts_with("scene.yaml:4: ")) << errors[0];
        EXPECT_NE(errors[0].find(c.message), std::string::npos) << errors[0];
    }
}

TEST_F(AnimFiles, ImportsBringInClipsAndACycleIsAFault) {
    write("anim/clips.yaml",
          "clips: [{name: Wave, tracks: [{path: A, position: [[0, 0, 0, 0]]}]}]\n");
    write("anim/ctl.yaml",
          "import: anim/clips.yaml\nlayers: [{states: [{name: S, clip: Wave}]}]\n");
    // Wave comes in through the import and is then defined again here. A name clash across files
    // is a fault, not an override.
    write("anim/twice.yaml",
          "import: [anim/clips.yaml]\nclips: [{name: Wave, tracks: [{path: A, scale: [[0, 1, 1, "
          "1]]}]}]\n");
    // This file and b.yaml import each other, so following the imports blindly would not end.
    write("anim/a.yaml",
          "import: anim/b.yaml\nclips: [{name: A, tracks: [{path: A, scale: [[0, 1, 1, 1]]}]}]\n");
    write("anim/b.yaml",
          "import: anim/a.yaml\nclips: [{name: B, tracks: [{path: A, scale: [[0, 1, 1, 1]]}]}]\n");
    AnimLibrary& lib = AnimLibrary::global();
    // Holds a reference to the library's own entry, so that a later load of the same path can be
    // compared with it by address rather than by content.
    const auto& ok = lib.load(dir.string(), "anim/ctl.yaml");
    ASSERT_TRUE(ok.file) << (ok.faults.empty() ? "" : ok.faults[0]);
    // The state's clip pointer leads to the imported clip, though ctl.yaml defines none itself.
    EXPECT_EQ(ok.file->layers[0].states[0].clip->name, "Wave");
    EXPECT_EQ(&lib.load(dir.string(), "anim/ctl.yaml"), &ok);  // cached by path

    const auto& twice = lib.load(dir.string(), "anim/twice.yaml");
    ASSERT_FALSE(twice.file);
    EXPECT_NE(twice.faults[0].find("clip 'Wave' is already defined"), std::string::npos);

    const auto& cycle = lib.load(dir.string(), "anim/a.yaml");
    ASSERT_FALSE(cycle.file);
    EXPECT_TRUE(cycle.faults[0].starts_with("anim/a.yaml:1: import 'anim/b.yaml'"))
        << cycle.faults[0];
    EXPECT_NE(cycle.faults[0].find("cycle"), std::string::npos) << cycle.faults[0];
}

TEST_F(AnimFiles, GltfAnimationsBecomeClipsForPlayersAndControllers) {
#ifdef HEIST_ANIM_NO_MODELS
    GTEST_SKIP() << "this build reads no glTF models";
#else
    // Whether models load is also asked at run time. The code below is compiled in every build, so
    // it must keep to the animation library and not use the render headers.
    if (!modelLoadingAvailable()) GTEST_SKIP() << "this build reads no glTF models";
#endif
    // Copied in because the library takes a path relative to the root it is given, and the scene
    // below uses the same root.
    fs::copy_file(fs::path(HEIST_ANIM_TEST_DATA) / "swing.gltf", dir / "anim/swing.gltf");
    fs::copy_file(fs::path(HEIST_ANIM_TEST_DATA) / "still.gltf", dir / "anim/still.gltf");
    const auto& model = AnimLibrary::global().load(dir.string(), "anim/swing.gltf");
    ASSERT_TRUE(model.file) << (model.faults.empty() ? "" : model.faults[0]);
    ASSERT_EQ(model.file->clips.size(), 2u);
    const AnimClip* swing = model.file->clip("Swing");
    ASSERT_TRUE(swing);
    ASSERT_EQ(swing->tracks.size(), 1u);
    // Node names joined with slashes, the same form as the path of a YAML track.
    EXPECT_EQ(swing->tracks[0].path, "Body/Arm");
    EXPECT_FLOAT_EQ(swing->length, 1.f);
    // Grow's keys jump rather than blend: the model's own interpolation has to survive the
    // conversion to a clip.
    EXPECT_TRUE(model.file->clip("Grow")->tracks[0].step);

    // A model that animates nothing is a fault here, not a file with an empty list of clips.
    const auto& still = AnimLibrary::global().load(dir.string(), "anim/still.gltf");
    ASSERT_FALSE(still.file);
    EXPECT_NE(still.faults[0].find("has no animations"), std::string::npos);

    // A scene object that has only the node "Arm" (not "Body/Arm") plays it by the node's name.
    auto errors = loadScene(R"(objects:
  - name: Robot
    components: [{type: AnimationPlayer, clips: [anim/swing.gltf], autoPlay: Swing}]
    children: [{name: Arm}]
)");
    ASSERT_TRUE(errors.empty()) << errors[0];
    // 32 frames of 1/64 s are half a second, the middle of the one-second Swing, so the arm is
    // caught on its way at y 1 and 45 degrees.
    for (int i = 0; i < 32; ++i) engine.step(1.0 / 64);  // autoPlay starts on the first frame
    SceneObject* arm = holder->find("Robot/Arm");
    EXPECT_NEAR(arm->localPosition().y, 1.f, 1e-4);
    EXPECT_NEAR(eulerDegreesFromQuat(arm->localRotation()).y, 45, 0.05);
}

TEST_F(AnimFiles, ASkinnedModelPlaysItsOwnAnimationThroughItsSkeleton) {
#ifdef HEIST_ANIM_NO_MODELS
    // The whole body sits in the other branch, unlike in the test above, because it calls
    // loadModel and the skinning functions, whose headers this build does not include.
    GTEST_SKIP() << "this build reads no glTF models";
#else
    if (!modelLoadingAvailable()) GTEST_SKIP() << "this build reads no glTF models";
    // A two-joint strip whose clip "Bend" turns its Tip joint a quarter round z in a second.
    fs::copy_file(fs::path(HEIST_RENDER_TEST_DATA) / "bend.gltf", dir / "anim/bend.gltf");
    auto errors = loadScene(R"(objects:
  - name: Strip
    components:
      - {type: ModelSkeleton, model: anim/bend.gltf}
      - {type: AnimationPlayer, clips: [anim/bend.gltf], autoPlay: Bend}
)");
    ASSERT_TRUE(errors.empty()) << errors[0];
    // 80 frames are 1.25 s, past the one-second clip, so the joint rests on its last pose and the
    // check does not hang on one exact frame.
    for (int i = 0; i < 80; ++i) engine.step(1.0 / 64);
    SceneObject* strip = holder->find("Strip");
    // The skeleton appears as scene objects below Strip. The clip turns those objects and
    // poseJoints reads them, so without Root/Tip there would be nothing to move.
    ASSERT_TRUE(strip->find("Root/Tip"));
    std::string error;
    // Loaded again outside the scene, for the vertices and joint data that skinning starts from.
    auto model = loadModel((dir / "anim/bend.gltf").string(), error);
    ASSERT_TRUE(model) << error;
    std::vector<Mat4> joints;
    std::vector<MeshVertex> out;
    // The joint matrices come from the strip's present pose, so this follows the frames above and
    // comes before skinVertices, which applies them to the vertices.
    poseJoints(*model, 0, *strip, joints);
    skinVertices(model->parts[0], joints, out);
    EXPECT_NEAR(out[2].position.x, -1, 1e-3) << "Tip's vertex swung round with the clip";
    EXPECT_NEAR(out[2].position.y, 1, 1e-3);
#endif
}

// ---- The shipped content ----

TEST(AnimContent, EveryShippedAnimationFileLoads) {
    // Counts the files seen, so a folder without YAML files fails instead of passing with nothing
    // checked.
    int files = 0;
    // Looks at the anim folder itself and not into folders inside it.
    for (const auto& e : fs::directory_iterator(fs::path(HEIST_CONTENT_DIR) / "anim")) {
        if (e.path().extension() != ".yaml") continue;
        ++files;
        // Rebuilt relative to the content directory, the form in which scenes and imports name a
        // file.
        std::string rel = "anim/" + e.path().filename().string();
        const auto& entry = AnimLibrary::global().load(HEIST_CONTENT_DIR, rel);
        std::string all;
        for (const auto& f : entry.faults) all += "\n  " + f;
        // EXPECT and not ASSERT, so one run reports all the broken files with their faults.
        EXPECT_TRUE(entry.file) << rel << all;
    }
    EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace heist::test
